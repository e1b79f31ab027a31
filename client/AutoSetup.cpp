// --auto-setup steps for the loaded modules: open the module's setup dialog, keep the settings it
// loaded for the first device, press Save and let the module's search run to its end.
#include "AutoSetup.h"

#include "Drumvel/IAbstractDeviceManager.h"
#include "Pelgast/DeviceManagerModel.h"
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

// Every device has been checked and none can be chosen: waiting longer changes nothing.
bool noDeviceWillDo(const QDialog& dialog)
{
    const auto* model = dialog.findChild<Pelgast::BAAbilityFilterDeviceManagerModel*>();
    if (!model || model->isChecking() || !model->deviceManager())
        return false;
    for (const Drumvel::DeviceEntry& device : model->deviceManager()->devices())
        if (model->deviceState(device.guid) == Pelgast::kDeviceChecking ||
            model->deviceState(device.guid) == Pelgast::kDeviceUsable)
            return false;
    return true;
}

// Each device with the words the device list has for its state and what to do.
QString deviceCauses(const QDialog& dialog, const std::vector<Drumvel::DeviceEntry>& devices)
{
    const auto* model = dialog.findChild<Pelgast::BAAbilityFilterDeviceManagerModel*>();
    QStringList causes;
    for (const Drumvel::DeviceEntry& device : devices) {
        if (!model)
            break;
        const Pelgast::DeviceStatus status = model->deviceStatus(device.guid);
        const QString advice = status.advice();
        causes << QObject::tr("\"%1\": %2")
                      .arg(QString::fromStdString(device.name),
                           status.state == Pelgast::kDeviceChecking
                               ? QObject::tr("it did not answer in time.")
                               : status.reason() +
                                     (advice.isEmpty() ? QString() : QLatin1Char(' ') + advice));
    }
    return causes.join(QLatin1Char(' '));
}

std::vector<Drumvel::DeviceEntry> registeredDevices(const QDialog& dialog)
{
    const auto* model = dialog.findChild<Pelgast::BAAbilityFilterDeviceManagerModel*>();
    const auto manager = model ? model->deviceManager() : nullptr;
    return manager ? manager->devices() : std::vector<Drumvel::DeviceEntry>();
}

// Why no device can be chosen, in the words the device list has for each one.
QString noDeviceCause(const QDialog& dialog)
{
    const std::vector<Drumvel::DeviceEntry> devices = registeredDevices(dialog);
    if (devices.empty())
        return QObject::tr("No device is registered yet: add one in the Devices dialog or with "
                           "eventdash-client --add-device.");
    return QObject::tr("No device can be chosen. %1").arg(deviceCauses(dialog, devices));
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
            if (!(chosen && answered) && !(!chosen && noDeviceWillDo(*dialog)) &&
                waited->elapsed() < kReadyTimeoutMs)
                return;
            poll->stop();
            poll->deleteLater();
            if (!chosen) {
                const QString cause = noDeviceCause(*dialog);
                dialog->hide();
                done(false, cause);
                return;
            }
            const QStringList noticesBefore =
                TarnelGUIToolkit::CUiSingleton<Pelgast::CInformationMgr>::Instance().visibleTexts();
            // Save searches at once and returns when the results are drawn.
            save->click();
            // A dialog still open refused to save (the chosen device failed its check or did
            // not name its event types): nothing was stored and nothing will be shown.
            if (dialog->isVisible()) {
                // The dialog's own notice says why; the device list's words only when it gave none.
                QString why;
                for (const QString& text : TarnelGUIToolkit::CUiSingleton<Pelgast::CInformationMgr>::
                         Instance()
                             .visibleTexts())
                    if (!noticesBefore.contains(text))
                        why = text;
                const QString cause =
                    why.isEmpty() ? QObject::tr("The settings were not saved. %1")
                                        .arg(deviceCauses(*dialog, registeredDevices(*dialog)))
                                  : why;
                dialog->hide();
                done(false, cause.trimmed());
                return;
            }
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
