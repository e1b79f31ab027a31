// The statistics requests of the dashboard and the search that walks a plan of them on a pool
// thread.
#include "EventDashboard/logical/EventDashboardMgr.h"

#include "JSONStruct/HTTP/HTTPCommonJSONStruct.h"
#include "EventDashboard/logical/ReadAnswer.h"
#include "EventDashboard/logical/RequestKinds.h"
#include "EventDashboard/logical/ResultCache.h"
#include "EventDashboard/logical/TimeText.h"
#include "Mirsk/DataStatisticsComm.h"
#include "Mirsk/ErrorPairs.h"
#include "Trelvon/BARecords.h"
#include "Vorlek/Log.h"
#include "Vorlek/StringUtil.h"
#include "Vorlek/TimeUtil.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace EventDashboard {
namespace {

const char* const kCapabilitiesUrl =
    "GET /ISAPI/SDT/Management/analysisResult/capabilities?format=json\r\n";
const int32_t kRecvTimeOut = 30000;
const char* const kPeopleCounting = "PeopleCounting";

// One pass-through; true with the device's answer body in `answer`.
bool request(const std::string& device, const char* requestUrl, const std::string& body,
             std::string& answer, const std::atomic<bool>* cancel, int recvTimeOutMs = kRecvTimeOut)
{
    protocol::IsapiPassThroughRspData rspData;
    protocol::IsapiPassThroughReq req;
    req.requestUrl = requestUrl;
    req.inBuffer = body;
    req.recvTimeOut = recvTimeOutMs;
    if (!Mirsk::CDataStatisticsComm::isapiRequest(device, rspData, req, cancel))
        return false;
    answer = std::move(rspData.isapiPassThroughRsp.outBuffer);
    return true;
}

// The one error entry of a failed request: its name and the pair, "Code[first-second]", at
// `where`, the call in the operation that failed (its file, signature and line).
void logFailure(const char* operation, const Vorlek::Error::ErrorCode& err,
                const log4cxx::spi::LocationInfo& where)
{
    Vorlek::CSingleton<Vorlek::details::CLog>::Instance().Error(
        std::string(),
        Vorlek::StringUtil::FormatString("malvek, %s Failed in EventDashboardMgr,  Code[%d-%d]",
                                         operation, err.first, err.second),
        where);
}

// One planned request: on success its record and answer text go to `outcome`; on failure the
// pair and the request's name, the entry to the log at `where` (unless cancelled: the search logs
// that once), and no record.
bool runRequest(const std::string& device, RequestOutcome& outcome,
                const log4cxx::spi::LocationInfo& where, const std::atomic<bool>* cancel,
                int recvTimeOutMs = kRecvTimeOut)
{
    const RequestKindEntry& entry = requestKind(outcome.request.kind);
    outcome.result.reset();
    outcome.answer.clear();
    std::string answer;
    if (recvTimeOutMs <= 0) {
        // The plan's time is up before this request could be sent: a device that slow is one
        // that did not answer in time.
        Vorlek::Error::SetLastError(Mirsk::Error::transportError(Mirsk::Error::kTimedOut));
    }
    if (recvTimeOutMs <= 0 ||
        !request(device, entry.requestLine, entry.makeBody(outcome.request), answer, cancel,
                 recvTimeOutMs) ||
        !entry.read(answer, outcome.result)) {
        const char* name = logNameOf(outcome.request.kind, outcome.request.role);
        outcome.state = RequestOutcome::State::Failed;
        outcome.failure = SearchFailure{Vorlek::Error::GetLastError(), name};
        outcome.result.reset();
        if (!(cancel && cancel->load()))
            logFailure(name, outcome.failure.code, where);
        return false;
    }
    outcome.state = RequestOutcome::State::Answered;
    outcome.answer = std::move(answer);
    return true;
}

// A count query on its own, for the shown period of its description.
template <class Desc> PlannedRequest requestOfDesc(RequestKind kind, const Desc& desc)
{
    PlannedRequest request;
    request.kind = kind;
    request.startText = desc.startTime;
    request.endText = desc.endTime;
    return request;
}

PlannedRequest requestOfDesc(RequestKind kind, const Trelvon::BADescriptionByTime& desc)
{
    PlannedRequest request = requestOfDesc<Trelvon::BADescriptionByTime>(kind, desc);
    for (TimeBucket bucket :
         {TimeBucket::Hour, TimeBucket::Day, TimeBucket::Week, TimeBucket::Month})
        if (desc.timeSpanType == timeSpanTypeOf(bucket))
            request.bucket = bucket;
    return request;
}

} // namespace

namespace {

// The wait of a manager without a view: an event loop of its own, without a window.
bool waitInEventLoop(const QFuture<void>& future, CEventSearchMgr* manager, const QString&)
{
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    QObject::connect(manager, &CEventSearchMgr::stopWaiting, &loop, &QEventLoop::quit);
    QObject::connect(manager, &QObject::destroyed, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    return future.isFinished();
}

} // namespace

CEventSearchMgr::CEventSearchMgr(QObject* parent)
    : QObject(parent), m_waiter(waitInEventLoop)
{
}

namespace {

// What each device said it can count, asked at most every ten minutes by the searches.
constexpr auto kCapabilitiesKept = std::chrono::minutes(10);
struct KeptCapabilities
{
    std::chrono::steady_clock::time_point asked;
    DeviceCapabilities capabilities;
};
std::mutex g_capabilitiesMutex;
std::map<std::string, KeptCapabilities> g_capabilities;

} // namespace

bool CEventSearchMgr::keptCapabilities(const std::string& deviceGUID, DeviceCapabilities& out)
{
    std::lock_guard<std::mutex> lock(g_capabilitiesMutex);
    const auto it = g_capabilities.find(deviceGUID);
    if (it == g_capabilities.end() ||
        std::chrono::steady_clock::now() - it->second.asked >= kCapabilitiesKept)
        return false;
    out = it->second.capabilities;
    return true;
}

bool CEventSearchMgr::knownCapabilities(const std::string& deviceGUID, DeviceCapabilities& out,
                                        const std::atomic<bool>* cancel)
{
    const auto now = std::chrono::steady_clock::now();
    if (keptCapabilities(deviceGUID, out))
        return true;
    // An unanswered query is not kept: the next search asks again.
    if (!getCapabilities(out, deviceGUID, cancel))
        return false;
    std::lock_guard<std::mutex> lock(g_capabilitiesMutex);
    g_capabilities[deviceGUID] = KeptCapabilities{now, out};
    return true;
}

void CEventSearchMgr::forgetCapabilities()
{
    std::lock_guard<std::mutex> lock(g_capabilitiesMutex);
    g_capabilities.clear();
}

void CEventSearchMgr::setWaiter(Waiter waiter)
{
    m_waiter = waiter ? std::move(waiter) : Waiter(waitInEventLoop);
}

CEventSearchMgr::~CEventSearchMgr()
{
    // The task works on its own copies; it only has to stop talking to the device.
    if (m_pCancel)
        m_pCancel->store(true);
}

bool CEventSearchMgr::getCapabilities(DeviceCapabilities& out, const std::string& deviceGUID,
                                      const std::atomic<bool>* cancel)
{
    out = DeviceCapabilities();
    std::string answer;
    Trelvon::BASupportEvents events{std::string()};
    if (!request(deviceGUID, kCapabilitiesUrl, std::string(), answer, cancel) ||
        !readAnswer(events, answer))
        return false;
    out.known = true;
    out.maxTimeRangeDays = events.iMaxTimeRangeDays;
    out.timeSpanTypes = events.vecTimeSpanTypes;
    return true;
}

bool CEventSearchMgr::getSupportEvents(QString& supportEvents, const std::string& deviceGUID,
                                       const std::atomic<bool>* cancel)
{
    std::string answer;
    Trelvon::BASupportEvents events{std::string()};
    if (!request(deviceGUID, kCapabilitiesUrl, std::string(), answer, cancel) ||
        !readAnswer(events, answer)) {
        // The capability query's entry names the by-type request, as operators know it; a
        // cancelled query is no device failure.
        if (!(cancel && cancel->load()))
            logFailure("SearchDataByEventType", Vorlek::Error::GetLastError(), VORLEK_LOCATION);
        return false;
    }
    for (const std::string& key : events.vecSupportEvents) {
        // A comma inside a key would split it in the list string; no catalogue key has one.
        if (key == kPeopleCounting || key.find(',') != std::string::npos)
            continue;
        supportEvents += QString::fromStdString(key);
        supportEvents += QLatin1Char(',');
    }
    return true;
}

namespace {

// Whether a request of `plan` asks a window that was over at `asked`. Only a picked period's
// windows are kept: the setting's 7 or 31 days always end now.
bool asksAWindowOver(const CSearchPlan& plan, const PlannedRequest& request, const QDateTime& asked)
{
    return !plan.answersTheSetting() && plan.period().isValid() && request.end.isValid() &&
           request.end.addSecs(CEventSearchMgr::kWindowSettleSecs) <= asked;
}

// The kept answer of a window read into `outcome`; false when none is kept or it does not read
// (then the device is asked).
bool readKeptWindow(CResultCache& windows, const std::string& deviceID, const std::string& body,
                    RequestOutcome& outcome)
{
    std::optional<std::string> kept = windows.keptWindow(deviceID, outcome.request.kind, body);
    if (!kept)
        return false;
    if (!requestKind(outcome.request.kind).read(*kept, outcome.result)) {
        VLOG_WARN("malvek, a kept %s window of %s cannot be read; the device is asked",
                  logNameOf(outcome.request.kind, outcome.request.role), deviceID.c_str());
        outcome.result.reset();
        return false;
    }
    outcome.state = RequestOutcome::State::Answered;
    outcome.answer = std::move(*kept);
    return true;
}

} // namespace

SearchResults CEventSearchMgr::runPlan(const std::string& deviceID, const CSearchPlan& plan,
                                       const std::atomic<bool>* cancel, int timeOutMs,
                                       CResultCache* windows)
{
    SearchResults results(plan);
    const QDeadlineTimer deadline(timeOutMs > 0 ? qint64(timeOutMs) : qint64(-1));
    const QDateTime asked = QDateTime::currentDateTime();
    std::vector<KeptWindow> kept;
    std::vector<std::pair<RequestKind, RequestRole>> failedAlone;
    const auto runFrom = [&](size_t first) {
        for (size_t i = first; i < results.outcomes().size(); ++i) {
            RequestOutcome& outcome = results.outcomes()[i];
            // Once cancelled, or once a shown-period request failed, nothing more is sent: the
            // comparisons only add to figures that are there.
            if ((cancel && cancel->load()) || results.failure())
                return;
            // A comparison with a failed window has no total: its later windows are not asked.
            const std::pair<RequestKind, RequestRole> which{outcome.request.kind,
                                                            outcome.request.role};
            if (std::find(failedAlone.begin(), failedAlone.end(), which) != failedAlone.end())
                continue;
            const bool over = windows && asksAWindowOver(plan, outcome.request, asked);
            std::string body;
            if (over) {
                body = requestKind(outcome.request.kind).makeBody(outcome.request);
                if (readKeptWindow(*windows, deviceID, body, outcome)) {
                    kept.push_back(
                        KeptWindow{outcome.request.kind, std::move(body), std::string()});
                    continue;
                }
            }
            int recvTimeOutMs = kRecvTimeOut;
            if (timeOutMs > 0)
                recvTimeOutMs = int(std::min<qint64>(kRecvTimeOut, deadline.remainingTime()));
            if (runRequest(deviceID, outcome, VORLEK_LOCATION, cancel, recvTimeOutMs)) {
                if (over)
                    kept.push_back(KeptWindow{outcome.request.kind, std::move(body), outcome.answer});
                continue;
            }
            if (outcome.request.required())
                results.setFailure(outcome.failure);
            else
                failedAlone.push_back(which);
        }
    };
    runFrom(0);
    // A plan made without the device's capabilities learns them once its figures are there (a
    // device that is down costs no extra wait) and asks the hours of the week if it counts them.
    if (plan.learnsCapabilities() && !results.failure() && !(cancel && cancel->load())) {
        DeviceCapabilities device;
        if (knownCapabilities(deviceID, device, cancel)) {
            const size_t first = results.outcomes().size();
            results.addWeekHours(device);
            runFrom(first);
        }
    }
    // Also after a failure or a cancel: what was answered is still what the device counted.
    if (!kept.empty())
        windows->keepWindows(deviceID, std::move(kept), asked);
    // The reader's buffers (about the size of the largest answer again) would stay resident on
    // this pool thread while the records and the model are built, and until the thread ends.
    Trelvon::releaseReaderBuffers();
    results.mergeWindows();
    results.setCancelled(cancel && cancel->load());
    results.setFetched(QDateTime::currentDateTime());
    return results;
}

bool CEventSearchMgr::keepOne(RequestOutcome outcome)
{
    // A query on its own is for a caller that reads the record: the answer text is not kept.
    outcome.answer.clear();
    const bool ok = outcome.answered();
    RequestOutcome* kept = m_results.outcome(outcome.request.kind, outcome.request.role);
    if (kept)
        *kept = std::move(outcome);
    else
        m_results.outcomes().push_back(std::move(outcome));
    return ok;
}

bool CEventSearchMgr::waitForSearchDataByTime(const Trelvon::BADescriptionByTime& desc)
{
    RequestOutcome outcome;
    outcome.request = requestOfDesc(RequestKind::CountByTime, desc);
    runRequest(m_strDeviceID, outcome, VORLEK_LOCATION, nullptr);
    return keepOne(std::move(outcome));
}

bool CEventSearchMgr::waitForSearchDataByEventType(const Trelvon::BADescriptionByEventType& desc)
{
    RequestOutcome outcome;
    outcome.request = requestOfDesc(RequestKind::CountByEventType, desc);
    runRequest(m_strDeviceID, outcome, VORLEK_LOCATION, nullptr);
    return keepOne(std::move(outcome));
}

bool CEventSearchMgr::waitForSearchDataByTask(const Trelvon::BADescriptionByTask& desc)
{
    RequestOutcome outcome;
    outcome.request = requestOfDesc(RequestKind::CountByTask, desc);
    runRequest(m_strDeviceID, outcome, VORLEK_LOCATION, nullptr);
    return keepOne(std::move(outcome));
}

void CEventSearchMgr::search(std::string deviceID, CSearchPlan plan)
{
    if (isSearching()) {
        // One search at a time: a second one would only race the first to the same device.
        VLOG_INFO("malvek, a search is still running in EventDashboardMgr, the new one is dropped");
        return;
    }
    m_eSearchState = SearchState::Searching;
    m_strDeviceID = std::move(deviceID);

    const std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    m_pCancel = cancel;
    // Handed back by pointer: a future's result is copied, and a task answer can hold a million
    // counts.
    const QFuture<std::shared_ptr<SearchResults>> future =
        QtConcurrent::run([device = m_strDeviceID, plan = std::move(plan), cancel,
                           windows = m_pWindowCache] {
            return std::make_shared<SearchResults>(runPlan(device, plan, cancel.get(), 0, windows));
        });

    const QPointer<CEventSearchMgr> self(this);
    // A copy: the waiter may outlive this object, which its event loop may delete.
    const Waiter waiter = m_waiter;
    const bool finished = waiter(future, this, tr("Search9GTDQOA9"));
    // The owner may have deleted us from the dialog's event loop (the client closing): the
    // destructor has told the task to stop, and the task keeps what it writes.
    if (!self)
        return;
    m_pCancel.reset();
    if (!finished || cancel->load()) {
        cancel->store(true);
        m_eSearchState = SearchState::Cancelled;
        VLOG_INFO("malvek, the search was cancelled in EventDashboardMgr");
        return;
    }
    m_results = std::move(*future.result());
    m_eSearchState = SearchState::Idle;
}

SearchResults CEventSearchMgr::takeResults()
{
    SearchResults out;
    if (!isSearching())
        std::swap(out, m_results);
    return out;
}

void CEventSearchMgr::searchData(std::string deviceID,
                                 const Trelvon::BADescriptionByTime& descByTime,
                                 const Trelvon::BADescriptionByEventType& descByEventType,
                                 const Trelvon::BADescriptionByTask& descByTask)
{
    std::vector<PlannedRequest> requests = {
        requestOfDesc(RequestKind::CountByTime, descByTime),
        requestOfDesc(RequestKind::CountByEventType, descByEventType),
        requestOfDesc(RequestKind::CountByTask, descByTask)};
    if (m_struDescTrend) {
        requests.push_back(requestOfDesc(RequestKind::CountByEventType, *m_struDescTrend));
        requests.back().role = RequestRole::Previous;
    }
    if (m_struDescUsual) {
        requests.push_back(requestOfDesc(RequestKind::CountByTime, *m_struDescUsual));
        requests.back().role = RequestRole::Usual;
    }
    search(std::move(deviceID), CSearchPlan::ofRequests(std::move(requests)));
}

void CEventSearchMgr::setTrendPeriod(const Trelvon::BADescriptionByEventType& descPrevious)
{
    m_struDescTrend = std::make_unique<const Trelvon::BADescriptionByEventType>(descPrevious);
}

namespace {

// Hands a record over and leaves none behind; `out` is empty when there is none to hand over.
template <class Record>
bool takeRecord(bool searching, SearchResults& results, RequestKind kind, RequestRole role,
                Record& out)
{
    out = Record();
    Record* kept = searching ? nullptr : results.find<Record>(kind, role);
    if (!kept)
        return false;
    out = std::move(*kept);
    results.outcome(kind, role)->result.reset();
    return true;
}

template <class Record>
void copyRecord(const SearchResults& results, RequestKind kind, Record& out)
{
    const Record* kept = results.find<Record>(kind, RequestRole::Shown);
    out = kept ? *kept : Record();
}

} // namespace

bool CEventSearchMgr::takeTrendResult(Trelvon::BAResultByEventType& out)
{
    return takeRecord(isSearching(), m_results, RequestKind::CountByEventType,
                      RequestRole::Previous, out);
}

void CEventSearchMgr::setUsualPeriod(const std::optional<Trelvon::BADescriptionByTime>& descUsual)
{
    m_struDescUsual =
        descUsual ? std::make_unique<const Trelvon::BADescriptionByTime>(*descUsual) : nullptr;
}

bool CEventSearchMgr::takeUsualResult(Trelvon::BAResultByTime& out)
{
    return takeRecord(isSearching(), m_results, RequestKind::CountByTime, RequestRole::Usual, out);
}

Vorlek::Error::ErrorCode CEventSearchMgr::errorOf(RequestKind kind, RequestRole role) const
{
    const RequestOutcome* outcome = m_results.outcome(kind, role);
    return outcome && outcome->state == RequestOutcome::State::Failed ? outcome->failure.code
                                                                       : Vorlek::Error::ErrorCode();
}

Vorlek::Error::ErrorCode CEventSearchMgr::getTrendErrorCode() const
{
    return errorOf(RequestKind::CountByEventType, RequestRole::Previous);
}

Vorlek::Error::ErrorCode CEventSearchMgr::getTimeErrorCode() const
{
    return errorOf(RequestKind::CountByTime, RequestRole::Shown);
}

Vorlek::Error::ErrorCode CEventSearchMgr::getEventTypeErrorCode() const
{
    return errorOf(RequestKind::CountByEventType, RequestRole::Shown);
}

Vorlek::Error::ErrorCode CEventSearchMgr::getTaskErrorCode() const
{
    return errorOf(RequestKind::CountByTask, RequestRole::Shown);
}

void CEventSearchMgr::getResultByTime(Trelvon::BAResultByTime& out) const
{
    copyRecord(m_results, RequestKind::CountByTime, out);
}

void CEventSearchMgr::getResultByEventType(Trelvon::BAResultByEventType& out) const
{
    copyRecord(m_results, RequestKind::CountByEventType, out);
}

void CEventSearchMgr::getResultByTask(Trelvon::BAResultByTask& out) const
{
    copyRecord(m_results, RequestKind::CountByTask, out);
}

void CEventSearchMgr::takeResultByTime(Trelvon::BAResultByTime& out)
{
    takeRecord(isSearching(), m_results, RequestKind::CountByTime, RequestRole::Shown, out);
}

void CEventSearchMgr::takeResultByEventType(Trelvon::BAResultByEventType& out)
{
    takeRecord(isSearching(), m_results, RequestKind::CountByEventType, RequestRole::Shown, out);
}

void CEventSearchMgr::takeResultByTask(Trelvon::BAResultByTask& out)
{
    takeRecord(isSearching(), m_results, RequestKind::CountByTask, RequestRole::Shown, out);
}

void CEventSearchMgr::cancelSearch()
{
    if (!isSearching())
        return;
    if (m_pCancel)
        m_pCancel->store(true);
    emit stopWaiting();
}

void CEventSearchMgr::makeTimeRange(std::string& startText, std::string& endText,
                                    const QDateTime& start, const QDateTime& end)
{
    isapiTimeRange(startText, endText, start, end);
}

std::string CEventSearchMgr::getDateOfTime(std::string time)
{
    const size_t t = time.find('T');
    if (t != std::string::npos)
        time.resize(t);
    return time;
}

void CEventSearchMgr::clearResults()
{
    // The running search hands its results over when it ends.
    if (isSearching())
        return;
    m_results = SearchResults();
    m_strDeviceID.clear();
}

} // namespace EventDashboard
