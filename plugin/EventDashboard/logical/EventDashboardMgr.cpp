// The statistics requests of the dashboard and the search that runs them on a pool thread.
#include "EventDashboard/logical/EventDashboardMgr.h"

#include "JSONStruct/HTTP/HTTPCommonJSONStruct.h"
#include "Mirsk/DataStatisticsComm.h"
#include "Mirsk/ErrorPairs.h"
#include "Vorlek/Log.h"
#include "Vorlek/StringUtil.h"
#include "Vorlek/TimeUtil.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace EventDashboard {
namespace {

const char* const kCapabilitiesUrl =
    "GET /ISAPI/SDT/Management/analysisResult/capabilities?format=json\r\n";
const char* const kCountByTimeUrl =
    "POST /ISAPI/SDT/Management/analysisResult/countByTime?format=json\r\n";
const char* const kCountByEventTypeUrl =
    "POST /ISAPI/SDT/Management/analysisResult/countByEventType?format=json\r\n";
const char* const kCountByTaskUrl =
    "POST /ISAPI/SDT/Management/analysisResult/countByTask?format=json\r\n";
const int32_t kRecvTimeOut = 30000;
const char* const kPeopleCounting = "PeopleCounting";

// One pass-through; true with the device's answer body in `answer`.
bool request(const std::string& device, const char* requestUrl, const std::string& body,
             std::string& answer, const std::atomic<bool>* cancel)
{
    protocol::IsapiPassThroughRspData rspData;
    protocol::IsapiPassThroughReq req;
    req.requestUrl = requestUrl;
    req.inBuffer = body;
    req.recvTimeOut = kRecvTimeOut;
    if (!Mirsk::CDataStatisticsComm::isapiRequest(device, rspData, req, cancel))
        return false;
    answer = std::move(rspData.isapiPassThroughRsp.outBuffer);
    return true;
}

// How many texts of a record had control characters replaced (records without texts: none).
template <class Record> auto cleanedTexts(const Record& r, int) -> decltype(r.nCleanedTexts)
{
    return r.nCleanedTexts;
}
template <class Record> size_t cleanedTexts(const Record&, long)
{
    return 0;
}

// An answer its record cannot read would be drawn as a period without events: a malformed or
// cut-off answer is a failed request.
template <class Record> bool parseAnswer(Record& record, const std::string& answer)
{
    if (record.Parse(answer)) {
        if (const size_t cleaned = cleanedTexts(record, 0); cleaned > 0)
            VLOG_WARN("the device's answer has control characters in %zu names or IDs; they are "
                      "shown as U+FFFD",
                      cleaned);
        return true;
    }
    Vorlek::Error::SetLastError(Mirsk::Error::refusedLocally(Mirsk::Error::kUnreadableAnswer));
    return false;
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

// One count request: the result is reset first, filled from the answer on success; on failure the
// pair goes to `err`, the entry to the log at `where`, and the result stays empty.
template <class Desc, class Result>
bool countRequest(const std::string& device, const char* requestUrl, const char* operation,
                  const log4cxx::spi::LocationInfo& where, const Desc& desc, Result& result,
                  Vorlek::Error::ErrorCode& err, const std::atomic<bool>* cancel = nullptr,
                  std::string* keep = nullptr)
{
    result = Result(std::string());
    std::string answer;
    if (!request(device, requestUrl, desc.Make(), answer, cancel) || !parseAnswer(result, answer)) {
        err = Vorlek::Error::GetLastError();
        // A cancelled search is no device failure; the search logs it once.
        if (!(cancel && cancel->load()))
            logFailure(operation, err, where);
        return false;
    }
    if (keep)
        *keep = std::move(answer);
    return true;
}

// "yyyy-MM-ddTHH:mm:ss" in local time plus the offset in force at that instant.
std::string isapiTimeText(int64_t seconds)
{
    std::string text = Vorlek::TimeUtil::TimeT2StrDatetime(seconds);
    const size_t blank = text.find(' ');
    if (blank != std::string::npos)
        text[blank] = 'T';

    // The same C library conversion that made the text, so text and offset always agree.
    const time_t t = static_cast<time_t>(seconds);
    struct tm local
    {
    };
    long offsetSeconds = 0;
    if (localtime_r(&t, &local))
        offsetSeconds = local.tm_gmtoff;
    const long offsetMinutes = offsetSeconds / 60;
    if (offsetMinutes == 0)
        return text + "Z";
    const long absMinutes = std::labs(offsetMinutes);
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, "%c%02ld:%02ld", offsetMinutes < 0 ? '-' : '+',
                  absMinutes / 60, absMinutes % 60);
    return text + suffix;
}

// What one search task hands back through its future: it owns all of it, so the manager may be
// gone when it ends.
struct SearchOutcome
{
    Trelvon::BAResultByTime byTime{std::string()};
    Trelvon::BAResultByEventType byEventType{std::string()};
    Trelvon::BAResultByTask byTask{std::string()};
    Vorlek::Error::ErrorCode timeErr;
    Vorlek::Error::ErrorCode eventTypeErr;
    Vorlek::Error::ErrorCode taskErr;
    std::optional<Trelvon::BAResultByEventType> trend; // set when asked for and answered
    Vorlek::Error::ErrorCode trendErr;
    std::optional<Trelvon::BAResultByTime> usual; // the same
    Vorlek::Error::ErrorCode usualErr;
    // The answers as received, for the result cache (which then need not write the records).
    AnswerTexts texts;
};

// The worker's part: by time, by event type, by task, stopping at the first failure or once
// cancelled (a request not sent yet is then skipped, the one in flight aborted).
std::shared_ptr<SearchOutcome>
runSearch(const std::string& device, const Trelvon::BADescriptionByTime& byTime,
          const Trelvon::BADescriptionByEventType& byEventType,
          const Trelvon::BADescriptionByTask& byTask,
          const std::optional<Trelvon::BADescriptionByEventType>& trend,
          const std::optional<Trelvon::BADescriptionByTime>& usual,
          const std::shared_ptr<std::atomic<bool>>& cancel)
{
    // Handed back by pointer: a future's result is copied, and a task answer can hold a million
    // counts.
    auto outcome = std::make_shared<SearchOutcome>();
    SearchOutcome& o = *outcome;
    const std::atomic<bool>* flag = cancel.get();
    const bool counted =
        countRequest(device, kCountByTimeUrl, "SearchDataByTime", VORLEK_LOCATION, byTime,
                     o.byTime, o.timeErr, flag, &o.texts.byTime) &&
        countRequest(device, kCountByEventTypeUrl, "SearchDataByEventType", VORLEK_LOCATION,
                     byEventType, o.byEventType, o.eventTypeErr, flag, &o.texts.byEventType) &&
        countRequest(device, kCountByTaskUrl, "SearchDataByTask", VORLEK_LOCATION, byTask, o.byTask,
                     o.taskErr, flag, &o.texts.byTask);
    // The two comparisons only add to the figures: either may fail on its own.
    std::string previous;
    if (counted && trend &&
        !countRequest(device, kCountByEventTypeUrl, "SearchDataOfThePreviousPeriod",
                      VORLEK_LOCATION, *trend, o.trend.emplace(std::string()), o.trendErr, flag,
                      &previous))
        o.trend.reset();
    if (o.trend)
        o.texts.previous = std::move(previous);
    std::string usualText;
    if (counted && usual && !(cancel && cancel->load()) &&
        !countRequest(device, kCountByTimeUrl, "SearchDataOfTheFourWeeksBefore", VORLEK_LOCATION,
                      *usual, o.usual.emplace(std::string()), o.usualErr, flag, &usualText))
        o.usual.reset();
    if (o.usual)
        o.texts.usual = std::move(usualText);
    return outcome;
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
    : QObject(parent), m_struResultByTime(std::string()), m_struResultByEventType(std::string()),
      m_struResultByTask(std::string()), m_waiter(waitInEventLoop)
{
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

bool CEventSearchMgr::getSupportEvents(QString& supportEvents, const std::string& deviceGUID,
                                       const std::atomic<bool>* cancel)
{
    std::string answer;
    Trelvon::BASupportEvents events{std::string()};
    if (!request(deviceGUID, kCapabilitiesUrl, std::string(), answer, cancel) ||
        !parseAnswer(events, answer)) {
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

bool CEventSearchMgr::waitForSearchDataByTime(const Trelvon::BADescriptionByTime& desc)
{
    return countRequest(m_strDeviceID, kCountByTimeUrl, "SearchDataByTime", VORLEK_LOCATION, desc,
                        m_struResultByTime, m_struTimeErr);
}

bool CEventSearchMgr::waitForSearchDataByEventType(const Trelvon::BADescriptionByEventType& desc)
{
    return countRequest(m_strDeviceID, kCountByEventTypeUrl, "SearchDataByEventType",
                        VORLEK_LOCATION, desc, m_struResultByEventType, m_struEventTypeErr);
}

bool CEventSearchMgr::waitForSearchDataByTask(const Trelvon::BADescriptionByTask& desc)
{
    return countRequest(m_strDeviceID, kCountByTaskUrl, "SearchDataByTask", VORLEK_LOCATION, desc,
                        m_struResultByTask, m_struTaskErr);
}

void CEventSearchMgr::searchData(std::string deviceID,
                                 const Trelvon::BADescriptionByTime& descByTime,
                                 const Trelvon::BADescriptionByEventType& descByEventType,
                                 const Trelvon::BADescriptionByTask& descByTask)
{
    if (isSearching()) {
        // One search at a time: a second one would only race the first to the same device.
        VLOG_INFO("malvek, a search is still running in EventDashboardMgr, the new one is dropped");
        return;
    }
    m_eSearchState = SearchState::Searching;
    m_strDeviceID = std::move(deviceID);
    m_struDescByTime = descByTime;
    m_struDescByEventType = descByEventType;
    m_struDescByTask = descByTask;

    const std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    m_pCancel = cancel;
    const QFuture<std::shared_ptr<SearchOutcome>> future = QtConcurrent::run(
        [device = m_strDeviceID, byTime = m_struDescByTime, byEventType = m_struDescByEventType,
         byTask = m_struDescByTask, trend = m_struDescTrend, usual = m_struDescUsual,
         cancel] { return runSearch(device, byTime, byEventType, byTask, trend, usual, cancel); });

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

    SearchOutcome& outcome = *future.result();
    m_struResultByTime = std::move(outcome.byTime);
    m_struResultByEventType = std::move(outcome.byEventType);
    m_struResultByTask = std::move(outcome.byTask);
    m_struTimeErr = outcome.timeErr;
    m_struEventTypeErr = outcome.eventTypeErr;
    m_struTaskErr = outcome.taskErr;
    m_struResultTrend = std::move(outcome.trend);
    m_struTrendErr = outcome.trendErr;
    m_struResultUsual = std::move(outcome.usual);
    m_struAnswerTexts = std::move(outcome.texts);
    m_eSearchState = SearchState::Idle;
}

AnswerTexts CEventSearchMgr::takeAnswerTexts()
{
    AnswerTexts out;
    if (!isSearching())
        std::swap(out, m_struAnswerTexts);
    return out;
}

void CEventSearchMgr::setTrendPeriod(const Trelvon::BADescriptionByEventType& descPrevious)
{
    m_struDescTrend = descPrevious;
}

bool CEventSearchMgr::takeTrendResult(Trelvon::BAResultByEventType& out)
{
    out = Trelvon::BAResultByEventType(std::string());
    if (isSearching() || !m_struResultTrend)
        return false;
    out = std::move(*m_struResultTrend);
    m_struResultTrend.reset();
    return true;
}

void CEventSearchMgr::setUsualPeriod(const std::optional<Trelvon::BADescriptionByTime>& descUsual)
{
    m_struDescUsual = descUsual;
}

bool CEventSearchMgr::takeUsualResult(Trelvon::BAResultByTime& out)
{
    out = Trelvon::BAResultByTime(std::string());
    if (isSearching() || !m_struResultUsual)
        return false;
    out = std::move(*m_struResultUsual);
    m_struResultUsual.reset();
    return true;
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
    startText = isapiTimeText(start.toSecsSinceEpoch());
    endText = isapiTimeText(end.toSecsSinceEpoch());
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
    m_struResultByTime = Trelvon::BAResultByTime(std::string());
    m_struResultByEventType = Trelvon::BAResultByEventType(std::string());
    m_struResultByTask = Trelvon::BAResultByTask(std::string());
    m_struTimeErr = Vorlek::Error::ErrorCode();
    m_struEventTypeErr = Vorlek::Error::ErrorCode();
    m_struTaskErr = Vorlek::Error::ErrorCode();
    m_struResultTrend.reset();
    m_struTrendErr = Vorlek::Error::ErrorCode();
    m_struResultUsual.reset();
    m_struAnswerTexts = AnswerTexts();
    m_strDeviceID.clear();
}

namespace {

template <class Result> void takeResult(bool searching, Result& member, Result& out)
{
    if (searching) {
        out = Result();
        return;
    }
    out = std::move(member);
    member = Result();
}

} // namespace

void CEventSearchMgr::takeResultByTime(Trelvon::BAResultByTime& out)
{
    takeResult(isSearching(), m_struResultByTime, out);
}

void CEventSearchMgr::takeResultByEventType(Trelvon::BAResultByEventType& out)
{
    takeResult(isSearching(), m_struResultByEventType, out);
}

void CEventSearchMgr::takeResultByTask(Trelvon::BAResultByTask& out)
{
    takeResult(isSearching(), m_struResultByTask, out);
}

} // namespace EventDashboard
