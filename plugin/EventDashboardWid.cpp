// The entry widget that hosts the site overview and the dashboard view.
#include "EventDashboardWid.h"

#include "EventDashboard/logical/ShownDevice.h"
#include "EventDashboard/logical/SiteOverview.h"
#include "EventDashboard/ui/EventDashboardDlg.h"
#include "EventDashboard/ui/OverviewPage.h"

#include "Drumvel/DeviceRegistry.h"

#include <QGridLayout>
#include <QStackedWidget>
#include <QTableView>

namespace EventDashboard {

namespace {

// Every registered device, none asked yet: what the overview shows before the first answer.
SiteOverview registeredRows()
{
    SiteOverview overview;
    overview.period = CStatsPeriod::endingAt(QDateTime::currentDateTime(), true);
    for (const Drumvel::DeviceEntry& device : Drumvel::CDeviceRegistry::Instance().list()) {
        DeviceRow row;
        row.deviceId = device.guid;
        row.name = QString::fromStdString(device.name);
        row.state = DeviceRowState::Waiting;
        overview.rows.push_back(std::move(row));
    }
    return overview;
}

} // namespace

CEventDashboardWid::CEventDashboardWid(QWidget* parent) : Olvaria::IAIWidget(parent)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pStack = new QStackedWidget(this);
    layout->addWidget(m_pStack);
    if (Drumvel::CDeviceRegistry::Instance().list().size() > 1) {
        m_pOverview = new COverviewPage(m_pStack);
        m_pStack->addWidget(m_pOverview);
        connect(m_pOverview, &COverviewPage::deviceOpened, this, &CEventDashboardWid::openDevice);
        m_pOverview->setOverview(registeredRows());
    } else {
        ensureDashboard();
    }
    updateTitle();
}

CEventDashboardWid::~CEventDashboardWid() = default;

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

void CEventDashboardWid::showDashboard()
{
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
