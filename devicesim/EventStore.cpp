// Event store over SQLite: schema, batch insert, and the aggregates counted in one pass over an
// index.
#include "EventStore.h"

#include "TimeText.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace devicesim {

namespace {

void setError(std::string* error, sqlite3* db, const char* what)
{
    if (error)
        *error = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database");
}

// Finalises its statement on every path.
struct Statement
{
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
    // m_mutex already serialises every use of the connection; SQLite's own per-call mutex would
    // only add a lock and an unlock to each column read of the aggregates.
    if (sqlite3_open_v2(path.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        setError(error, m_db, "cannot open the event database");
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    sqlite3_busy_timeout(m_db, 5000);
    // The indexes cover the aggregates: by time and type, and by time and task.
    return exec(
        "CREATE TABLE IF NOT EXISTS events(time INTEGER NOT NULL, task_id TEXT NOT NULL,"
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
    if (sqlite3_prepare_v2(
            m_db, "INSERT INTO events(time, task_id, task_name, event_type) VALUES(?1, ?2, ?3, ?4)",
            -1, &st.stmt, nullptr) != SQLITE_OK) {
        setError(error, m_db, "cannot prepare the insert");
        exec("ROLLBACK", nullptr);
        return false;
    }
    for (const Event& e : events) {
        sqlite3_bind_int64(st.stmt, 1, e.time);
        sqlite3_bind_text(st.stmt, 2, e.taskId.data(), static_cast<int>(e.taskId.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(st.stmt, 3, e.taskName.data(), static_cast<int>(e.taskName.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(st.stmt, 4, e.eventType.data(), static_cast<int>(e.eventType.size()),
                          SQLITE_TRANSIENT);
        if (sqlite3_step(st.stmt) != SQLITE_DONE) {
            setError(error, m_db, "cannot insert an event");
            exec("ROLLBACK", nullptr);
            return false;
        }
        sqlite3_reset(st.stmt);
    }
    return exec("COMMIT", error);
}

namespace {

// Gives each distinct text a small number, in order of first sight. Called once per row of a
// period, so it is an open-addressing table over a cheap hash of the text's ends and length, not a
// std::unordered_map (whose byte hash and node walk cost more than SQLite's step).
class TextIds
{
public:
    TextIds() : m_slots(64, kEmpty) {}

    uint32_t id(const unsigned char* text, int bytes)
    {
        const char* p = text ? reinterpret_cast<const char*>(text) : "";
        const size_t n = text && bytes > 0 ? static_cast<size_t>(bytes) : 0;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hashOf(p, n) & mask;; i = (i + 1) & mask) {
            const uint32_t slot = m_slots[i];
            if (slot == kEmpty)
                return insert(i, p, n);
            const std::string& known = m_texts[slot];
            if (known.size() == n && std::memcmp(known.data(), p, n) == 0)
                return slot;
        }
    }
    const std::string& text(uint32_t id) const { return m_texts[id]; }

private:
    static constexpr uint32_t kEmpty = 0xffffffffu;

    static size_t hashOf(const char* p, size_t n)
    {
        uint64_t head = 0, tail = 0;
        std::memcpy(&head, p, n < 8 ? n : 8);
        if (n > 8)
            std::memcpy(&tail, p + n - (n < 16 ? n - 8 : 8), n < 16 ? n - 8 : 8);
        uint64_t h = (head ^ (tail * 0x9E3779B97F4A7C15ULL) ^ n) * 0xBF58476D1CE4E5B9ULL;
        return static_cast<size_t>(h ^ (h >> 29));
    }

    uint32_t insert(size_t slot, const char* p, size_t n)
    {
        const auto next = static_cast<uint32_t>(m_texts.size());
        m_texts.emplace_back(p, n);
        m_slots[slot] = next;
        if (2 * m_texts.size() > m_slots.size()) { // keep probes short: at most half full
            std::vector<uint32_t> bigger(2 * m_slots.size(), kEmpty);
            const size_t mask = bigger.size() - 1;
            for (uint32_t id = 0; id < m_texts.size(); ++id) {
                size_t i = hashOf(m_texts[id].data(), m_texts[id].size()) & mask;
                while (bigger[i] != kEmpty)
                    i = (i + 1) & mask;
                bigger[i] = id;
            }
            m_slots.swap(bigger);
        }
        return next;
    }

    std::vector<std::string> m_texts;
    std::vector<uint32_t> m_slots; // text id or kEmpty
};

void addOne(std::vector<int64_t>& counts, uint32_t id)
{
    if (id >= counts.size())
        counts.resize(id + 1, 0);
    ++counts[id];
}

// The device's order: by count descending, then by type (bytewise, as SQLite's BINARY collation).
TypeCounts sortedCounts(const std::vector<int64_t>& counts, const TextIds& types)
{
    TypeCounts out;
    for (uint32_t id = 0; id < counts.size(); ++id)
        if (counts[id] > 0)
            out.emplace_back(types.text(id), counts[id]);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    return out;
}

// Ends the read transaction that keeps a multi-statement answer on one snapshot of the file.
struct ReadTransaction
{
    sqlite3* db = nullptr;
    ~ReadTransaction()
    {
        if (db)
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
};

} // namespace

// The aggregates stream the period's rows over a covering index in time order and count in memory:
// SQLite's GROUP BY would sort every row of the period first, and one query per day (or a window
// over the period) multiplied that cost.
bool EventStore::streamPeriod(const char* sql, int64_t start, int64_t end,
                              const std::function<void(sqlite3_stmt*)>& row, std::string* error)
{
    Statement st;
    if (sqlite3_prepare_v2(m_db, sql, -1, &st.stmt, nullptr) != SQLITE_OK) {
        setError(error, m_db, "cannot prepare the count");
        return false;
    }
    sqlite3_bind_int64(st.stmt, 1, start);
    sqlite3_bind_int64(st.stmt, 2, end);
    int rc;
    while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW)
        row(st.stmt);
    if (rc != SQLITE_DONE) {
        setError(error, m_db, "count failed");
        return false;
    }
    return true;
}

bool EventStore::countByTime(int64_t start, int64_t end, std::vector<DayBucket>& out,
                             std::string* error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    out.clear();
    // One bucket per local day, the days without events included; the first and last bucket are cut
    // to the period. The day starts come from the zone rules (a day may have 23 or 25 hours).
    struct Range
    {
        int64_t lo, hi;
    };
    std::vector<Range> ranges;
    const CivilDate last = localDateOf(end);
    for (CivilDate day = localDateOf(start); !(last < day); day = addDays(day, 1)) {
        DayBucket bucket;
        bucket.dayStart = localDayStart(day);
        const int64_t next = localDayStart(addDays(day, 1));
        bucket.label = formatLocalTimeText(bucket.dayStart);
        ranges.push_back(
            {bucket.dayStart > start ? bucket.dayStart : start, next - 1 < end ? next - 1 : end});
        out.push_back(std::move(bucket));
    }

    TextIds types;
    std::vector<std::vector<int64_t>> counts(ranges.size());
    size_t current = 0;
    // Rows come in time order and the ranges follow each other, so each row moves the cursor
    // forward at most to its own day.
    const bool ok = streamPeriod(
        "SELECT time, event_type FROM events INDEXED BY idx_events_time_type"
        " WHERE time >= ?1 AND time <= ?2 ORDER BY time",
        start, end,
        [&](sqlite3_stmt* st) {
            const int64_t t = sqlite3_column_int64(st, 0);
            while (current < ranges.size() && t > ranges[current].hi)
                ++current;
            if (current < ranges.size() && t >= ranges[current].lo)
                addOne(counts[current],
                       types.id(sqlite3_column_text(st, 1), sqlite3_column_bytes(st, 1)));
        },
        error);
    if (!ok) {
        out.clear();
        return false;
    }
    for (size_t i = 0; i < out.size(); ++i)
        out[i].counts = sortedCounts(counts[i], types);
    return true;
}

bool EventStore::countByEventType(int64_t start, int64_t end, TypeCounts& out, std::string* error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    out.clear();
    TextIds types;
    std::vector<int64_t> counts;
    const bool ok = streamPeriod(
        "SELECT event_type FROM events INDEXED BY idx_events_time_type WHERE time >= ?1 AND time <= ?2",
        start, end,
        [&](sqlite3_stmt* st) {
            addOne(counts, types.id(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0)));
        },
        error);
    if (!ok)
        return false;
    out = sortedCounts(counts, types);
    return true;
}

bool EventStore::countByTask(int64_t start, int64_t end, std::vector<TaskCounts>& out,
                             std::string* error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    out.clear();
    // The pass over the period and the name lookups after it read the same state of the file.
    if (!exec("BEGIN", error))
        return false;
    ReadTransaction txn{m_db};

    struct Task
    {
        int64_t latestTime = 0;
        int64_t latestRowid = 0;
        std::vector<int64_t> counts; // by type id
        std::string name;
    };
    TextIds ids, types;
    std::vector<Task> tasks;
    const bool ok = streamPeriod(
        "SELECT time, rowid, task_id, event_type FROM events INDEXED BY idx_events_time_task"
        " WHERE time >= ?1 AND time <= ?2",
        start, end,
        [&](sqlite3_stmt* st) {
            const uint32_t task = ids.id(sqlite3_column_text(st, 2), sqlite3_column_bytes(st, 2));
            const int64_t t = sqlite3_column_int64(st, 0), rowid = sqlite3_column_int64(st, 1);
            if (task == tasks.size())
                tasks.push_back({t, rowid, {}, {}});
            Task& k = tasks[task];
            // A task's name is the one of its latest event in the period (a camera may have been
            // renamed); of events at the same second, the one stored last.
            if (t > k.latestTime || (t == k.latestTime && rowid > k.latestRowid)) {
                k.latestTime = t;
                k.latestRowid = rowid;
            }
            addOne(k.counts, types.id(sqlite3_column_text(st, 3), sqlite3_column_bytes(st, 3)));
        },
        error);
    if (!ok)
        return false;

    // One lookup by rowid per task, in rowid order so that neighbouring rows share their pages.
    std::vector<uint32_t> order(tasks.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return tasks[a].latestRowid < tasks[b].latestRowid; });
    {
        Statement name;
        if (sqlite3_prepare_v2(m_db, "SELECT task_name FROM events WHERE rowid = ?1", -1,
                               &name.stmt, nullptr) != SQLITE_OK) {
            setError(error, m_db, "cannot prepare the task name");
            return false;
        }
        for (uint32_t i : order) {
            sqlite3_bind_int64(name.stmt, 1, tasks[i].latestRowid);
            if (sqlite3_step(name.stmt) != SQLITE_ROW) {
                setError(error, m_db, "task name failed");
                return false;
            }
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(name.stmt, 0));
            tasks[i].name.assign(p ? p : "",
                                 static_cast<size_t>(sqlite3_column_bytes(name.stmt, 0)));
            sqlite3_reset(name.stmt);
        }
    }

    // By name, then by ID (bytewise, as SQLite's BINARY collation).
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const int c = tasks[a].name.compare(tasks[b].name);
        return c != 0 ? c < 0 : ids.text(a) < ids.text(b);
    });
    out.reserve(order.size());
    for (uint32_t i : order)
        out.push_back(
            {ids.text(i), std::move(tasks[i].name), sortedCounts(tasks[i].counts, types)});
    return true;
}

} // namespace devicesim
