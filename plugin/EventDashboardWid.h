// The entry widget: a margin-free frame that hosts the site overview and the dashboard view, one
// over the other, and forwards the client's frame buttons to the one shown.
#pragma once

#include "EventDashboardExport.h"

#include "Olvaria/AIInterface.h"

#include <memory>

class QStackedWidget;

namespace Pelgast {
class CDeviceTester;
}

namespace EventDashboard {

class CEventDashboardDlg;
class COverviewCollector;
struct PeriodChoice;
class COverviewPage;

class EVENTDASHBOARD_EXPORT CEventDashboardWid : public Olvaria::IAIWidget
{
    Q_OBJECT

public:
    // With more than one registered device the site overview comes first and the dashboard is
    // made when a row is opened; else the dashboard shows at once, as it always did. A second
    // device registered later brings the overview up; removing all but one goes back to that
    // device's dashboard.
    explicit CEventDashboardWid(QWidget* parent = nullptr);
    ~CEventDashboardWid() override;

    void saveState() override;
    void readState() override;

    // The dashboard view; none until a row of the overview is opened.
    CEventDashboardDlg* dashboard() const { return m_pEventDashboardDlg; }
    // The site overview; none with a single device.
    COverviewPage* overview() const { return m_pOverview; }
    bool isOverviewShown() const;
    // What fills the overview; none with a single device. It asks the devices while the overview
    // is shown (from its first show, again on Back), and aborts what it asks when a dashboard is
    // opened or the frame goes (the client closing).
    COverviewCollector* collector() const { return m_pCollector.get(); }

public slots:
    // That device's dashboard, in place of the overview.
    void openDevice(const QString& guid);
    // Back to the overview, with its sort and selection as they were.
    void showOverview();

    void onConfigBtnClicked() override;
    void onMinmumBtnClicked() override;
    void onCloseBtnClicked() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The overview's page and its collector (not started).
    void makeOverview();
    // Devices added or removed: the overview from the second one on, the dashboard with one.
    void onDevicesChanged();
    // The dashboard, made on first need.
    void ensureDashboard();
    void showDashboard();
    void updateTitle();
    // The fix of a row's failure: the registry's password question or the certificate dialog
    // (after a check of the device fetched its certificate); the device is asked again after it.
    void fixDevice(const QString& guid, int fix);
    // The user picked the overview's period: kept, and every device asked for it.
    void pickPeriod(const PeriodChoice& choice);
    // The overview's rows follow the collector's, once per turn of the event loop.
    void queueOverviewUpdate();

    QStackedWidget* m_pStack = nullptr;
    COverviewPage* m_pOverview = nullptr;
    CEventDashboardDlg* m_pEventDashboardDlg = nullptr;
    std::unique_ptr<COverviewCollector> m_pCollector;
    // Fetches an untrusted device's certificate for its dialog.
    Pelgast::CDeviceTester* m_pTester = nullptr;
    bool m_bOverviewUpdateQueued = false;
};

} // namespace EventDashboard
