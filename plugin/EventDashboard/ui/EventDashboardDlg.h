// The dashboard view: total, per-type bar chart, per-day line chart with legend, task table, and
// the search cycle.
#pragma once

#include "EventDashboard/logical/EventDashboardMgr.h"
#include "EventDashboard/logical/SetupParameters.h"
#include "EventDashboard/ui/DashboardModel.h"

#include "Trelvon/BARecords.h"

#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace Ui {
class EventDashboardDlg;
}

namespace EventDashboard {

class CEventDashboardLegend;
class CChartTableToggle;
class CSetupDlg;

class CEventDashboardDlg : public QWidget
{
    Q_OBJECT

public:
    explicit CEventDashboardDlg(QWidget* parent = nullptr);
    ~CEventDashboardDlg() override;

    // Shows the (non-modal) setup dialog; the setup button and the client's settings button end
    // here.
    void showSetupDlg();

    // Draws the results of one finished search for `struSearchParam` (its EventTypes and Is7days):
    // the line chart with its legend, the bar chart with the total, and the task table.
    // onSearchData calls it with what the search manager handed over; tests call it with results of
    // their own. The view keeps the results: pass them by move where the caller no longer needs
    // them (a task result can hold a million counts), a copy is made otherwise.
    // `pPreviousByEventType`, the per-type counts of the period of the same length just before,
    // gives the trend; without it the trend reads as unavailable.
    void presentResults(Trelvon::BAResultByTime struByTime,
                        Trelvon::BAResultByEventType struByEventType,
                        Trelvon::BAResultByTask struByTask, const SetupParameters& struSearchParam,
                        const Trelvon::BAResultByEventType* pPreviousByEventType = nullptr);

    // Writes what the view shows to a file in the format of its extension (.csv, .png, .pdf);
    // nothing is written on failure, and `error` says why.
    bool exportTo(const QString& filePath, const QString& deviceName, QString& error);

    // What the view shows now; every chart, table and export reads it.
    const CDashboardModel& dashboardModel() const { return m_model; }

    // Keeps both charts painted on resize and removes the line chart's hover display when the
    // pointer leaves it. Never swallows an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Read-only views of the state, for the entry widget and for tests.
    CSetupDlg* setupDlg() const { return m_pSetupDlg; }
    const SetupParameters& setupParameters() const { return m_struSetupParam; }
    const QTimer& refreshTimer() const { return m_timerRefresh; }
    int eventTypeCount() const { return m_iEventTypeCount; }
    // The manager's search state (the one guard against a second search).
    bool isSearching() const { return m_pSearchMgr && m_pSearchMgr->isSearching(); }

signals:
    void signalSearchParam(SetupParameters struSearchParam);
    // The shown figures changed (a search was presented or the view was reset).
    void dashboardModelChanged();

private slots:
    void onSearchData(SetupParameters struSearchParam);
    void onRefreshTimeout();
    // Asks for a file (CSV only when `csvOnly`) and writes the dashboard to it.
    void onExportClicked(bool csvOnly = false);

private:
    void resetView();
    QPoint lineChartOffset() const;
    void showEmptyBarChart(const std::vector<std::string>& keys);
    void showEmptyLineChart(bool is7Days);
    void showLineChart();
    void showBarChart();
    void showTaskTable();
    // The trend beside the total and the charts' tables.
    void showFigures();
    void showSearchFailure();

    Ui::EventDashboardDlg* ui = nullptr;
    CSetupDlg* m_pSetupDlg = nullptr;
    QPushButton* m_pBtnExport = nullptr;
    QLabel* m_pLabelTrend = nullptr;
    CChartTableToggle* m_pTypeTable = nullptr;
    CChartTableToggle* m_pDayTable = nullptr;
    Trelvon::BAResultByTime m_struResultByTime;
    Trelvon::BAResultByEventType m_struResultByEventType;
    Trelvon::BAResultByTask m_struResultByTask;
    int m_iEventTypeCount = 0;
    CDashboardModel m_model;
    std::vector<QLabel*> m_vecColorLabel;
    std::vector<QLabel*> m_vecTitleLabel;
    CEventDashboardLegend* m_pLegend = nullptr;
    QTimer m_timerRefresh;
    SetupParameters m_struSetupParam;
    QPointer<CEventSearchMgr> m_pSearchMgr;
};

} // namespace EventDashboard
