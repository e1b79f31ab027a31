// --auto-setup steps for the loaded modules: open the module's setup dialog, keep the settings it
// loaded for the first device, press Save and let the module's search run to its end.
#include "AutoSetup.h"

#include "Pelgast/InformationMgr.h"
#include "TarnelGUIToolkit/LocationComboBox.h"
#include "TarnelGUIToolkit/UiSingleton.h"
#include "Vorlek/Log.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace EventDashClient {

namespace {

// The module's widgets are reached by their object names only: the client knows no module's
// classes. These are the names of the event dashboard's setup dialog.
const char* const kSetupDialogName = "SetupDlg";
const char* const kSaveButtonName = "m_pBtnOK";
const char* const kDeviceBoxName = "m_pDeviceComboBox";
// Shown while the dialog asks the chosen device for its event types.
const char* const kAskingLabelName = "m_pLabelAskingDevice";
// The dialog checks its devices and asks the chosen one on workers: how long to wait for that.
constexpr int kReadyPollMs = 100;
constexpr int kReadyTimeoutMs = 20000;

QString searchFailedNotice(const QStringList& before)
{
    const QString failed =
        QCoreApplication::translate("EventDashboard::CEventDashboardDlg", "SearchingTheDataFailed");
    const QStringList now =
        TarnelGUIToolkit::CUiSingleton<Pelgast::CInformationMgr>::Instance().visibleTexts();
    for (const QString& text : now)
        if (text.startsWith(failed) && !before.contains(text))
            return text;
    return QString();
}

// The property by which a module says that figures it is about to show are still on the way.
const char* const kSearchPendingProperty = "searchPending";

bool modulePending(const QWidget* module)
{
    if (!module)
        return false;
    if (module->property(kSearchPendingProperty).toBool())
        return true;
    for (const QObject* object : module->findChildren<QObject*>())
        if (object->property(kSearchPendingProperty).toBool())
            return true;
    return false;
}

} // namespace

void whenModuleSettled(ClientWindow& window, std::function<void(bool settled)> then, int timeoutMs)
{
    auto* poll = new QTimer(&window);
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    const QPointer<ClientWindow> target(&window);
    const auto check = [poll, since, target, then, timeoutMs] {
        const bool pending = target && modulePending(target->currentModuleWidget());
        if (pending && since->elapsed() < timeoutMs)
            return;
        poll->stop();
        poll->deleteLater();
        then(!pending);
    };
    QObject::connect(poll, &QTimer::timeout, check);
    poll->start(kReadyPollMs);
}

ClientWindow::AutoSetupHook makeAutoSetupHook()
{
    return [](ClientWindow& window, ClientWindow::AutoSetupDone done) {
        Olvaria::IAIWidget* module = window.currentModuleWidget();
        if (!module) {
            done(false, QObject::tr("Automatic setup needs an AI module, but none is loaded."));
            return;
        }
        module->onConfigBtnClicked();
        auto* dialog = module->findChild<QDialog*>(QLatin1String(kSetupDialogName));
        auto* save =
            dialog ? dialog->findChild<QPushButton*>(QLatin1String(kSaveButtonName)) : nullptr;
        if (!dialog || !save) {
            done(false, QObject::tr("The loaded module has no setup dialog to fill in."));
            return;
        }
        auto* devices = dialog->findChild<TarnelGUIToolkit::CMultilevelComboBox*>(
            QLatin1String(kDeviceBoxName));
        auto* asking = dialog->findChild<QWidget*>(QLatin1String(kAskingLabelName));
        // Saved once a device is chosen and has named its event types; the dialog stays usable
        // meanwhile.
        auto* poll = new QTimer(dialog);
        auto waited = std::make_shared<QElapsedTimer>();
        waited->start();
        QObject::connect(poll, &QTimer::timeout, dialog, [=] {
            const bool chosen = !devices || devices->GetCurrentIndex().isValid();
            const bool answered = !asking || asking->isHidden();
            if (!(chosen && answered) && waited->elapsed() < kReadyTimeoutMs)
                return;
            poll->stop();
            poll->deleteLater();
            if (!chosen) {
                dialog->hide();
                done(false, QObject::tr("No device can be chosen: add a device with --add-device "
                                        "and make sure it is reachable."));
                return;
            }
            const QStringList noticesBefore =
                TarnelGUIToolkit::CUiSingleton<Pelgast::CInformationMgr>::Instance().visibleTexts();
            // Save searches at once and returns when the results are drawn.
            save->click();
            const QString failure = searchFailedNotice(noticesBefore);
            if (!failure.isEmpty()) {
                VLOG_WARN("automatic setup: the search failed: %s", failure.toUtf8().constData());
                done(false, failure);
                return;
            }
            done(true, QString());
        });
        poll->start(kReadyPollMs);
    };
}

} // namespace EventDashClient
