// Event store over SQLite: schema, batch insert, and the aggregates computed in SQL.
#include "EventStore.h"

#include "TimeText.h"

#include <sqlite3.h>

namespace devicesim {

namespace {

void setError(std::string* error, sqlite3* db, const char* what)
{
    if (error)
        *error = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database");
}

// Finalises its statement on every path.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

} // namespace

EventStore::~EventStore()
{
    if (m_db)
        sqlite3_close(m_db);
}

bool EventStore::exec(const char* sql, std::string* error)
{
    char* msg = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        if (error)
            *error = msg ? msg : "sqlite error";
        sqlite3_free(msg);
        return false;
    }
    return true;
}

bool EventStore::open(const std::string& path, std::string* error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        setError(error, m_db, "cannot open the event database");
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    sqlite3_busy_timeout(m_db, 5000);
    // The indexes cover the aggregates: by time and type, and by time and task.
    return exec("CREATE TABLE IF NOT EXISTS events(time INTEGER NOT NULL, task_id TEXT NOT NULL,"
                " task_name TEXT NOT NULL, event_type TEXT NOT NULL);"
                "CREATE INDEX IF NOT EXISTS idx_events_time_type ON events(time, event_type);"
                "CREATE INDEX IF NOT EXISTS idx_events_time_task ON events(time, task_id, event_type);",
                error);
}

int64_t EventStore::eventCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement st;
    if (sqlite3_prepare_v2(m_db, "SELECT COUNT(*) FROM events", -1, &st.stmt, nullptr) != SQLITE_OK)
        return -1;
    return sqlite3_step(st.stmt) == SQLITE_ROW ? sqlite3_column_int64(st.stmt, 0) : -1;
}

bool EventStore::clear(std::string* error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return exec("DELETE FROM events", error);
}

bool EventStore::insert(const std::vector<Event>& events, std::string* error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!exec("BEGIN", error))
        return false;
    Statement st;
    if (sqlite3_prepare_v2(m_db, "INSERT INTO events(time, task_id, task_name, event_type) VALUES(?1, ?2, ?3, ?4)",
                           -1, &st.stmt, nullptr) != SQLITE_OK) {
        setError(error, m_db, "cannot prepare the insert");
        exec("ROLLBACK", nullptr);
        return false;
    }
    for (const Event& e : events) {
        sqlite3_bind_int64(st.stmt, 1, e.time);
        sqlite3_bind_text(st.stmt, 2, e.taskId.data(), static_cast<int>(e.taskId.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st.stmt, 3, e.taskName.data(), static_cast<int>(e.taskName.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st.stmt, 4, e.eventType.data(), static_cast<int>(e.eventType.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st.stmt) != SQLITE_DONE) {
            setError(error, m_db, "cannot insert an event");
            exec("ROLLBACK", nullptr);
            return false;
        }
        sqlite3_reset(st.stmt);
    }
    return exec("COMMIT", error);
}

bool EventStore::countTypes(int64_t start, int64_t end, TypeCounts& out, std::string* error)
{
    Statement st;
    if (sqlite3_prepare_v2(m_db,
                           "SELECT event_type, COUNT(*) AS n FROM events WHERE time >= ?1 AND time <= ?2"
                           " GROUP BY event_type ORDER BY n DESC, event_type",
                           -1, &st.stmt, nullptr) != SQLITE_OK) {
        setError(error, m_db, "cannot prepare the count");
        return false;
    }
    sqlite3_bind_int64(st.stmt, 1, start);
    sqlite3_bind_int64(st.stmt, 2, end);
    int rc;
    while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 0));
        out.emplace_back(type ? type : "", sqlite3_column_int64(st.stmt, 1));
    }
    if (rc != SQLITE_DONE) {
        setError(error, m_db, "count failed");
        return false;
    }
    return true;
}

bool EventStore::countByTime(int64_t start, int64_t end, std::vector<DayBucket>& out, std::string* error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    out.clear();
    const CivilDate last = localDateOf(end);
    // One bucket per local day, the days without events included; the first and last bucket are cut
    // to the period.
    for (CivilDate day = localDateOf(start); !(last < day); day = addDays(day, 1)) {
        DayBucket bucket;
        bucket.dayStart = localDayStart(day);
        const int64_t next = localDayStart(addDays(day, 1));
        bucket.label = formatLocalTimeText(bucket.dayStart);
        const int64_t lo = bucket.dayStart > start ? bucket.dayStart : start;
        const int64_t hi = next - 1 < end ? next - 1 : end;
        if (lo <= hi && !countTypes(lo, hi, bucket.counts, error))
            return false;
        out.push_back(std::move(bucket));
    }
    return true;
}

bool EventStore::countByEventType(int64_t start, int64_t end, TypeCounts& out, std::string* error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    out.clear();
    return countTypes(start, end, out, error);
}

bool EventStore::countByTask(int64_t start, int64_t end, std::vector<TaskCounts>& out, std::string* error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    out.clear();
    Statement st;
    // A task's name is the one of its latest event in the period (a camera may have been renamed).
    if (sqlite3_prepare_v2(m_db,
                           "WITH p AS (SELECT rowid AS rid, time, task_id, task_name, event_type FROM events"
                           "   WHERE time >= ?1 AND time <= ?2),"
                           " names AS (SELECT task_id, task_name FROM (SELECT task_id, task_name,"
                           "   ROW_NUMBER() OVER (PARTITION BY task_id ORDER BY time DESC, rid DESC) AS r FROM p)"
                           "   WHERE r = 1)"
                           " SELECT p.task_id, names.task_name, p.event_type, COUNT(*) AS n FROM p"
                           " JOIN names ON names.task_id = p.task_id"
                           " GROUP BY p.task_id, p.event_type ORDER BY names.task_name, p.task_id, n DESC, p.event_type",
                           -1, &st.stmt, nullptr) != SQLITE_OK) {
        setError(error, m_db, "cannot prepare the task count");
        return false;
    }
    sqlite3_bind_int64(st.stmt, 1, start);
    sqlite3_bind_int64(st.stmt, 2, end);
    int rc;
    while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
        auto text = [&](int col) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, col));
            return std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st.stmt, col)));
        };
        std::string id = text(0);
        if (out.empty() || out.back().taskId != id)
            out.push_back({id, text(1), {}});
        out.back().counts.emplace_back(text(2), sqlite3_column_int64(st.stmt, 3));
    }
    if (rc != SQLITE_DONE) {
        setError(error, m_db, "task count failed");
        return false;
    }
    return true;
}

} // namespace devicesim
