// The entry widget that hosts the dashboard view.
#include "EventDashboardWid.h"

#include "EventDashboard/ui/EventDashboardDlg.h"

#include <QGridLayout>

namespace EventDashboard {

CEventDashboardWid::CEventDashboardWid(QWidget* parent) : Olvaria::IAIWidget(parent)
{
    m_pGridLayout = new QGridLayout(this);
    m_pGridLayout->setContentsMargins(0, 0, 0, 0);
    m_pEventDashboardDlg = new CEventDashboardDlg(this);
    m_pGridLayout->addWidget(m_pEventDashboardDlg);
    // The client puts the module's window title into its own: the device shown.
    setWindowTitle(m_pEventDashboardDlg->shownDeviceName());
    connect(m_pEventDashboardDlg, &CEventDashboardDlg::shownDeviceNameChanged, this,
            &QWidget::setWindowTitle);
}

CEventDashboardWid::~CEventDashboardWid() = default;

void CEventDashboardWid::saveState() {}

void CEventDashboardWid::readState() {}

void CEventDashboardWid::onConfigBtnClicked()
{
    if (m_pEventDashboardDlg)
        m_pEventDashboardDlg->showSetupDlg();
}

void CEventDashboardWid::onMinmumBtnClicked() {}

void CEventDashboardWid::onCloseBtnClicked() {}

} // namespace EventDashboard
