// The last good result of each device in its own SQLite file; results kept as protocol answers.
#include "EventDashboard/logical/ResultCache.h"

#include "Kestova/UserDataPath.h"
#include "Vorlek/Encoding.h"
#include "Vorlek/Log.h"
#include "Vorlek/Singleton.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace EventDashboard {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Previous holds the counts per type of the period before, for the trend; NULL when there were
// none.
const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS ResultCache (ID TEXT PRIMARY KEY NOT NULL, EventTypes TEXT, "
    "Is7days INTEGER, FetchedAt INTEGER, ByTime TEXT, ByEventType TEXT, ByTask TEXT, "
    "Previous TEXT, Usual TEXT)";
// A file whose table lacks the column gets it. Usual holds the counts per day of the four weeks
// before the period, for the usual range of each day; NULL when there were none.
const char* const kAddPrevious = "ALTER TABLE ResultCache ADD COLUMN Previous TEXT";
const char* const kAddUsual = "ALTER TABLE ResultCache ADD COLUMN Usual TEXT";
const char* const kReplace =
    "INSERT OR REPLACE INTO ResultCache (ID, EventTypes, Is7days, FetchedAt, ByTime, ByEventType, "
    "ByTask, Previous, Usual) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char* const kDelete = "DELETE FROM ResultCache WHERE ID = ?";
const char* const kSelect =
    "SELECT ID, EventTypes, Is7days, FetchedAt, ByTime, ByEventType, ByTask, Previous, Usual "
    "FROM ResultCache WHERE ID = ?";

void writeString(Writer& w, const std::string& text)
{
    w.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
}

void writeCounts(Writer& w, const Trelvon::EventCountMap& counts)
{
    w.Key("eventCount");
    w.StartArray();
    for (const auto& [key, count] : counts) {
        w.StartObject();
        w.Key("eventType");
        writeString(w, key);
        w.Key("count");
        w.Int(count);
        w.EndObject();
    }
    w.EndArray();
}

template <class Fill> std::string answer(const char* root, Fill fill)
{
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key(root);
    w.StartObject();
    fill(w);
    w.EndObject();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace

std::string answerText(const Trelvon::BAResultByTime& result)
{
    return answer("CountByTimeResult", [&](Writer& w) {
        w.Key("timeSpanType");
        writeString(w, result.strTimeSpanType);
        w.Key("results");
        w.StartArray();
        for (const Trelvon::BAResultEventType& bucket : result.vecTimeResult) {
            w.StartObject();
            w.Key("time");
            writeString(w, bucket.strTime);
            writeCounts(w, bucket.mapEventCount);
            w.EndObject();
        }
        w.EndArray();
    });
}

std::string answerText(const Trelvon::BAResultByEventType& result)
{
    return answer("CountByEventTypeResult",
                  [&](Writer& w) { writeCounts(w, result.mapEventCount); });
}

std::string answerText(const Trelvon::BAResultByTask& result)
{
    return answer("CountByTaskResult", [&](Writer& w) {
        w.Key("results");
        w.StartArray();
        for (const Trelvon::BAResultTask& task : result.vecTaskResult) {
            w.StartObject();
            w.Key("taskID");
            writeString(w, task.strTaskID);
            w.Key("taskName");
            writeString(w, task.strTaskName);
            writeCounts(w, task.mapEventCount);
            w.EndObject();
        }
        w.EndArray();
    });
}

bool CachedResult::answers(const SetupParameters& struParam) const
{
    return strDeviceID == struParam.ID && strEventTypes == struParam.EventTypes &&
           bIs7days == struParam.Is7days;
}

SearchResults CachedResult::takeResults()
{
    SearchResults results;
    results.setAnswered(RequestKind::CountByTime, RequestRole::Shown, std::move(struByTime));
    results.setAnswered(RequestKind::CountByEventType, RequestRole::Shown,
                        std::move(struByEventType));
    results.setAnswered(RequestKind::CountByTask, RequestRole::Shown, std::move(struByTask));
    if (optPrevious)
        results.setAnswered(RequestKind::CountByEventType, RequestRole::Previous,
                            std::move(*optPrevious));
    if (optUsual)
        results.setAnswered(RequestKind::CountByTime, RequestRole::Usual, std::move(*optUsual));
    optPrevious.reset();
    optUsual.reset();
    results.setFetched(dtFetched);
    return results;
}

AnswerTexts answerTextsOf(SearchResults& results)
{
    AnswerTexts texts;
    const auto take = [&](RequestKind kind, RequestRole role) -> std::optional<std::string> {
        RequestOutcome* outcome = results.outcome(kind, role);
        if (!outcome || !outcome->answered())
            return std::nullopt;
        return std::move(outcome->answer);
    };
    texts.byTime = take(RequestKind::CountByTime, RequestRole::Shown).value_or(std::string());
    texts.byEventType =
        take(RequestKind::CountByEventType, RequestRole::Shown).value_or(std::string());
    texts.byTask = take(RequestKind::CountByTask, RequestRole::Shown).value_or(std::string());
    texts.previous = take(RequestKind::CountByEventType, RequestRole::Previous);
    texts.usual = take(RequestKind::CountByTime, RequestRole::Usual);
    return texts;
}

CResultCache& CResultCache::Instance()
{
    static CResultCache cache(
        Vorlek::LocalToUTF8(Vorlek::CSingleton<Kestova::CUserDataPath>::Instance().componentPath() +
                            "EventDashboardCache"));
    return cache;
}

CResultCache::CResultCache(const std::string& strPathUtf8) : m_strPath(strPathUtf8) {}

CResultCache::~CResultCache()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_bStopping = true;
    }
    m_queueChanged.notify_all();
    // What was given is still written: it is the last result the user saw.
    if (m_writer.joinable())
        m_writer.join();
}

void CResultCache::writerLoop()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    for (;;) {
        m_queueChanged.wait(lock, [this] { return m_bStopping || !m_queue.empty(); });
        if (m_queue.empty())
            return; // stopping, nothing left
        std::function<void()> write = std::move(m_queue.front());
        m_queue.pop_front();
        m_bWriting = true;
        lock.unlock();
        write();
        lock.lock();
        m_bWriting = false;
        m_queueChanged.notify_all();
    }
}

void CResultCache::storeLater(const SetupParameters& struParam, const QDateTime& dtFetched,
                              AnswerTexts answers)
{
    auto owned = std::make_shared<AnswerTexts>(std::move(answers));
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.push_back([this, struParam, dtFetched, owned] {
            const bool ok = storeAnswers(struParam, dtFetched, std::move(*owned));
            emit m_events.written(ok);
        });
        if (!m_writer.joinable())
            m_writer = std::thread([this] { writerLoop(); });
    }
    m_queueChanged.notify_all();
}

void CResultCache::waitForWrites()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    if (m_writer.joinable() && m_writer.get_id() == std::this_thread::get_id())
        return;
    m_queueChanged.wait(lock, [this] { return m_queue.empty() && !m_bWriting; });
}

namespace {

// The columns every row is read from; Previous and Usual came later and are added to an older
// file.
const char* const kColumns[] = {"ID",     "EventTypes",  "Is7days", "FetchedAt",
                                "ByTime", "ByEventType", "ByTask"};

StoreFileProblem prepareTable(Quarndb::CSQLite3Conn& conn)
{
    using Kind = StoreFileProblem::Kind;
    Quarndb::CSQLite3Recordset rows;
    if (!conn.Execute(kCreateTable) ||
        !conn.Execute("SELECT name FROM pragma_table_info('ResultCache')", {}, rows))
        return failureOf(conn);
    std::vector<std::string> names;
    for (; !rows.eof; rows.Next())
        names.push_back(rows.GetString(0));
    const auto has = [&](const char* name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    for (const char* column : kColumns)
        if (!has(column))
            return {Kind::Damaged, std::string("the cache table has no column ") + column};
    if (!has("Previous") && !conn.Execute(kAddPrevious))
        return failureOf(conn);
    if (!has("Usual") && !conn.Execute(kAddUsual))
        return failureOf(conn);
    return StoreFileProblem();
}

} // namespace

void CResultCache::open()
{
    using Kind = StoreFileProblem::Kind;
    m_bTried = true;
    m_problem = openStoreFile(m_conn, m_strPath, prepareTable);
    if (m_problem.kind == Kind::Damaged) {
        // Nothing in it is worth waiting for: kept aside for whoever wants to look, and the
        // cache goes on in a fresh file.
        std::string aside;
        std::string error;
        if (!moveAside(m_strPath, aside, error)) {
            VLOG_WARN("result cache %s cannot be read (%s) and %s", m_strPath.c_str(),
                      m_problem.reason.c_str(), error.c_str());
            m_problem = {Kind::Unavailable, m_problem.reason + "; " + error};
            return;
        }
        VLOG_WARN("result cache %s could not be read (%s); kept as %s, a fresh one is started",
                  m_strPath.c_str(), m_problem.reason.c_str(), aside.c_str());
        m_strMovedAside = aside;
        m_strMovedAsideReason = m_problem.reason;
        m_problem = openStoreFile(m_conn, m_strPath, prepareTable);
    }
    if (m_problem.kind == Kind::InUse)
        m_dtNextTry = QDateTime::currentDateTimeUtc().addMSecs(kRetryAfterMs);
    if (m_problem.kind != Kind::None && m_problem.kind != Kind::ReadOnly)
        VLOG_WARN("result cache %s unusable: %s", m_strPath.c_str(), m_problem.reason.c_str());
}

// Called with m_mutex held. Another program that took the lock after the file was opened: no
// statement waits for it until the next try.
void CResultCache::noteFailure(int code)
{
    if ((code & 0xff) != SQLITE_BUSY && (code & 0xff) != SQLITE_LOCKED)
        return;
    m_problem = {StoreFileProblem::Kind::InUse, "the file is in use by another program"};
    m_dtNextTry = QDateTime::currentDateTimeUtc().addMSecs(kRetryAfterMs);
}

// Called with m_mutex held.
bool CResultCache::ready()
{
    using Kind = StoreFileProblem::Kind;
    if (!m_bTried ||
        (m_problem.kind == Kind::InUse && QDateTime::currentDateTimeUtc() >= m_dtNextTry))
        open();
    // A read-only file still gives what it holds; writing it fails and is logged.
    return m_problem.kind == Kind::None || m_problem.kind == Kind::ReadOnly;
}

bool CResultCache::retry()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bTried || m_problem.kind == StoreFileProblem::Kind::InUse)
        open();
    return m_problem.kind == StoreFileProblem::Kind::None;
}

StoreFileProblem CResultCache::problem()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_problem;
}

std::string CResultCache::movedAsidePath()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strMovedAside;
}

std::string CResultCache::movedAsideReason()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strMovedAsideReason;
}

bool CResultCache::store(const SetupParameters& struParam, const QDateTime& dtFetched,
                         const Trelvon::BAResultByTime& byTime,
                         const Trelvon::BAResultByEventType& byEventType,
                         const Trelvon::BAResultByTask& byTask,
                         const Trelvon::BAResultByEventType* previous,
                         const Trelvon::BAResultByTime* usual)
{
    AnswerTexts answers{answerText(byTime), answerText(byEventType), answerText(byTask),
                        std::nullopt, std::nullopt};
    if (previous)
        answers.previous = answerText(*previous);
    if (usual)
        answers.usual = answerText(*usual);
    return storeAnswers(struParam, dtFetched, std::move(answers));
}

bool CResultCache::storeAnswers(const SetupParameters& struParam, const QDateTime& dtFetched,
                                AnswerTexts answers)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!ready())
        return false;
    try {
        Quarndb::CSQLite3Statement statement(m_conn, kReplace);
        statement.bind(1, struParam.ID);
        statement.bind(2, struParam.EventTypes);
        statement.bind(3, struParam.Is7days ? 1 : 0);
        statement.bind(4, static_cast<int64_t>(dtFetched.toSecsSinceEpoch()));
        // sqlite copies each text; ours goes with its parameter.
        statement.bind(5, Quarndb::CSQLite3Param(std::move(answers.byTime)));
        statement.bind(6, Quarndb::CSQLite3Param(std::move(answers.byEventType)));
        statement.bind(7, Quarndb::CSQLite3Param(std::move(answers.byTask)));
        if (answers.previous)
            statement.bind(8, Quarndb::CSQLite3Param(std::move(*answers.previous)));
        if (answers.usual)
            statement.bind(9, Quarndb::CSQLite3Param(std::move(*answers.usual)));
        statement.step();
        return true;
    } catch (const Quarndb::CSQlite3Error& e) {
        VLOG_WARN("result cache %s not written: %s", m_strPath.c_str(), e.what());
        noteFailure(e.code);
    }
    return false;
}

bool CResultCache::remove(const std::string& strDeviceID)
{
    waitForWrites(); // a result written after this would bring the device's figures back
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!ready())
        return false;
    try {
        return m_conn.Execute(kDelete, {strDeviceID});
    } catch (const Quarndb::CSQlite3Error& e) {
        VLOG_WARN("result cache %s: the result of %s not removed: %s", m_strPath.c_str(),
                  strDeviceID.c_str(), e.what());
    }
    return false;
}

std::optional<CachedResult> CResultCache::load(const std::string& strDeviceID)
{
    waitForWrites();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!ready())
        return std::nullopt;
    try {
        Quarndb::CSQLite3Recordset rows;
        if (!m_conn.Execute(kSelect, {strDeviceID}, rows)) {
            noteFailure(m_conn.lastErrorCode());
            return std::nullopt;
        }
        if (rows.eof)
            return std::nullopt;
        CachedResult result;
        result.strDeviceID = rows.GetString(0);
        result.strEventTypes = rows.GetString(1);
        result.bIs7days = rows.GetInt64(2) != 0;
        result.dtFetched = QDateTime::fromSecsSinceEpoch(rows.GetInt64(3));
        result.struByTime.Parse(rows.GetString(4));
        result.struByEventType.Parse(rows.GetString(5));
        result.struByTask.Parse(rows.GetString(6));
        if (!rows.IsNull(7)) {
            result.optPrevious.emplace();
            result.optPrevious->Parse(rows.GetString(7));
        }
        if (!rows.IsNull(8)) {
            result.optUsual.emplace(std::string());
            result.optUsual->Parse(rows.GetString(8));
        }
        return result;
    } catch (const Quarndb::CSQlite3Error& e) {
        VLOG_WARN("result cache %s unreadable: %s", m_strPath.c_str(), e.what());
    }
    return std::nullopt;
}

} // namespace EventDashboard
