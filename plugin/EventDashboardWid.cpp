// The entry widget that hosts the site overview and the dashboard view.
#include "EventDashboardWid.h"

#include "EventDashboard/logical/ShownDevice.h"
#include "EventDashboard/logical/Clock.h"
#include "EventDashboard/logical/OverviewCollector.h"
#include "EventDashboard/logical/PeriodChoiceStore.h"
#include "EventDashboard/ui/EventDashboardDlg.h"
#include "EventDashboard/ui/OverviewPage.h"

#include "Drumvel/DeviceRegistry.h"
#include "Pelgast/DeviceStatus.h"
#include "Pelgast/DevicesDialog.h"

#include <QGridLayout>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>

namespace EventDashboard {

CEventDashboardWid::CEventDashboardWid(QWidget* parent) : Olvaria::IAIWidget(parent)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pStack = new QStackedWidget(this);
    layout->addWidget(m_pStack);
    if (Drumvel::CDeviceRegistry::Instance().list().size() > 1)
        makeOverview();
    else
        ensureDashboard();
    // A second device registered while the client runs brings the overview; the last but one
    // removed, the dashboard of the one left.
    connect(&Pelgast::CDeviceEvents::instance(), &Pelgast::CDeviceEvents::devicesChanged, this,
            &CEventDashboardWid::onDevicesChanged);
    updateTitle();
}

void CEventDashboardWid::makeOverview()
{
    m_pOverview = new COverviewPage(m_pStack);
    m_pStack->addWidget(m_pOverview);
    connect(m_pOverview, &COverviewPage::deviceOpened, this, &CEventDashboardWid::openDevice);
    m_pCollector = std::make_unique<COverviewCollector>(CClock::system());
    m_pCollector->followRegistry(Drumvel::CDeviceRegistry::Instance());
    // The overview's period is its own, kept as the dashboard keeps each device's; without one
    // it is the settings' last 7 days.
    if (const std::optional<StoredPeriod> kept =
            CPeriodChoiceStore::Instance().load(CPeriodChoiceStore::kOverviewKey)) {
        m_pCollector->setPeriod(kept->choice);
        m_pOverview->setPeriodChoice(kept->choice);
    }
    connect(m_pOverview, &COverviewPage::periodPicked, this, &CEventDashboardWid::pickPeriod);
    connect(m_pOverview, &COverviewPage::fixRequested, this, &CEventDashboardWid::fixDevice);
    connect(m_pCollector.get(), &COverviewCollector::rowsReset, this,
            &CEventDashboardWid::queueOverviewUpdate);
    connect(m_pCollector.get(), &COverviewCollector::rowChanged, this,
            &CEventDashboardWid::queueOverviewUpdate);
    connect(m_pCollector.get(), &COverviewCollector::roundStarted, m_pOverview,
            [this] { m_pOverview->setRoundRunning(true); });
    connect(m_pCollector.get(), &COverviewCollector::roundFinished, m_pOverview, [this] {
        m_pOverview->setOverview(m_pCollector->overview());
        m_pOverview->setRoundRunning(false);
    });
    connect(m_pOverview, &COverviewPage::refreshRequested, m_pCollector.get(), [this] {
        if (m_pCollector->isStarted())
            m_pCollector->refreshNow();
        else
            m_pCollector->start();
    });
    connect(m_pOverview, &COverviewPage::cancelRequested, m_pCollector.get(), [this] {
        // The rows keep their figures; Refresh starts again (and the timer with it).
        m_pCollector->cancel();
        m_pOverview->setOverview(m_pCollector->overview());
        m_pOverview->setRoundRunning(false);
    });
    m_pOverview->setOverview(m_pCollector->overview());
    // Asked once the overview is on screen (showEvent), not while a caller only builds it.
}

void CEventDashboardWid::onDevicesChanged()
{
    const std::vector<Drumvel::DeviceEntry> devices = Drumvel::CDeviceRegistry::Instance().list();
    if (devices.size() > 1 && !m_pOverview) {
        makeOverview();
        if (m_pEventDashboardDlg) {
            m_pEventDashboardDlg->setBackVisible(true);
            connect(m_pEventDashboardDlg, &CEventDashboardDlg::backRequested, this,
                    &CEventDashboardWid::showOverview, Qt::UniqueConnection);
        }
        showOverview();
    } else if (devices.size() <= 1 && m_pOverview) {
        // Nothing to compare: the one device's dashboard, without Back.
        m_pCollector.reset();
        if (!m_pEventDashboardDlg) {
            if (!devices.empty())
                CShownDeviceStore::Instance().save(devices.front().guid);
            ensureDashboard();
        }
        m_pEventDashboardDlg->setBackVisible(false);
        disconnect(m_pEventDashboardDlg, &CEventDashboardDlg::backRequested, this,
                   &CEventDashboardWid::showOverview);
        COverviewPage* page = m_pOverview;
        m_pOverview = nullptr;
        m_pStack->setCurrentWidget(m_pEventDashboardDlg);
        m_pStack->removeWidget(page);
        // Later: this may run inside one of the page's own signals.
        page->deleteLater();
        m_pEventDashboardDlg->setInBackground(false);
        if (!devices.empty() && m_pEventDashboardDlg->shownDevice() != devices.front().guid)
            m_pEventDashboardDlg->openDevice(QString::fromStdString(devices.front().guid));
        if (isVisible())
            m_pEventDashboardDlg->setFocus();
        updateTitle();
    }
}

// The collector goes first: what it still asks is aborted before the widgets go.
CEventDashboardWid::~CEventDashboardWid()
{
    m_pCollector.reset();
}

void CEventDashboardWid::queueOverviewUpdate()
{
    if (m_bOverviewUpdateQueued)
        return;
    m_bOverviewUpdateQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_bOverviewUpdateQueued = false;
        if (m_pCollector && m_pOverview)
            m_pOverview->setOverview(m_pCollector->overview());
    });
}

void CEventDashboardWid::fixDevice(const QString& guid, int fix)
{
    const std::string device = guid.toStdString();
    const auto askAgain = [this] {
        if (!m_pCollector)
            return;
        if (m_pCollector->isStarted())
            m_pCollector->refreshNow();
        else if (isOverviewShown())
            m_pCollector->start();
    };
    if (fix == Pelgast::kFixEnterPassword) {
        // The registry asks (GUI thread) with Pelgast's dialog; the answer stays in memory only.
        if (Pelgast::DeviceFixes::enterPassword(device, this))
            askAgain();
        return;
    }
    if (fix != Pelgast::kFixTrustCertificate && fix != Pelgast::kFixUseCaFile)
        return;
    // The row holds the failure, not the certificate: a check of the device fetches it (on a
    // worker), then the dialog shows it.
    if (!m_pTester) {
        m_pTester = new Pelgast::CDeviceTester(this);
        connect(m_pTester, &Pelgast::CDeviceTester::finished, this,
                [this](const Pelgast::DeviceStatus& status) {
                    const std::string checked = m_pTester->property("guid").toString().toStdString();
                    if (status.state != Pelgast::kDeviceCertificateUntrusted &&
                        status.state != Pelgast::kDeviceCertificateChanged) {
                        // Trusted meanwhile, or another problem now: the row will say.
                        if (m_pCollector && m_pCollector->isStarted())
                            m_pCollector->refreshNow();
                        return;
                    }
                    if (Pelgast::DeviceFixes::trustCertificate(checked, status, this) && m_pCollector) {
                        if (m_pCollector->isStarted())
                            m_pCollector->refreshNow();
                        else if (isOverviewShown())
                            m_pCollector->start();
                    }
                });
    }
    if (m_pTester->isRunning())
        return;
    m_pTester->setProperty("guid", guid);
    m_pTester->start(device);
}

void CEventDashboardWid::pickPeriod(const PeriodChoice& choice)
{
    if (!m_pCollector)
        return;
    CPeriodChoiceStore::Instance().save(CPeriodChoiceStore::kOverviewKey,
                                        StoredPeriod{choice, std::nullopt});
    // Every row drops the other period's figures; a collector at rest (after Cancel) asks too,
    // since the user asked for figures of the new period.
    const bool started = m_pCollector->isStarted();
    m_pCollector->setPeriod(choice);
    m_pOverview->setOverview(m_pCollector->overview());
    if (!started && isOverviewShown() && isVisible())
        m_pCollector->start();
}

bool CEventDashboardWid::isOverviewShown() const
{
    return m_pOverview && m_pStack->currentWidget() == m_pOverview;
}

void CEventDashboardWid::ensureDashboard()
{
    if (m_pEventDashboardDlg)
        return;
    m_pEventDashboardDlg = new CEventDashboardDlg(m_pStack);
    m_pStack->addWidget(m_pEventDashboardDlg);
    // The client puts the module's window title into its own: the device shown.
    connect(m_pEventDashboardDlg, &CEventDashboardDlg::shownDeviceNameChanged, this,
            &CEventDashboardWid::updateTitle);
    if (m_pOverview) {
        m_pEventDashboardDlg->setBackVisible(true);
        connect(m_pEventDashboardDlg, &CEventDashboardDlg::backRequested, this,
                &CEventDashboardWid::showOverview);
    }
}

void CEventDashboardWid::showEvent(QShowEvent* event)
{
    Olvaria::IAIWidget::showEvent(event);
    if (isOverviewShown() && m_pCollector && !m_pCollector->isStarted()) {
        m_pCollector->start();
        // The keyboard starts on the table (its first row), so that Enter opens a device at once;
        // the window gives it on activation.
        m_pOverview->table()->setFocus();
    }
}

void CEventDashboardWid::showDashboard()
{
    // Nobody looks at the overview meanwhile: its devices are not asked until Back.
    if (m_pCollector && m_pCollector->isStarted()) {
        m_pCollector->cancel();
        m_pOverview->setOverview(m_pCollector->overview());
        m_pOverview->setRoundRunning(false);
    }
    m_pEventDashboardDlg->setInBackground(false);
    m_pStack->setCurrentWidget(m_pEventDashboardDlg);
    m_pEventDashboardDlg->setFocus();
    updateTitle();
}

void CEventDashboardWid::openDevice(const QString& guid)
{
    // A double click opens once: the second click finds the dashboard already shown.
    if (guid.isEmpty() || (m_pOverview && !isOverviewShown()))
        return;
    if (!m_pEventDashboardDlg) {
        // Made on that device: it starts with the device shown last.
        CShownDeviceStore::Instance().save(guid.toStdString());
        ensureDashboard();
        showDashboard();
        return;
    }
    showDashboard();
    // Fresh figures of that device (the ones kept meanwhile first, dimmed).
    m_pEventDashboardDlg->openDevice(guid);
}

void CEventDashboardWid::showOverview()
{
    if (!m_pOverview || isOverviewShown())
        return;
    if (m_pEventDashboardDlg)
        m_pEventDashboardDlg->setInBackground(true);
    m_pStack->setCurrentWidget(m_pOverview);
    m_pOverview->table()->setFocus();
    updateTitle();
    // Fresh rows for the overview shown again.
    if (m_pCollector && !m_pCollector->isStarted() && isVisible())
        m_pCollector->start();
}

void CEventDashboardWid::updateTitle()
{
    if (isOverviewShown())
        setWindowTitle(tr("All devices"));
    else if (m_pEventDashboardDlg)
        setWindowTitle(m_pEventDashboardDlg->shownDeviceName());
}

void CEventDashboardWid::saveState() {}

void CEventDashboardWid::readState() {}

void CEventDashboardWid::onConfigBtnClicked()
{
    // The settings are those of a device's dashboard: the one shown last comes up with them.
    ensureDashboard();
    if (isOverviewShown())
        showDashboard();
    m_pEventDashboardDlg->showSetupDlg();
}

void CEventDashboardWid::onMinmumBtnClicked() {}

void CEventDashboardWid::onCloseBtnClicked() {}

} // namespace EventDashboard
