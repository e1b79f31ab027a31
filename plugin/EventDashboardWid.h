// The entry widget: a margin-free frame that hosts the dashboard view and forwards the client's
// frame buttons to it.
#pragma once

#include "EventDashboardExport.h"

#include "Olvaria/AIInterface.h"

class QGridLayout;

namespace EventDashboard {

class CEventDashboardDlg;

class EVENTDASHBOARD_EXPORT CEventDashboardWid : public Olvaria::IAIWidget
{
    Q_OBJECT

public:
    explicit CEventDashboardWid(QWidget* parent = nullptr);
    ~CEventDashboardWid() override;

    void saveState() override;
    void readState() override;

    CEventDashboardDlg* dashboard() const { return m_pEventDashboardDlg; }

public slots:
    void onConfigBtnClicked() override;
    void onMinmumBtnClicked() override;
    void onCloseBtnClicked() override;

private:
    QGridLayout* m_pGridLayout = nullptr;
    CEventDashboardDlg* m_pEventDashboardDlg = nullptr;
};

} // namespace EventDashboard
