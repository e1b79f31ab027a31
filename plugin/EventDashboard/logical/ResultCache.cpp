// The last good result of each device in its own SQLite file: one row per answer, as received.
#include "EventDashboard/logical/ResultCache.h"

#include "EventDashboard/logical/RequestKinds.h"

#include "Kestova/UserDataPath.h"
#include "Vorlek/Encoding.h"
#include "Vorlek/Log.h"
#include "Vorlek/Singleton.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace EventDashboard {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// One row per search: the settings it answered, the picked period ('' for the setting's) and when.
const char* const kCreateSearches =
    "CREATE TABLE IF NOT EXISTS ResultCache (ID TEXT PRIMARY KEY NOT NULL, EventTypes TEXT, "
    "Is7days INTEGER, FetchedAt INTEGER, Period TEXT NOT NULL DEFAULT '')";
// A file made before periods could be picked has no Period column: its rows are the setting's.
const char* const kAddPeriod =
    "ALTER TABLE ResultCache ADD COLUMN Period TEXT NOT NULL DEFAULT ''";
// One row per answer of a search: Kind and Role by their names in the table of request kinds.
const char* const kCreateAnswers =
    "CREATE TABLE IF NOT EXISTS ResultAnswer (ID TEXT NOT NULL, Kind TEXT NOT NULL, "
    "Role TEXT NOT NULL, Answer TEXT NOT NULL, PRIMARY KEY (ID, Kind, Role))";
// The answer to each window request of a period that is over, by the request's body.
const char* const kCreateWindows =
    "CREATE TABLE IF NOT EXISTS ResultWindow (ID TEXT NOT NULL, Kind TEXT NOT NULL, "
    "Request TEXT NOT NULL, Answer TEXT NOT NULL, UsedAt INTEGER NOT NULL, "
    "PRIMARY KEY (ID, Kind, Request))";
// ID is the table's primary key, so replacing keeps one search per device: a new period or new
// settings overwrite the row instead of adding a second one.
const char* const kReplaceSearch = "INSERT OR REPLACE INTO ResultCache (ID, EventTypes, Is7days, "
                                   "FetchedAt, Period) VALUES (?, ?, ?, ?, ?)";
// The key is ID, Kind and Role together; if one search held two answers with the same kind and
// role, the later one would replace the earlier.
const char* const kInsertAnswer =
    "INSERT OR REPLACE INTO ResultAnswer (ID, Kind, Role, Answer) VALUES (?, ?, ?, ?)";
// An answer's row with room for its bytes, which then go in by pieces: bound whole, sqlite would
// hold two copies of a large answer (the bound value and the row it builds) besides ours.
const char* const kInsertAnswerRoom =
    "INSERT OR REPLACE INTO ResultAnswer (ID, Kind, Role, Answer) VALUES (?, ?, ?, zeroblob(?))";
// Answers at least this large are written by pieces of this size.
constexpr size_t kAnswerPiece = size_t{1} << 20;
const char* const kDeleteSearch = "DELETE FROM ResultCache WHERE ID = ?";
const char* const kDeleteAnswers = "DELETE FROM ResultAnswer WHERE ID = ?";
const char* const kSelectSearch =
    "SELECT ID, EventTypes, Is7days, FetchedAt, Period FROM ResultCache WHERE ID = ?";
// Request is compared as a whole text, so a body that differs in a single character is another
// window and finds nothing.
const char* const kSelectWindow =
    "SELECT Answer FROM ResultWindow WHERE ID = ? AND Kind = ? AND Request = ?";
const char* const kInsertWindow = "INSERT OR REPLACE INTO ResultWindow (ID, Kind, Request, "
                                  "Answer, UsedAt) VALUES (?, ?, ?, ?, ?)";
// A window that has no row is not an error here: the UPDATE then changes nothing and adds nothing.
const char* const kTouchWindow =
    "UPDATE ResultWindow SET UsedAt = ? WHERE ID = ? AND Kind = ? AND Request = ?";
// The comparison is strict: a window last used exactly at the bound stays.
const char* const kDropUnusedWindows = "DELETE FROM ResultWindow WHERE ID = ? AND UsedAt < ?";
const char* const kDeleteWindows = "DELETE FROM ResultWindow WHERE ID = ?";
const char* const kSelectAnswers = "SELECT Kind, Role, Answer FROM ResultAnswer WHERE ID = ?";

// The older shape kept each answer in a column of the search's row; a file of that shape gets
// them as rows, and the columns go.
struct OlderColumn
{
    // Goes into the SQL text by concatenation, since a column name cannot be bound as a parameter;
    // it has to be a plain identifier from this table.
    const char* column;
    RequestKind kind;
    RequestRole role;
};
// ByTime and Usual share a kind, as do ByEventType and Previous; only the role keeps their rows
// apart in ResultAnswer.
const OlderColumn kOlderColumns[] = {
    {"ByTime", RequestKind::CountByTime, RequestRole::Shown},
    {"ByEventType", RequestKind::CountByEventType, RequestRole::Shown},
    {"ByTask", RequestKind::CountByTask, RequestRole::Shown},
    {"Previous", RequestKind::CountByEventType, RequestRole::Previous},
    {"Usual", RequestKind::CountByTime, RequestRole::Usual},
};

// The length is passed explicitly, so the view needs no terminating zero and a zero byte inside
// the text does not cut it short.
void writeString(Writer& w, std::string_view text)
{
    w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// Writes one member into the object that is open at the moment, so the caller must be at a place
// where a key may follow. Empty counts still give the key with an empty array.
template <class Counts> void writeCounts(Writer& w, const Counts& counts)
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

// Builds the envelope shared by the three answer forms and lets `fill` write the inner object's
// members; `fill` must write whole key and value pairs and close what it opens. One event type "A"
// counted 3 times gives {"CountByEventTypeResult":{"eventCount":[{"eventType":"A","count":3}]}}.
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
        // Buckets go out in the vector's order; a result without buckets still gets an empty
        // "results" array.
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
        for (const Trelvon::BAResultTaskRef task : result.vecTaskResult) {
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

// The pointer form of any_cast gives null on a type mismatch instead of throwing, so a record that
// does not fit `kind` falls through to the empty string at the end.
std::string answerTextOf(RequestKind kind, const std::any& record)
{
    switch (kind) {
    case RequestKind::CountByTime:
        if (const auto* r = std::any_cast<Trelvon::BAResultByTime>(&record))
            return answerText(*r);
        break;
    case RequestKind::CountByEventType:
        if (const auto* r = std::any_cast<Trelvon::BAResultByEventType>(&record))
            return answerText(*r);
        break;
    case RequestKind::CountByTask:
        if (const auto* r = std::any_cast<Trelvon::BAResultByTask>(&record))
            return answerText(*r);
        break;
    }
    return std::string();
}

// The period must match in both directions. With nothing picked, a result kept for a picked period
// does not answer, and Is7days has to agree; with a period picked, a result kept under Is7days =
// true also answers a setting of false.
bool CachedResult::answers(const SetupParameters& struParam, const std::string& strPicked) const
{
    // A picked period does not follow the setting's 7 or 31 days.
    return strDeviceID == struParam.ID && strEventTypes == struParam.EventTypes &&
           strPeriod == strPicked && (!strPicked.empty() || bIs7days == struParam.Is7days);
}

// Empties this object's results; the device, settings and fetch time stay. A second call gives a
// fresh SearchResults that carries only the fetch time.
SearchResults CachedResult::takeResults()
{
    SearchResults out = std::move(results);
    // A moved-from object has no state to rely on, so it is replaced by a new one.
    results = SearchResults();
    out.setFetched(dtFetched);
    return out;
}

// Only answered outcomes contribute. Their text is moved and not copied, so the raw answers in
// `results` must not be read after this call.
std::vector<CachedAnswer> cachedAnswersOf(SearchResults& results)
{
    std::vector<CachedAnswer> answers;
    for (RequestOutcome& outcome : results.outcomes())
        if (outcome.answered())
            answers.push_back(
                CachedAnswer{outcome.request.kind, outcome.request.role, std::move(outcome.answer)});
    return answers;
}

CResultCache& CResultCache::Instance()
{
    // A function-local static is made by the first caller, even when several threads arrive at
    // once. It is destroyed at program exit, where the destructor still finishes the queued
    // writes.
    static CResultCache cache(
        Vorlek::LocalToUTF8(Vorlek::CSingleton<Kestova::CUserDataPath>::Instance().componentPath() +
                            "EventDashboardCache"));
    return cache;
}

namespace {
// Declared ahead because the constructor hands it to m_file, while its body needs the helpers
// further down.
StoreFileProblem prepareTable(Quarndb::CSQLite3Conn& conn);
} // namespace

CResultCache::CResultCache(const std::string& strPathUtf8)
    : m_file(strPathUtf8, "result cache", prepareTable)
{
}

CResultCache::~CResultCache()
{
    {
        // The flag is set under the queue's mutex; otherwise the writer could test its condition,
        // miss the change and then sleep through the notification. The lock is released before the
        // join, since the writer needs it to finish.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_bStopping = true;
    }
    m_queueChanged.notify_all();
    // What was given is still written: it is the last result the user saw.
    if (m_writer.joinable())
        m_writer.join();
}

// Takes one write at a time from the front, which keeps the order they were given in. m_queueMutex
// is held except while a write runs, so storeLater can add to the queue during a slow write.
void CResultCache::writerLoop()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    for (;;) {
        // Stopping alone does not end the loop: with writes left in the queue it goes on until the
        // queue is empty.
        m_queueChanged.wait(lock, [this] { return m_bStopping || !m_queue.empty(); });
        if (m_queue.empty())
            return; // stopping, nothing left
        std::function<void()> write = std::move(m_queue.front());
        m_queue.pop_front();
        // Set under the same lock as the pop. Without it, waitForWrites could see an empty queue
        // while the last write is still running.
        m_bWriting = true;
        lock.unlock();
        write();
        lock.lock();
        m_bWriting = false;
        // Wakes the callers of waitForWrites, which sleep on the same condition variable as this
        // thread.
        m_queueChanged.notify_all();
    }
}

void CResultCache::storeLater(const SetupParameters& struParam, const QDateTime& dtFetched,
                              std::vector<CachedAnswer> answers, const std::string& strPeriod)
{
    // A std::function must be copyable and the lambda's captures are const; through the shared
    // pointer a copy of the lambda does not copy the texts, and the vector can still be moved out
    // when the write runs.
    auto owned = std::make_shared<std::vector<CachedAnswer>>(std::move(answers));
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // Settings, time and period are captured by value because the caller has gone on by the
        // time this runs. The bare `this` stays valid since the destructor joins the writer before
        // the members go.
        m_queue.push_back([this, struParam, dtFetched, owned, strPeriod] {
            const bool ok = storeAnswers(struParam, dtFetched, std::move(*owned), strPeriod);
            // Emitted on the writer thread, while m_bWriting is still true. A receiver living in
            // another thread gets it through its event loop with Qt's default connection; a direct
            // connection would run the slot right here.
            emit m_events.written(ok);
        });
        // Checked and started under the queue's mutex, so two callers cannot both start a thread.
        // The thread stays joinable until the destructor, even when idle, so it is started once.
        if (!m_writer.joinable())
            m_writer = std::thread([this] { writerLoop(); });
    }
    m_queueChanged.notify_all();
}

void CResultCache::waitForWrites()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    // The writer would wait for itself forever, as m_bWriting is true until its own write returns.
    // This happens when a slot connected directly to `written` calls load or remove.
    if (m_writer.joinable() && m_writer.get_id() == std::this_thread::get_id())
        return;
    // Waits for the queue to be empty, so a write added by another thread meanwhile is waited for
    // as well.
    m_queueChanged.wait(lock, [this] { return m_queue.empty() && !m_bWriting; });
}

namespace {

// The table name is pasted between quotes, so only fixed names may be passed. A failed query gives
// an empty list.
std::vector<std::string> columnsOf(Quarndb::CSQLite3Conn& conn, const char* table)
{
    std::vector<std::string> names;
    Quarndb::CSQLite3Recordset rows;
    if (conn.Execute(std::string("SELECT name FROM pragma_table_info('") + table + "')", {}, rows))
        for (; !rows.eof; rows.Next())
            names.push_back(rows.GetString(0));
    return names;
}

// An exact comparison: upper and lower case count, although SQLite itself ignores case in column
// names.
bool hasColumn(const std::vector<std::string>& names, const char* name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Moves the answers of a file of the older shape into rows of their own, in one transaction: a
// failure leaves the file as it was.
StoreFileProblem moveOlderColumns(Quarndb::CSQLite3Conn& conn,
                                  const std::vector<std::string>& columns)
{
    std::vector<const OlderColumn*> present;
    for (const OlderColumn& older : kOlderColumns)
        if (hasColumn(columns, older.column))
            present.push_back(&older);
    // The usual case, a file already in the present shape: no transaction is opened.
    if (present.empty())
        return StoreFileProblem();
    // IMMEDIATE takes the write lock at the start, so a file in use by another writer is noticed
    // here and not halfway through the move.
    if (!conn.Execute("BEGIN IMMEDIATE"))
        return failureOf(conn);
    for (const OlderColumn* older : present) {
        const std::string column = older->column;
        // The column is dropped only when its copy succeeded, because of the &&. NULL cells are
        // skipped: they mean there was no such answer, and Answer does not accept NULL.
        const bool moved =
            conn.Execute("INSERT OR REPLACE INTO ResultAnswer (ID, Kind, Role, Answer) SELECT ID, "
                         "?, ?, " +
                             column + " FROM ResultCache WHERE " + column + " IS NOT NULL",
                         {std::string(requestKind(older->kind).cacheName),
                          std::string(roleNameOf(older->role))}) &&
            conn.Execute("ALTER TABLE ResultCache DROP COLUMN " + column);
        if (!moved) {
            // Read before the ROLLBACK, which would replace the connection's last error with its
            // own outcome.
            const StoreFileProblem problem = failureOf(conn);
            conn.Execute("ROLLBACK");
            return problem;
        }
    }
    if (!conn.Execute("COMMIT")) {
        const StoreFileProblem problem = failureOf(conn);
        conn.Execute("ROLLBACK");
        return problem;
    }
    VLOG_INFO("result cache: the answers of %zu columns were moved into rows of their own",
              present.size());
    return StoreFileProblem();
}

// Given to m_file to bring an opened database into shape. CREATE TABLE IF NOT EXISTS leaves an
// existing table untouched whatever its columns are, so each table's columns are read back and
// checked. Additional columns are accepted, which lets a file of the older shape through to the
// move at the end.
StoreFileProblem prepareTable(Quarndb::CSQLite3Conn& conn)
{
    using Kind = StoreFileProblem::Kind;
    // A table of another shape is found before anything is written: the file is kept aside as
    // it was.
    if (!conn.Execute(kCreateSearches))
        return failureOf(conn);
    const std::vector<std::string> searches = columnsOf(conn, "ResultCache");
    for (const char* column : {"ID", "EventTypes", "Is7days", "FetchedAt"})
        if (!hasColumn(searches, column))
            return {Kind::Damaged, std::string("the cache table has no column ") + column};
    if (!conn.Execute(kCreateAnswers))
        return failureOf(conn);
    const std::vector<std::string> answers = columnsOf(conn, "ResultAnswer");
    for (const char* column : {"ID", "Kind", "Role", "Answer"})
        if (!hasColumn(answers, column))
            return {Kind::Damaged, std::string("the answer table has no column ") + column};
    if (!conn.Execute(kCreateWindows))
        return failureOf(conn);
    const std::vector<std::string> windows = columnsOf(conn, "ResultWindow");
    for (const char* column : {"ID", "Kind", "Request", "Answer", "UsedAt"})
        if (!hasColumn(windows, column))
            return {Kind::Damaged, std::string("the window table has no column ") + column};
    // Period is not among the required columns above, since a file without it can be completed
    // here. The DEFAULT '' fills the existing rows.
    if (!hasColumn(searches, "Period")) {
        if (!conn.Execute(kAddPeriod))
            return failureOf(conn);
        VLOG_INFO("result cache: the searches kept got a Period column");
    }
    // Runs last because it inserts into ResultAnswer, which must exist by then. `searches` was
    // read before Period was added, but still lists the older columns correctly.
    return moveOlderColumns(conn, searches);
}

} // namespace

// Takes the mutex every file access takes, so it can block while a write on the writer thread is
// in progress.
bool CResultCache::retry()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_file.retry();
}

StoreFileProblem CResultCache::problem()
{
    // The answer is returned by value, as the writer thread may change the file's state once the
    // lock is released.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_file.problem();
}

std::string CResultCache::movedAsidePath()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_file.movedAsidePath();
}

std::string CResultCache::movedAsideReason()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_file.movedAsideReason();
}

// Writes in the calling thread, not on the writer thread. No period is passed on, so the row
// counts as the setting's own 7 or 31 days.
bool CResultCache::store(const SetupParameters& struParam, const QDateTime& dtFetched,
                         const Trelvon::BAResultByTime& byTime,
                         const Trelvon::BAResultByEventType& byEventType,
                         const Trelvon::BAResultByTask& byTask,
                         const Trelvon::BAResultByEventType* previous,
                         const Trelvon::BAResultByTime* usual)
{
    std::vector<CachedAnswer> answers = {
        {RequestKind::CountByTime, RequestRole::Shown, answerText(byTime)},
        {RequestKind::CountByEventType, RequestRole::Shown, answerText(byEventType)},
        {RequestKind::CountByTask, RequestRole::Shown, answerText(byTask)}};
    // A null comparison adds no row, and storeAnswers deletes the one kept from an earlier search.
    if (previous)
        answers.push_back({RequestKind::CountByEventType, RequestRole::Previous,
                           answerText(*previous)});
    if (usual)
        answers.push_back({RequestKind::CountByTime, RequestRole::Usual, answerText(*usual)});
    return storeAnswers(struParam, dtFetched, std::move(answers));
}

namespace {

// The bytes of the answer in row `rowid` (made with room for them), by pieces.
void writeByPieces(Quarndb::CSQLite3Conn& conn, sqlite3_int64 rowid, const std::string& text)
{
    sqlite3_blob* blob = nullptr;
    int rc = sqlite3_blob_open(conn.handle(), "main", "ResultAnswer", "Answer", rowid, 1, &blob);
    // With a text of 2,621,440 bytes the loop writes 1,048,576 bytes at offset 0, the same at
    // 1,048,576, and the remaining 524,288 at 2,097,152. It stops at the first error. The row must
    // already have the text's full size, as a blob write cannot make it longer.
    for (size_t at = 0; rc == SQLITE_OK && at < text.size(); at += kAnswerPiece) {
        const size_t n = std::min(kAnswerPiece, text.size() - at);
        rc = sqlite3_blob_write(blob, text.data() + at, static_cast<int>(n), static_cast<int>(at));
    }
    // Closed after a failed write too. Its own error counts only when nothing failed before, so
    // the first cause is the one reported.
    const int closed = sqlite3_blob_close(blob); // a null handle is fine
    if (rc == SQLITE_OK)
        rc = closed;
    // The exception makes inOneTransaction roll back, so a row half filled with zeros does not
    // stay in the file.
    if (rc != SQLITE_OK)
        throw Quarndb::CSQlite3Error(rc, std::string("answer not written: ") +
                                             sqlite3_errmsg(conn.handle()));
}

} // namespace

namespace {

// Runs `write` in one transaction of `file`: all of it or nothing. A failure is noted on the file
// and logged with `what` ("not written"); false then.
bool inOneTransaction(CKeptStoreFile& file, const char* what, const std::function<void()>& write)
{
    // Tells the handler whether there is a transaction to roll back: an exception can also come
    // before BEGIN has succeeded.
    bool begun = false;
    try {
        if (!file.conn().Execute("BEGIN IMMEDIATE")) {
            file.noteFailure(file.conn().lastErrorCode());
            VLOG_WARN("result cache %s %s: %s", file.path().c_str(), what,
                      file.conn().lastError().c_str());
            return false;
        }
        begun = true;
        write();
        if (!file.conn().Execute("COMMIT")) {
            // The error code and text are taken before the ROLLBACK below changes them. The
            // rollback is needed because a COMMIT that fails, on a busy file for instance, can
            // leave the transaction open.
            file.noteFailure(file.conn().lastErrorCode());
            VLOG_WARN("result cache %s %s: %s", file.path().c_str(), what,
                      file.conn().lastError().c_str());
            file.conn().Execute("ROLLBACK");
            return false;
        }
        return true;
    } catch (const Quarndb::CSQlite3Error& e) {
        VLOG_WARN("result cache %s %s: %s", file.path().c_str(), what, e.what());
        file.noteFailure(e.code);
        if (begun)
            file.conn().Execute("ROLLBACK");
    }
    return false;
}

} // namespace

// Replaces the search row, clears the device's old answers, then inserts the new ones. m_mutex is
// held throughout, so a load through this object sees either the old search or the new one, not a
// mixture.
bool CResultCache::storeAnswers(const SetupParameters& struParam, const QDateTime& dtFetched,
                                std::vector<CachedAnswer> answers, const std::string& strPeriod)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_file.ready())
        return false;
    return inOneTransaction(m_file, "not written", [&] {
        {
            Quarndb::CSQLite3Statement search(m_file.conn(), kReplaceSearch);
            search.bind(1, struParam.ID);
            search.bind(2, struParam.EventTypes);
            search.bind(3, struParam.Is7days ? 1 : 0);
            // Whole seconds are kept; the milliseconds of dtFetched do not come back from load.
            search.bind(4, static_cast<int64_t>(dtFetched.toSecsSinceEpoch()));
            search.bind(5, strPeriod);
            search.step();
        }
        // The answers of the search before go: a comparison this one lacks must not stay.
        {
            Quarndb::CSQLite3Statement gone(m_file.conn(), kDeleteAnswers);
            gone.bind(1, struParam.ID);
            gone.step();
        }
        for (CachedAnswer& answer : answers) {
            // An answer of exactly 1,048,576 bytes goes by pieces, one of 1,048,575 is bound
            // whole.
            const bool byPieces = answer.text.size() >= kAnswerPiece;
            Quarndb::CSQLite3Statement row(m_file.conn(),
                                           byPieces ? kInsertAnswerRoom : kInsertAnswer);
            row.bind(1, struParam.ID);
            row.bind(2, std::string(requestKind(answer.kind).cacheName));
            row.bind(3, std::string(roleNameOf(answer.role)));
            if (!byPieces) {
                // sqlite copies the text; ours goes with its parameter.
                row.bind(4, Quarndb::CSQLite3Param(std::move(answer.text)));
                row.step();
                continue;
            }
            // In this statement the fourth parameter is the size for zeroblob, not the text.
            row.bind(4, static_cast<int64_t>(answer.text.size()));
            row.step();
            // The row ID belongs to the latest insert on this connection, so no other insert may
            // come between the step and this call.
            writeByPieces(m_file.conn(), sqlite3_last_insert_rowid(m_file.conn().handle()),
                          answer.text);
            std::string().swap(answer.text); // done with: freed before the next one is written
        }
    });
}

// The wait comes before m_mutex is taken, here as in load and keptWindow: a queued write needs
// that mutex, and waiting with it held would block both threads for good.
bool CResultCache::remove(const std::string& strDeviceID)
{
    waitForWrites(); // a result written after this would bring the device's figures back
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_file.ready())
        return false;
    try {
        return m_file.conn().Execute(kDeleteAnswers, {strDeviceID}) &&
               m_file.conn().Execute(kDeleteWindows, {strDeviceID}) &&
               m_file.conn().Execute(kDeleteSearch, {strDeviceID});
    } catch (const Quarndb::CSQlite3Error& e) {
        VLOG_WARN("result cache %s: the result of %s not removed: %s", m_file.path().c_str(),
                  strDeviceID.c_str(), e.what());
    }
    return false;
}

std::optional<CachedResult> CResultCache::load(const std::string& strDeviceID)
{
    waitForWrites();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_file.ready())
        return std::nullopt;
    try {
        Quarndb::CSQLite3Recordset rows;
        if (!m_file.conn().Execute(kSelectSearch, {strDeviceID}, rows)) {
            m_file.noteFailure(m_file.conn().lastErrorCode());
            return std::nullopt;
        }
        // No search row means nothing is cached for this device, and its answers are not looked
        // up.
        if (rows.eof)
            return std::nullopt;
        CachedResult result;
        result.strDeviceID = rows.GetString(0);
        result.strEventTypes = rows.GetString(1);
        result.bIs7days = rows.GetInt64(2) != 0;
        result.dtFetched = QDateTime::fromSecsSinceEpoch(rows.GetInt64(3));
        result.strPeriod = rows.GetString(4);
        Quarndb::CSQLite3Recordset answers;
        if (!m_file.conn().Execute(kSelectAnswers, {strDeviceID}, answers)) {
            m_file.noteFailure(m_file.conn().lastErrorCode());
            return std::nullopt;
        }
        for (; !answers.eof; answers.Next()) {
            const std::string kind = answers.GetString(0);
            // Null when no kind has that name, which the test below relies on.
            const RequestKindEntry* entry = requestKindNamed(kind);
            RequestRole role = RequestRole::Shown;
            // A kind or role this build does not know (a newer one wrote it) is left out.
            if (!entry || !roleNamed(answers.GetString(1), role))
                continue;
            std::any record;
            // A kept answer that no longer reads would be shown as a period without events.
            if (!entry->read(answers.GetString(2), record)) {
                VLOG_WARN("result cache %s: the kept %s answer of %s cannot be read; nothing "
                          "cached is shown",
                          m_file.path().c_str(), kind.c_str(), strDeviceID.c_str());
                // One unreadable answer drops the whole result, including the answers already
                // read.
                return std::nullopt;
            }
            result.results.setAnswered(entry->kind, role, std::move(record));
        }
        return result;
    } catch (const Quarndb::CSQlite3Error& e) {
        VLOG_WARN("result cache %s unreadable: %s", m_file.path().c_str(), e.what());
    }
    return std::nullopt;
}

// Reading does not renew the window's UsedAt. The caller does that through keepWindows, with an
// entry whose answer is empty.
std::optional<std::string> CResultCache::keptWindow(const std::string& strDeviceID,
                                                    RequestKind kind,
                                                    const std::string& strRequest)
{
    waitForWrites(); // a window kept by a write given before is found
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_file.ready())
        return std::nullopt;
    try {
        Quarndb::CSQLite3Recordset rows;
        if (!m_file.conn().Execute(
                kSelectWindow,
                {strDeviceID, std::string(requestKind(kind).cacheName), strRequest}, rows)) {
            m_file.noteFailure(m_file.conn().lastErrorCode());
            return std::nullopt;
        }
        if (!rows.eof)
            return rows.GetString(0);
    } catch (const Quarndb::CSQlite3Error& e) {
        VLOG_WARN("result cache %s unreadable: %s", m_file.path().c_str(), e.what());
        m_file.noteFailure(e.code);
    }
    return std::nullopt;
}

bool CResultCache::keepWindows(const std::string& strDeviceID, std::vector<KeptWindow> windows,
                               const QDateTime& dtUsed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_file.ready())
        return false;
    // One time serves the whole call: the inserted rows, the touched rows and the age limit at the
    // end are all measured from dtUsed, not from the clock.
    const int64_t used = dtUsed.toSecsSinceEpoch();
    return inOneTransaction(m_file, "windows not kept", [&] {
        for (KeptWindow& window : windows) {
            const std::string kind = requestKind(window.kind).cacheName;
            // An empty answer marks a window that was read from the cache; inserting it would
            // overwrite the kept answer with nothing.
            if (window.answer.empty()) {
                Quarndb::CSQLite3Statement touch(m_file.conn(), kTouchWindow);
                touch.bind(1, used);
                touch.bind(2, strDeviceID);
                touch.bind(3, kind);
                touch.bind(4, window.request);
                touch.step();
                continue;
            }
            Quarndb::CSQLite3Statement row(m_file.conn(), kInsertWindow);
            row.bind(1, strDeviceID);
            row.bind(2, kind);
            row.bind(3, window.request);
            row.bind(4, Quarndb::CSQLite3Param(std::move(window.answer)));
            row.bind(5, used);
            row.step();
        }
        {
            // Comes after the loop, so windows just touched already carry the new time and survive
            // even if they were about to expire. Other devices' windows are not affected.
            Quarndb::CSQLite3Statement gone(m_file.conn(), kDropUnusedWindows);
            gone.bind(1, strDeviceID);
            // Seven days are 604,800 seconds: with `used` at 1,000,000 the bound is 395,200, so a
            // window used at 395,199 goes and one used at 395,200 stays.
            gone.bind(2, used - int64_t(kWindowKeptDays) * 24 * 3600);
            gone.step();
        }
    });
}

} // namespace EventDashboard
