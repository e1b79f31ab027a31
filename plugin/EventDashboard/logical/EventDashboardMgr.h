// The statistics search manager: the capability query, the three count queries and the search
// behind a waiting dialog.
#pragma once

#include "EventDashboard/logical/ResultCache.h"
#include "TarnelGUIToolkit/ObjectSingleton.h"
#include "Trelvon/BARecords.h"
#include "Vorlek/Error.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace EventDashboard {

// The only part of the module that talks to the device. One instance lives at a time, as a child of
// the dashboard view (createInstance); the setup dialog reaches it through getInstance().
class CEventSearchMgr : public QObject, public TarnelGUIToolkit::CObjectSingleton<CEventSearchMgr>
{
    Q_OBJECT
public:
    explicit CEventSearchMgr(QObject* parent = nullptr);
    // Returns at once: a running search is cancelled; its task owns what it writes.
    ~CEventSearchMgr() override;

    // Where the last search stands. Cancelled: it was ended before its answers came; the results
    // and error pairs are left as they were when it started.
    enum class SearchState
    {
        Idle,
        Searching,
        Cancelled
    };

    // Capability query (any thread): appends every supported key but "PeopleCounting", each
    // followed by ',', to supportEvents. false when the device did not answer; supportEvents is
    // then unchanged. `cancel` (may be null) set from another thread ends the query at once.
    static bool getSupportEvents(QString& supportEvents, const std::string& deviceGUID,
                                 const std::atomic<bool>* cancel = nullptr);

    // The three count queries, one request each: reset the result, ask the device, parse the
    // answer. false keeps the last error pair in the matching error member.
    bool waitForSearchDataByTime(const Trelvon::BADescriptionByTime& desc);
    bool waitForSearchDataByEventType(const Trelvon::BADescriptionByEventType& desc);
    bool waitForSearchDataByTask(const Trelvon::BADescriptionByTask& desc);

    // How searchData waits on the GUI thread for its task (`text` says what it waits for): true
    // when `future` is over, false when the wait ended first. The wait also ends, at once, when
    // `manager` emits stopWaiting() or is deleted. The manager knows no widget: the view sets its
    // modal waiting dialog with a Cancel button (searchWaitDialog()); the default, for a manager
    // without a view, waits in an event loop of its own.
    using Waiter =
        std::function<bool(const QFuture<void>& future, CEventSearchMgr* manager, const QString& text)>;
    void setWaiter(Waiter waiter);

    // One search (GUI thread): the three counts one after the other on a pool thread, stopping at
    // the first failure, behind the waiter (the view's: a modal waiting dialog with a Cancel
    // button); returns when they are over or the wait was cancelled (Cancel, Escape,
    // cancelSearch(), the owner deleted). Then the
    // requests not yet sent are skipped, the one in flight is aborted, and a late answer is
    // dropped. The GUI thread never waits for the worker: the task works on copies and hands its
    // results back through its future. A call while a search is running is dropped.
    void searchData(std::string deviceID, const Trelvon::BADescriptionByTime& descByTime,
                    const Trelvon::BADescriptionByEventType& descByEventType,
                    const Trelvon::BADescriptionByTask& descByTask);
    // With a period set, the next search asks one more per-type count, for that period (the one
    // just before the shown one, for the trend), once the three counts succeeded. Its failure
    // changes nothing else: it only leaves the trend without a result.
    void setTrendPeriod(const Trelvon::BADescriptionByEventType& descPrevious);
    // The trend's per-type counts of the last search; false (and `out` empty) when it was not
    // asked for or failed.
    bool takeTrendResult(Trelvon::BAResultByEventType& out);
    // The answers of the last search as the device sent them (empty texts for a failed one),
    // handed over like the results.
    AnswerTexts takeAnswerTexts();
    // With a period set, the next search also asks the per-day counts of that period (the four
    // weeks before the shown one, for the usual range of each day), like the trend's request.
    void setUsualPeriod(const std::optional<Trelvon::BADescriptionByTime>& descUsual);
    bool takeUsualResult(Trelvon::BAResultByTime& out);
    Vorlek::Error::ErrorCode getTrendErrorCode() const { return m_struTrendErr; }
    // Ends a running search's wait now, as its Cancel button does; nothing when none runs.
    void cancelSearch();
    SearchState searchState() const { return m_eSearchState; }
    // True from the start of searchData until it returns; the dialog's event loop still delivers
    // timers meanwhile, so a refresh that comes due then must be dropped by the caller.
    bool isSearching() const { return m_eSearchState == SearchState::Searching; }
    bool wasCancelled() const { return m_eSearchState == SearchState::Cancelled; }

signals:
    // cancelSearch() asks the running wait to end now.
    void stopWaiting();

public:

    // The search period as ISAPI time texts: local date and time "yyyy-MM-ddTHH:mm:ss" followed by
    // the UTC offset in force at that instant (+08:00, +05:30, -03:30), or Z when it is zero.
    static void makeTimeRange(std::string& startText, std::string& endText, const QDateTime& start,
                              const QDateTime& end);
    // The date part of a time text: everything before the first 'T' (the whole text without one).
    static std::string getDateOfTime(std::string time);

    // Empty results, zero error pairs, no device; the descriptions stay.
    void clearResults();
    // The device that the count queries ask when they are called on their own (a report).
    void setDeviceID(std::string deviceID) { m_strDeviceID = std::move(deviceID); }

    void getResultByTime(Trelvon::BAResultByTime& out) const { out = m_struResultByTime; }
    void getResultByEventType(Trelvon::BAResultByEventType& out) const
    {
        out = m_struResultByEventType;
    }
    void getResultByTask(Trelvon::BAResultByTask& out) const { out = m_struResultByTask; }
    // The same results handed over instead of copied (a task answer can hold a million counts):
    // `out` gets the member, which is left empty as clearResults leaves it. While a search runs
    // they are not this search's yet, so `out` is then set empty and the members stay.
    void takeResultByTime(Trelvon::BAResultByTime& out);
    void takeResultByEventType(Trelvon::BAResultByEventType& out);
    void takeResultByTask(Trelvon::BAResultByTask& out);
    Vorlek::Error::ErrorCode getTimeErrorCode() const { return m_struTimeErr; }
    Vorlek::Error::ErrorCode getEventTypeErrorCode() const { return m_struEventTypeErr; }
    Vorlek::Error::ErrorCode getTaskErrorCode() const { return m_struTaskErr; }

private:
    std::string m_strDeviceID;
    Trelvon::BADescriptionByTime m_struDescByTime;
    Trelvon::BADescriptionByEventType m_struDescByEventType;
    Trelvon::BADescriptionByTask m_struDescByTask;
    Trelvon::BAResultByTime m_struResultByTime;
    Trelvon::BAResultByEventType m_struResultByEventType;
    Trelvon::BAResultByTask m_struResultByTask;
    Vorlek::Error::ErrorCode m_struTimeErr;
    Vorlek::Error::ErrorCode m_struEventTypeErr;
    Vorlek::Error::ErrorCode m_struTaskErr;
    std::optional<Trelvon::BADescriptionByEventType> m_struDescTrend;
    std::optional<Trelvon::BAResultByEventType> m_struResultTrend;
    AnswerTexts m_struAnswerTexts;
    Vorlek::Error::ErrorCode m_struTrendErr;
    std::optional<Trelvon::BADescriptionByTime> m_struDescUsual;
    std::optional<Trelvon::BAResultByTime> m_struResultUsual;

    // The one state of the search; the running task's cancel flag, shared with it (it may outlive
    // this object), and how its end is waited for.
    SearchState m_eSearchState = SearchState::Idle;
    std::shared_ptr<std::atomic<bool>> m_pCancel;
    Waiter m_waiter;
};

} // namespace EventDashboard
