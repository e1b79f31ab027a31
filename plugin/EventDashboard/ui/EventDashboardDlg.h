// The dashboard view: total, per-type bar chart, per-day line chart with legend, task table, and
// the search cycle.
#pragma once

#include "EventDashboard/logical/SetupParameters.h"

#include "Trelvon/BARecords.h"

#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QLabel;

namespace Ui {
class EventDashboardDlg;
}

namespace EventDashboard {

class CSetupDlg;

// One bar of the per-event-type chart.
struct EventTypeCount
{
    std::string strEventType;
    int iCount = 0;
};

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
    void presentResults(Trelvon::BAResultByTime struByTime,
                        Trelvon::BAResultByEventType struByEventType,
                        Trelvon::BAResultByTask struByTask, const SetupParameters& struSearchParam);

    // Keeps both charts painted on resize and removes the line chart's hover display when the
    // pointer leaves it. Never swallows an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The title row's total, "Total: 4,269": `shownCount` is the figure as the user reads it, in
    // the locale's digits (or a placeholder while there is none).
    static QString totalText(const QString& shownCount);

    // Read-only views of the state, for the entry widget and for tests.
    CSetupDlg* setupDlg() const { return m_pSetupDlg; }
    const SetupParameters& setupParameters() const { return m_struSetupParam; }
    const QTimer& refreshTimer() const { return m_timerRefresh; }
    int eventTypeCount() const { return m_iEventTypeCount; }
    bool isSearching() const { return m_bSearching; }

signals:
    void signalSearchParam(SetupParameters struSearchParam);

private slots:
    void onSearchData(SetupParameters struSearchParam);
    void onRefreshTimeout();

private:
    void resetView();
    QPoint lineChartOffset() const;
    void showEmptyBarChart(const std::vector<std::string>& keys);
    void showEmptyLineChart(bool is7Days);
    void showLineChart(const Trelvon::BAResultByTime& result, const std::vector<std::string>& keys,
                       bool is7Days);
    void buildTypeCounts(std::vector<EventTypeCount>& typeCounts,
                         const std::vector<std::string>& keys,
                         const std::map<std::string, int>& counts);
    static void sortTypeCounts(std::vector<EventTypeCount>& typeCounts);
    void showBarChart(const Trelvon::BAResultByEventType& result,
                      const std::vector<EventTypeCount>& typeCounts,
                      const std::vector<std::string>& keys);
    static void filterTaskCounts(const std::vector<std::string>& keys,
                                 std::map<std::string, int>& counts);
    void showTaskTable(const Trelvon::BAResultByTask& result);
    void showSearchFailure();

    Ui::EventDashboardDlg* ui = nullptr;
    CSetupDlg* m_pSetupDlg = nullptr;
    Trelvon::BAResultByTime m_struResultByTime;
    Trelvon::BAResultByEventType m_struResultByEventType;
    Trelvon::BAResultByTask m_struResultByTask;
    int m_iEventTypeCount = 0;
    std::vector<QLabel*> m_vecColorLabel;
    std::vector<QLabel*> m_vecTitleLabel;
    QTimer m_timerRefresh;
    SetupParameters m_struSetupParam;
    // True while onSearchData waits in the manager's dialog: a record arriving then is dropped.
    bool m_bSearching = false;
};

} // namespace EventDashboard
