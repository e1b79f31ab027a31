// The statistics search manager: the capability query, the search of a plan behind a waiting
// dialog, and the count queries on their own.
#pragma once

#include "EventDashboard/logical/SearchPlan.h"
#include "EventDashboard/logical/SearchResults.h"
#include "TarnelGUIToolkit/ObjectSingleton.h"
#include "Trelvon/BARecordsFwd.h"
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

class CResultCache;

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
    // The same query read as what the device can be asked (its request limit, its buckets);
    // false, and `out` unknown, when the device did not answer.
    static bool getCapabilities(DeviceCapabilities& out, const std::string& deviceGUID,
                                const std::atomic<bool>* cancel = nullptr);
    // The same, answered from what the device said in the last ten minutes when it did (any
    // thread; the searches use it); false when it has not said and does not answer.
    static bool knownCapabilities(const std::string& deviceGUID, DeviceCapabilities& out,
                                  const std::atomic<bool>* cancel = nullptr);
    // What the device said in the last ten minutes, without asking; false when it said nothing.
    static bool keptCapabilities(const std::string& deviceGUID, DeviceCapabilities& out);
    // Forgets every device's kept capabilities (a device replaced under its ID; tests).
    static void forgetCapabilities();

    // How search() waits on the GUI thread for its task (`text` says what it waits for): true
    // when `future` is over, false when the wait ended first. The wait also ends, at once, when
    // `manager` emits stopWaiting() or is deleted. The manager knows no widget: the view sets its
    // modal waiting dialog with a Cancel button (searchWaitDialog()); the default, for a manager
    // without a view, waits in an event loop of its own.
    using Waiter =
        std::function<bool(const QFuture<void>& future, CEventSearchMgr* manager, const QString& text)>;
    void setWaiter(Waiter waiter);

    // One search (GUI thread): the plan's requests one after the other on a pool thread, stopping
    // at the first failure of a shown-period request (the comparisons may fail on their own),
    // behind the waiter (the view's: a modal waiting dialog with a Cancel button); returns when
    // they are over or the wait was cancelled (Cancel, Escape, cancelSearch(), the owner deleted). Then the requests not yet
    // sent are skipped, the one in flight is aborted, and a late answer is dropped. The GUI thread
    // never waits for the worker: the task works on its own plan and hands its results back
    // through its future. A call while a search is running is dropped.
    void search(std::string deviceID, CSearchPlan plan);
    // The outcome of the last search, handed over whole (a task answer can hold a million
    // counts); empty while a search runs and once taken. A cancelled search leaves what was there.
    SearchResults takeResults();
    const SearchResults& results() const { return m_results; }

    // The same walk without a dialog, on the calling thread (any thread): the report, the
    // search's own task and the site overview's. `cancel` (may be null) set from another thread
    // ends it at once. `timeOutMs` > 0 bounds the whole walk: each request gets what is left of
    // it, and one that would start after it fails as timed out (1-28), as an unanswered one does.
    // With `windows` (may be null), a picked period's requests whose window is over (ended
    // kWindowSettleSecs before the walk began) are read from it when kept there, and kept there
    // once answered: a past window's counts cannot change, so only the open ones are asked.
    static SearchResults runPlan(const std::string& deviceID, const CSearchPlan& plan,
                                 const std::atomic<bool>* cancel = nullptr, int timeOutMs = 0,
                                 CResultCache* windows = nullptr);
    // Events a device writes a little late, and a device clock a little behind ours, still land
    // in a window this long after its end.
    static constexpr int kWindowSettleSecs = 3600;
    // Where search() keeps and finds the answers of windows that are over (null: nowhere).
    void setWindowCache(CResultCache* windows) { m_pWindowCache = windows; }

    // The three count queries on their own, one request each for the device of setDeviceID (or
    // of the last search): the result of that kind is replaced by the answer. false keeps the
    // error pair in the matching error member.
    bool waitForSearchDataByTime(const Trelvon::BADescriptionByTime& desc);
    bool waitForSearchDataByEventType(const Trelvon::BADescriptionByEventType& desc);
    bool waitForSearchDataByTask(const Trelvon::BADescriptionByTask& desc);

    // search() of a plan of these three requests, plus the trend's and the usual range's when
    // their periods are set.
    void searchData(std::string deviceID, const Trelvon::BADescriptionByTime& descByTime,
                    const Trelvon::BADescriptionByEventType& descByEventType,
                    const Trelvon::BADescriptionByTask& descByTask);
    // With a period set, searchData asks one more per-type count, for that period (the one just
    // before the shown one, for the trend), once the three counts succeeded. Its failure changes
    // nothing else: it only leaves the trend without a result.
    void setTrendPeriod(const Trelvon::BADescriptionByEventType& descPrevious);
    // The trend's per-type counts of the last search; false (and `out` empty) when it was not
    // asked for or failed, and once handed over.
    bool takeTrendResult(Trelvon::BAResultByEventType& out);
    // With a period set, searchData also asks the per-day counts of that period (the four weeks
    // before the shown one, for the usual range of each day), like the trend's request.
    void setUsualPeriod(const std::optional<Trelvon::BADescriptionByTime>& descUsual);
    bool takeUsualResult(Trelvon::BAResultByTime& out);
    Vorlek::Error::ErrorCode getTrendErrorCode() const;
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

    // Empty results, zero error pairs, no device; the trend's and usual range's periods stay.
    void clearResults();
    // The device that the count queries ask when they are called on their own.
    void setDeviceID(std::string deviceID) { m_strDeviceID = std::move(deviceID); }

    // Copies of the last results of the shown period (empty when not answered).
    void getResultByTime(Trelvon::BAResultByTime& out) const;
    void getResultByEventType(Trelvon::BAResultByEventType& out) const;
    void getResultByTask(Trelvon::BAResultByTask& out) const;
    // The same results handed over instead of copied: `out` gets the record, which is left empty
    // as clearResults leaves it. While a search runs they are not this search's yet, so `out` is
    // then set empty and the records stay.
    void takeResultByTime(Trelvon::BAResultByTime& out);
    void takeResultByEventType(Trelvon::BAResultByEventType& out);
    void takeResultByTask(Trelvon::BAResultByTask& out);
    // The error pair of the last request of that kind for the shown period (zero unless it
    // failed).
    Vorlek::Error::ErrorCode getTimeErrorCode() const;
    Vorlek::Error::ErrorCode getEventTypeErrorCode() const;
    Vorlek::Error::ErrorCode getTaskErrorCode() const;

private:
    Vorlek::Error::ErrorCode errorOf(RequestKind kind, RequestRole role) const;
    // Keeps what a count query on its own ended in as the last result of its kind.
    bool keepOne(RequestOutcome outcome);

    std::string m_strDeviceID;
    SearchResults m_results;
    // Held by pointer so that this header needs the records' names only.
    std::unique_ptr<const Trelvon::BADescriptionByEventType> m_struDescTrend;
    std::unique_ptr<const Trelvon::BADescriptionByTime> m_struDescUsual;

    // The one state of the search; the running task's cancel flag, shared with it (it may outlive
    // this object), and how its end is waited for.
    SearchState m_eSearchState = SearchState::Idle;
    std::shared_ptr<std::atomic<bool>> m_pCancel;
    Waiter m_waiter;
    CResultCache* m_pWindowCache = nullptr;
};

} // namespace EventDashboard
