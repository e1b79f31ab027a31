// Event store over SQLite: the events, the count tables per local day kept with them in the same
// transactions, and the three aggregates answered from those tables.
#include "EventStore.h"

#include "TimeText.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <initializer_list>
#include <limits>
#include <map>
#include <unordered_map>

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
    bool prepare(sqlite3* db, const char* sql, std::string* error)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK)
            return true;
        setError(error, db, "cannot prepare a statement");
        return false;
    }
};

std::string columnText(sqlite3_stmt* st, int column)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, column)));
}

// Runs `sql` with the values bound to ?1, ?2, ... and hands every row to `row`. The parts of a
// period that the count tables do not cover stream their events over a covering index and count in
// memory: SQLite's GROUP BY would sort every row first.
bool streamRows(sqlite3* db, const char* sql, std::initializer_list<int64_t> values,
                const std::function<void(sqlite3_stmt*)>& row, std::string* error)
{
    Statement st;
    if (!st.prepare(db, sql, error))
        return false;
    int column = 0;
    for (const int64_t v : values)
        sqlite3_bind_int64(st.stmt, ++column, v);
    int rc;
    while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW)
        row(st.stmt);
    if (rc != SQLITE_DONE) {
        setError(error, db, "count failed");
        return false;
    }
    return true;
}

// clang-format off
// The count tables hold, per local day (keyed by the day's first instant) and per hour (keyed by
// its first instant, hours of UTC, so that they hold in every zone), the events per type, and per
// task the events per type with the task's name of its latest event in that day or hour. A task's
// counts are one value of (type id, count) pairs, each number an unsigned LEB128 varint: one row per
// task and day keeps a month of a thousand tasks at tens of thousands of rows to read, not a
// million. summary_days keeps where each of those days ends, so that counts made in another time
// zone are noticed and made again. stale = 1 says the count tables do not follow the events: a
// store of an older simulator, or rows that another program wrote (the triggers see every writer);
// they are made again before the next answer, as are counts of another format (user_version).
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS events(time INTEGER NOT NULL, task_id TEXT NOT NULL,"
    " task_name TEXT NOT NULL, event_type TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS summary_types(id INTEGER PRIMARY KEY,"
    " event_type TEXT NOT NULL UNIQUE);"
    "CREATE TABLE IF NOT EXISTS summary_tasks(id INTEGER PRIMARY KEY, task_id TEXT NOT NULL UNIQUE);"
    "CREATE TABLE IF NOT EXISTS summary_days(day INTEGER PRIMARY KEY, next INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS day_type_counts(day INTEGER NOT NULL, type INTEGER NOT NULL,"
    " count INTEGER NOT NULL, PRIMARY KEY(day, type)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS day_task_counts(day INTEGER NOT NULL, task INTEGER NOT NULL,"
    " time INTEGER NOT NULL, task_name TEXT NOT NULL, counts BLOB NOT NULL,"
    " PRIMARY KEY(day, task)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS hour_type_counts(hour INTEGER NOT NULL, type INTEGER NOT NULL,"
    " count INTEGER NOT NULL, PRIMARY KEY(hour, type)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS hour_task_counts(hour INTEGER NOT NULL, task INTEGER NOT NULL,"
    " time INTEGER NOT NULL, task_name TEXT NOT NULL, counts BLOB NOT NULL,"
    " PRIMARY KEY(hour, task)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS summary_state(only INTEGER PRIMARY KEY CHECK(only = 1),"
    " stale INTEGER NOT NULL);"
    "INSERT OR IGNORE INTO summary_state VALUES(1, 1);"
    "CREATE TRIGGER IF NOT EXISTS events_inserted AFTER INSERT ON events"
    " WHEN (SELECT stale FROM summary_state) = 0 BEGIN UPDATE summary_state SET stale = 1; END;"
    "CREATE TRIGGER IF NOT EXISTS events_deleted AFTER DELETE ON events"
    " WHEN (SELECT stale FROM summary_state) = 0 BEGIN UPDATE summary_state SET stale = 1; END;"
    "CREATE TRIGGER IF NOT EXISTS events_updated AFTER UPDATE ON events"
    " WHEN (SELECT stale FROM summary_state) = 0 BEGIN UPDATE summary_state SET stale = 1; END;";

// Made by prepare(): a store of another program may have none (each is made whole or not at all).
// idx_events_time_type, which older stores also have, is no longer made: this index covers what it
// did, and one index sort is half the time of preparing a big store.
const char* const kIndexes =
    "CREATE INDEX IF NOT EXISTS idx_events_time_task ON events(time, task_id, event_type);";

constexpr int kCountsFormat = 2;

const char* const kClearSummaries =
    "DELETE FROM day_type_counts; DELETE FROM day_task_counts; DELETE FROM hour_type_counts;"
    " DELETE FROM hour_task_counts; DELETE FROM summary_days; DELETE FROM summary_tasks;"
    " DELETE FROM summary_types;";
// clang-format on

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
    size_t size() const { return m_texts.size(); }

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

void addCount(std::vector<int64_t>& counts, uint32_t id, int64_t n)
{
    if (id >= counts.size())
        counts.resize(id + 1, 0);
    counts[id] += n;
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

// One local day: [start, next). Empty for a date that the zone skips.
struct LocalDay
{
    int64_t start = 0;
    int64_t next = 0;
};

// The local days from `first` to `last`, both included, with the zone rules in force.
std::vector<LocalDay> localDays(const CivilDate& first, const CivilDate& last)
{
    std::vector<LocalDay> days;
    int64_t start = localDayStart(first);
    for (CivilDate day = first; !(last < day); day = addDays(day, 1)) {
        const int64_t next = localDayStart(addDays(day, 1));
        days.push_back({start, next});
        start = next;
    }
    return days;
}

bool isWhole(const LocalDay& day, int64_t start, int64_t end)
{
    return day.start < day.next && day.start >= start && day.next - 1 <= end;
}

constexpr int64_t kHour = 3600;

int64_t hourOf(int64_t t)
{
    return (t >= 0 ? t : t - (kHour - 1)) / kHour * kHour;
}

using Range = std::pair<int64_t, int64_t>; // closed

// How a period [start, end] is answered: its whole local days from the counts per day, the whole
// hours of the days its ends cut from the counts per hour, the rest (less than an hour at each cut)
// from the events.
struct PeriodPlan
{
    Range days{0, -1};         // first instants of the first and the last whole day
    std::vector<Range> hours;  // first instants of the first and the last whole hour
    std::vector<Range> events; // instants
};

void planCut(PeriodPlan& plan, int64_t lo, int64_t hi)
{
    const int64_t first = hourOf(lo + kHour - 1); // the first whole hour's start
    const int64_t after = hourOf(hi + 1);         // the end of the last whole hour
    if (first + kHour > after) {
        plan.events.push_back({lo, hi});
        return;
    }
    if (lo < first)
        plan.events.push_back({lo, first - 1});
    plan.hours.push_back({first, after - kHour});
    if (after <= hi)
        plan.events.push_back({after, hi});
}

// The local hours that hold [start, end], each [start, next): 24 a day, 23 or 25 on the days that
// daylight saving changes the clocks.
std::vector<LocalDay> localHours(int64_t start, int64_t end)
{
    std::vector<LocalDay> hours;
    for (int64_t s = localHourStart(start); s <= end;) {
        int64_t next = localHourStart(s + kHour);
        if (next <= s) // a zone that moves its clocks by less than an hour
            next = s + kHour;
        hours.push_back({s, next});
        s = next;
    }
    return hours;
}

// Ranges next to each other made one, so that a month of hours is a few statements, not hundreds.
void mergeRanges(std::vector<Range>& ranges, int64_t step)
{
    std::vector<Range> merged;
    for (const Range& r : ranges) {
        if (!merged.empty() && merged.back().second + step == r.first)
            merged.back().second = r.second;
        else
            merged.push_back(r);
    }
    ranges.swap(merged);
}

// Each local hour cut to the period, from the counts per hour (of UTC) that it holds whole and
// the events of the rest (a local hour in a zone of half-hour offsets holds no whole one).
PeriodPlan planHours(const std::vector<LocalDay>& hours, int64_t start, int64_t end)
{
    PeriodPlan plan;
    for (const LocalDay& hour : hours) {
        const int64_t lo = std::max(hour.start, start), hi = std::min(hour.next - 1, end);
        if (lo <= hi)
            planCut(plan, lo, hi);
    }
    mergeRanges(plan.hours, kHour);
    mergeRanges(plan.events, 1);
    return plan;
}

// Each part lies inside one local day (a cut of two days is two cuts: in a zone of half-hour
// offsets an hour of UTC may hold a local midnight).
PeriodPlan planPeriod(const std::vector<LocalDay>& days, int64_t start, int64_t end)
{
    PeriodPlan plan;
    for (const LocalDay& day : days) {
        if (isWhole(day, start, end)) {
            if (plan.days.first > plan.days.second)
                plan.days.first = day.start;
            plan.days.second = day.start;
            continue;
        }
        const int64_t lo = std::max(day.start, start), hi = std::min(day.next - 1, end);
        if (lo <= hi)
            planCut(plan, lo, hi);
    }
    return plan;
}

// Ends the transaction that keeps a multi-statement answer on one state of the file.
struct ReadTransaction
{
    sqlite3* db = nullptr;
    ~ReadTransaction()
    {
        if (db)
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
};

// A task's counts of one day as stored: (type id, count) pairs of varints.
void appendVarint(std::string& out, uint64_t v)
{
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

bool readVarint(const unsigned char*& p, const unsigned char* end, uint64_t& v)
{
    v = 0;
    for (int shift = 0; p < end && shift < 64; shift += 7) {
        const unsigned char byte = *p++;
        v |= static_cast<uint64_t>(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

// Hands each (type id, count) pair of a stored value to `pair`; false when the value is cut off.
template <typename Pair> bool readCounts(const void* blob, int bytes, Pair pair)
{
    const auto* p = static_cast<const unsigned char*>(blob);
    const unsigned char* end = p + (bytes > 0 ? bytes : 0);
    while (p < end) {
        uint64_t type = 0, n = 0;
        if (!readVarint(p, end, type) || !readVarint(p, end, n) || n > INT64_MAX)
            return false;
        pair(static_cast<int64_t>(type), static_cast<int64_t>(n));
    }
    return true;
}

// The counts of a batch of events per local day and per hour, by type and by task and type, and
// each task's latest event per day and hour, added to the count tables at once.
class SummaryBatch
{
public:
    // Of events at the same second, the one with the larger rowid was stored last and names the
    // task. Without a name, write() reads it by rowid.
    void add(int64_t time, int64_t rowid, const char* taskId, size_t taskBytes, const char* type,
             size_t typeBytes, const std::string* name)
    {
        if (!(time >= m_days.start && time < m_days.next)) {
            const CivilDate date = localDateOf(time);
            m_days.enter(localDayStart(date), localDayStart(addDays(date, 1)));
        }
        if (!(time >= m_hours.start && time < m_hours.next)) {
            const int64_t hour = hourOf(time);
            m_hours.enter(hour, hour + kHour);
        }
        const uint32_t task =
            m_tasks.id(reinterpret_cast<const unsigned char*>(taskId), static_cast<int>(taskBytes));
        const uint32_t kind =
            m_types.id(reinterpret_cast<const unsigned char*>(type), static_cast<int>(typeBytes));
        for (Level* level : {&m_days, &m_hours}) {
            TaskSlot& k = level->current->tasks[task];
            addCount(k.counts, kind, 1);
            if (k.rowid == 0 || time > k.time || (time == k.time && rowid > k.rowid)) {
                k.time = time;
                k.rowid = rowid;
                k.named = name != nullptr;
                if (name)
                    k.name = *name;
            }
        }
    }

    bool empty() const { return m_days.slots.empty(); }

    // Adds the batch to the count tables and forgets it (the texts' table ids are kept).
    bool write(sqlite3* db, std::string* error)
    {
        Statement addDay;
        if (!addDay.prepare(db, "INSERT OR IGNORE INTO summary_days(day, next) VALUES(?1, ?2)",
                            error) ||
            !tableIds(db, "summary_tasks", "task_id", m_tasks, m_taskIds, error) ||
            !tableIds(db, "summary_types", "event_type", m_types, m_typeIds, error))
            return false;
        for (const auto& [start, slot] : m_days.slots) {
            sqlite3_bind_int64(addDay.stmt, 1, start);
            sqlite3_bind_int64(addDay.stmt, 2, slot.next);
            const bool done = sqlite3_step(addDay.stmt) == SQLITE_DONE;
            sqlite3_reset(addDay.stmt);
            if (!done) {
                setError(error, db, "cannot write the event counts");
                return false;
            }
        }
        if (!writeLevel(db, m_days, "day", error) || !writeLevel(db, m_hours, "hour", error))
            return false;
        m_days = Level();
        m_hours = Level();
        return true;
    }

private:
    struct TaskSlot
    {
        std::vector<int64_t> counts; // by type text id
        int64_t time = 0;            // of the latest event
        int64_t rowid = 0;
        bool named = false;
        std::string name;
    };
    struct Slot
    {
        int64_t next = 0;
        std::unordered_map<uint32_t, TaskSlot> tasks; // by task text id
    };
    // The slots of one kind (local days or hours), by first instant.
    struct Level
    {
        std::map<int64_t, Slot> slots;
        Slot* current = nullptr; // the slot of the last event added
        int64_t start = 0, next = 0;
        void enter(int64_t first, int64_t after)
        {
            start = first;
            next = after;
            current = &slots[first];
            current->next = after;
        }
    };

    // `unit` names the tables: <unit>_type_counts and <unit>_task_counts, keyed by <unit>.
    bool writeLevel(sqlite3* db, Level& level, const std::string& unit, std::string* error)
    {
        Statement name, addType, any, stored, store;
        const std::string addTypeSql =
            "INSERT INTO " + unit + "_type_counts(" + unit + ", type, count) VALUES(?1, ?2, ?3)" +
            " ON CONFLICT(" + unit + ", type) DO UPDATE SET count = count + excluded.count";
        const std::string anySql =
            "SELECT 1 FROM " + unit + "_task_counts WHERE " + unit + " = ?1 LIMIT 1";
        const std::string storedSql = "SELECT time, task_name, counts FROM " + unit +
                                      "_task_counts WHERE " + unit + " = ?1 AND task = ?2";
        const std::string storeSql = "INSERT OR REPLACE INTO " + unit + "_task_counts(" + unit +
                                     ", task, time, task_name, counts) VALUES(?1, ?2, ?3, ?4, ?5)";
        if (!name.prepare(db, "SELECT task_name FROM events WHERE rowid = ?1", error) ||
            !addType.prepare(db, addTypeSql.c_str(), error) ||
            !any.prepare(db, anySql.c_str(), error) ||
            !stored.prepare(db, storedSql.c_str(), error) ||
            !store.prepare(db, storeSql.c_str(), error))
            return false;
        auto step = [&](Statement& st) {
            const bool done = sqlite3_step(st.stmt) == SQLITE_DONE;
            sqlite3_reset(st.stmt);
            if (!done)
                setError(error, db, "cannot write the event counts");
            return done;
        };
        for (auto& [start, slot] : level.slots) {
            // A slot that holds no counts yet (every slot of a new store) needs no look-ups.
            sqlite3_bind_int64(any.stmt, 1, start);
            const bool anyStored = sqlite3_step(any.stmt) == SQLITE_ROW;
            sqlite3_reset(any.stmt);
            std::vector<int64_t> byType;
            for (auto& [task, k] : slot.tasks) {
                if (!k.named) {
                    sqlite3_bind_int64(name.stmt, 1, k.rowid);
                    const bool found = sqlite3_step(name.stmt) == SQLITE_ROW;
                    if (found)
                        k.name = columnText(name.stmt, 0);
                    sqlite3_reset(name.stmt);
                    if (!found) {
                        setError(error, db, "task name failed");
                        return false;
                    }
                }
                // The task's counts of the slot so far, by table id, with this batch's added.
                std::map<int64_t, int64_t> counts;
                for (uint32_t kind = 0; kind < k.counts.size(); ++kind) {
                    if (k.counts[kind] == 0)
                        continue;
                    addCount(byType, kind, k.counts[kind]);
                    counts[m_typeIds[kind]] += k.counts[kind];
                }
                sqlite3_bind_int64(stored.stmt, 1, start);
                sqlite3_bind_int64(stored.stmt, 2, m_taskIds[task]);
                bool readable = true;
                if (anyStored && sqlite3_step(stored.stmt) == SQLITE_ROW) {
                    // Events stored earlier name the task only when they are later in time.
                    if (sqlite3_column_int64(stored.stmt, 0) > k.time) {
                        k.time = sqlite3_column_int64(stored.stmt, 0);
                        k.name = columnText(stored.stmt, 1);
                    }
                    readable = readCounts(sqlite3_column_blob(stored.stmt, 2),
                                          sqlite3_column_bytes(stored.stmt, 2),
                                          [&](int64_t type, int64_t n) { counts[type] += n; });
                }
                sqlite3_reset(stored.stmt);
                if (!readable) {
                    if (error)
                        *error = "the stored event counts cannot be read";
                    return false;
                }
                std::string value;
                for (const auto& [type, n] : counts) {
                    appendVarint(value, static_cast<uint64_t>(type));
                    appendVarint(value, static_cast<uint64_t>(n));
                }
                sqlite3_bind_int64(store.stmt, 1, start);
                sqlite3_bind_int64(store.stmt, 2, m_taskIds[task]);
                sqlite3_bind_int64(store.stmt, 3, k.time);
                sqlite3_bind_text(store.stmt, 4, k.name.data(), static_cast<int>(k.name.size()),
                                  SQLITE_STATIC);
                sqlite3_bind_blob(store.stmt, 5, value.data(), static_cast<int>(value.size()),
                                  SQLITE_STATIC);
                if (!step(store))
                    return false;
            }
            for (uint32_t kind = 0; kind < byType.size(); ++kind) {
                if (byType[kind] == 0)
                    continue;
                sqlite3_bind_int64(addType.stmt, 1, start);
                sqlite3_bind_int64(addType.stmt, 2, m_typeIds[kind]);
                sqlite3_bind_int64(addType.stmt, 3, byType[kind]);
                if (!step(addType))
                    return false;
            }
        }
        return true;
    }

    // The table ids of the texts seen so far, added to `table` where new.
    static bool tableIds(sqlite3* db, const char* table, const char* column, const TextIds& texts,
                         std::vector<int64_t>& ids, std::string* error)
    {
        if (ids.size() == texts.size())
            return true;
        Statement add, find;
        const std::string insertSql =
            std::string("INSERT OR IGNORE INTO ") + table + "(" + column + ") VALUES(?1)";
        const std::string selectSql =
            std::string("SELECT id FROM ") + table + " WHERE " + column + " = ?1";
        if (!add.prepare(db, insertSql.c_str(), error) ||
            !find.prepare(db, selectSql.c_str(), error))
            return false;
        for (auto id = static_cast<uint32_t>(ids.size()); id < texts.size(); ++id) {
            const std::string& text = texts.text(id);
            sqlite3_bind_text(add.stmt, 1, text.data(), static_cast<int>(text.size()),
                              SQLITE_STATIC);
            sqlite3_bind_text(find.stmt, 1, text.data(), static_cast<int>(text.size()),
                              SQLITE_STATIC);
            const bool ok =
                sqlite3_step(add.stmt) == SQLITE_DONE && sqlite3_step(find.stmt) == SQLITE_ROW;
            if (ok)
                ids.push_back(sqlite3_column_int64(find.stmt, 0));
            sqlite3_reset(add.stmt);
            sqlite3_reset(find.stmt);
            if (!ok) {
                setError(error, db, "cannot write the event counts");
                return false;
            }
        }
        return true;
    }

    TextIds m_tasks, m_types;
    std::vector<int64_t> m_taskIds, m_typeIds; // table id by text id
    Level m_days, m_hours;
};

// The counts per type of one part of a plan, handed over as (key instant, type, count): whole days
// or hours from their tables, an instant range from the events (key: the event's time).
bool typeCounts(sqlite3* db, const char* unit, const Range& keys,
                const std::function<void(int64_t, sqlite3_stmt*, int, int64_t)>& row,
                std::string* error)
{
    if (!unit)
        return streamRows(
            db,
            "SELECT time, event_type FROM events INDEXED BY idx_events_time_task"
            " WHERE time >= ?1 AND time <= ?2",
            {keys.first, keys.second},
            [&](sqlite3_stmt* st) { row(sqlite3_column_int64(st, 0), st, 1, 1); }, error);
    const std::string sql = std::string("SELECT c.") + unit + ", t.event_type, c.count FROM " +
                            unit + "_type_counts c JOIN summary_types t ON t.id = c.type WHERE c." +
                            unit + " >= ?1 AND c." + unit + " <= ?2";
    return streamRows(
        db, sql.c_str(), {keys.first, keys.second},
        [&](sqlite3_stmt* st) {
            row(sqlite3_column_int64(st, 0), st, 1, sqlite3_column_int64(st, 2));
        },
        error);
}

bool planTypeCounts(sqlite3* db, const PeriodPlan& plan,
                    const std::function<void(int64_t, sqlite3_stmt*, int, int64_t)>& row,
                    std::string* error)
{
    for (const Range& r : plan.events)
        if (!typeCounts(db, nullptr, r, row, error))
            return false;
    for (const Range& r : plan.hours)
        if (!typeCounts(db, "hour", r, row, error))
            return false;
    return plan.days.first > plan.days.second || typeCounts(db, "day", plan.days, row, error);
}

} // namespace

const char* const kPreparingError = "the event store is still being prepared (indexes and counts)";

EventStore::~EventStore()
{
    if (m_preparer.joinable()) {
        // Rolled back: the store stays as it was and is prepared again when next opened.
        // The flag for the moments between statements, the interrupt for a statement running.
        m_closing = true;
        if (m_db)
            sqlite3_interrupt(m_db);
        m_preparer.join();
    }
    if (m_db)
        sqlite3_close(m_db);
}

bool EventStore::lockForAnswer(std::unique_lock<std::timed_mutex>& lock, std::string* error)
{
    if (!m_preparing) {
        lock.lock();
        return true;
    }
    if (lock.try_lock_for(m_answerWait))
        return true;
    if (error)
        *error = kPreparingError;
    return false;
}

bool EventStore::closing(std::string* error)
{
    if (m_closing && error)
        *error = "the event store is being closed";
    return m_closing;
}

bool EventStore::hasIndexes()
{
    int64_t n = 0;
    streamRows(
        m_db,
        "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'events'"
        " AND name = 'idx_events_time_task'",
        {}, [&](sqlite3_stmt* st) { n = sqlite3_column_int64(st, 0); }, nullptr);
    return n == 1;
}

bool EventStore::needsPreparing()
{
    std::lock_guard<std::timed_mutex> lock(m_mutex);
    return !hasIndexes() || isStale();
}

bool EventStore::prepare(std::string* error)
{
    const bool indexed = hasIndexes();
    const bool stale = isStale();
    if (indexed && !stale)
        return true;
    // The index sort of a big store may use a few threads, and the count pass reads each task's
    // name by rowid from all over the file: mapped, those reads are no system calls (measured on
    // 5 000 000 events: the sort about a third faster, the count pass 6.5 s -> 4.5 s). Only while
    // preparing: the write transaction keeps other writers from shrinking the file meanwhile.
    exec("PRAGMA threads = 4; PRAGMA mmap_size = 1073741824", nullptr);
    const bool ok = (indexed || exec(kIndexes, error)) && !closing(error) &&
                    (!stale || summarise(error));
    exec("PRAGMA threads = 0; PRAGMA mmap_size = 0", nullptr);
    return ok;
}

void EventStore::prepareInBackground(std::chrono::milliseconds answerWait, PreparedCallback done)
{
    if (m_preparer.joinable())
        return;
    m_answerWait = answerWait;
    m_preparing = true;
    std::promise<void> locked;
    std::future<void> holding = locked.get_future();
    m_preparer = std::thread([this, done = std::move(done), locked = std::move(locked)]() mutable {
        std::unique_lock<std::timed_mutex> lock(m_mutex);
        locked.set_value();
        const auto t0 = std::chrono::steady_clock::now();
        std::string error;
        const bool ok = prepare(&error);
        m_preparing = false;
        lock.unlock();
        if (done)
            done(ok, error,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    });
    holding.wait();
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

bool EventStore::open(const std::string& path, std::string* error, Prepare prepareWhen)
{
    std::lock_guard<std::timed_mutex> lock(m_mutex);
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
    if (!exec(kSchema, error))
        return false;
    int64_t format = -1;
    if (!streamRows(
            m_db, "PRAGMA user_version", {},
            [&](sqlite3_stmt* st) { format = sqlite3_column_int64(st, 0); }, error))
        return false;
    if (format != kCountsFormat) {
        const std::string mark = "UPDATE summary_state SET stale = 1; PRAGMA user_version = " +
                                 std::to_string(kCountsFormat);
        if (!exec(mark.c_str(), error))
            return false;
    }
    // A store written without the indexes and count tables (or by another program) is prepared
    // once, here or before the first answer.
    // An empty store costs nothing to prepare, and its own inserts then keep the counts.
    bool empty = false;
    if (!streamRows(
            m_db, "SELECT NOT EXISTS(SELECT 1 FROM events)", {},
            [&](sqlite3_stmt* st) { empty = sqlite3_column_int64(st, 0) != 0; }, error))
        return false;
    return (prepareWhen == Prepare::Later && !empty) || prepare(error);
}

int64_t EventStore::eventCount()
{
    std::lock_guard<std::timed_mutex> lock(m_mutex);
    Statement st;
    if (sqlite3_prepare_v2(m_db, "SELECT COUNT(*) FROM events", -1, &st.stmt, nullptr) != SQLITE_OK)
        return -1;
    return sqlite3_step(st.stmt) == SQLITE_ROW ? sqlite3_column_int64(st.stmt, 0) : -1;
}

bool EventStore::clear(std::string* error)
{
    std::lock_guard<std::timed_mutex> lock(m_mutex);
    if (!exec("BEGIN", error))
        return false;
    if (!exec("DELETE FROM events", error) || !exec(kClearSummaries, error) ||
        !exec("UPDATE summary_state SET stale = 0", error)) {
        exec("ROLLBACK", nullptr);
        return false;
    }
    return exec("COMMIT", error);
}

bool EventStore::insert(const std::vector<Event>& events, std::string* error)
{
    std::lock_guard<std::timed_mutex> lock(m_mutex);
    if (!exec("BEGIN", error))
        return false;
    // The counts follow the events only when they did before (else they are made again anyway).
    const bool counted = !isStale();
    Statement st;
    if (!st.prepare(
            m_db, "INSERT INTO events(time, task_id, task_name, event_type) VALUES(?1, ?2, ?3, ?4)",
            error)) {
        exec("ROLLBACK", nullptr);
        return false;
    }
    SummaryBatch batch;
    int64_t first = 0, last = 0;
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
        if (!counted)
            continue;
        first = batch.empty() ? e.time : std::min(first, e.time);
        last = batch.empty() ? e.time : std::max(last, e.time);
        batch.add(e.time, sqlite3_last_insert_rowid(m_db), e.taskId.data(), e.taskId.size(),
                  e.eventType.data(), e.eventType.size(), &e.taskName);
    }
    // Counts made under other zone rules stay stale (the triggers marked them) and are made again
    // as a whole before the next answer; otherwise the batch joins them.
    if (counted && !batch.empty() && zoneAgrees(first, last) &&
        (!batch.write(m_db, error) || !exec("UPDATE summary_state SET stale = 0", error))) {
        exec("ROLLBACK", nullptr);
        return false;
    }
    return exec("COMMIT", error);
}

bool EventStore::isStale()
{
    Statement st;
    if (sqlite3_prepare_v2(m_db, "SELECT stale FROM summary_state", -1, &st.stmt, nullptr) !=
        SQLITE_OK)
        return true;
    return sqlite3_step(st.stmt) != SQLITE_ROW || sqlite3_column_int64(st.stmt, 0) != 0;
}

bool EventStore::zoneAgrees(int64_t start, int64_t end)
{
    // A count-table day that overlaps a day of the period (or its neighbours) starts within two
    // days of it; it is usable only when it is exactly one of the local days now.
    const std::vector<LocalDay> days =
        localDays(addDays(localDateOf(start), -2), addDays(localDateOf(end), 2));
    Statement st;
    if (sqlite3_prepare_v2(m_db, "SELECT day, next FROM summary_days WHERE day >= ?1 AND day < ?2",
                           -1, &st.stmt, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_int64(st.stmt, 1, days.front().start);
    sqlite3_bind_int64(st.stmt, 2, days.back().next);
    while (sqlite3_step(st.stmt) == SQLITE_ROW) {
        const int64_t day = sqlite3_column_int64(st.stmt, 0),
                      next = sqlite3_column_int64(st.stmt, 1);
        const auto it = std::find_if(days.begin(), days.end(), [&](const LocalDay& d) {
            return d.start == day && d.next == next;
        });
        if (it == days.end())
            return false;
    }
    return true;
}

bool EventStore::summarise(std::string* error)
{
    if (!exec("BEGIN IMMEDIATE", error))
        return false;
    bool ok = exec(kClearSummaries, error);
    // Each task's one name where all its events carry the same (the usual case): its slots then
    // need no look-up of their latest event's name by rowid, one per task and hour, from all over
    // the file. One pass over the table in its own order costs less than those.
    TextIds taskIds;
    std::vector<std::string> soleName; // by task text id
    std::vector<char> renamed;         // by task text id
    ok = ok &&
         streamRows(
             m_db, "SELECT task_id, task_name FROM events", {},
             [&](sqlite3_stmt* st) {
                 const uint32_t id =
                     taskIds.id(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0));
                 const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                 const auto bytes = static_cast<size_t>(sqlite3_column_bytes(st, 1));
                 if (id == soleName.size()) {
                     soleName.emplace_back(name ? name : "", bytes);
                     renamed.push_back(0);
                 } else if (!renamed[id] && (soleName[id].size() != bytes ||
                                             std::memcmp(soleName[id].data(), name, bytes) != 0)) {
                     renamed[id] = 1;
                 }
             },
             error);
    SummaryBatch batch;
    if (ok) {
        Statement st;
        ok = st.prepare(m_db,
                        "SELECT time, rowid, task_id, event_type FROM events"
                        " INDEXED BY idx_events_time_task ORDER BY time",
                        error);
        int rc = SQLITE_DONE;
        int64_t dayEnd = 0;
        while (ok && (rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
            const int64_t t = sqlite3_column_int64(st.stmt, 0);
            // Rows come in time order: a day is complete once a later one begins.
            if (t >= dayEnd && !batch.empty())
                ok = !closing(error) && batch.write(m_db, error);
            if (t >= dayEnd)
                dayEnd = localDayStart(addDays(localDateOf(t), 1));
            const unsigned char* task = sqlite3_column_text(st.stmt, 2);
            const int taskBytes = sqlite3_column_bytes(st.stmt, 2);
            const uint32_t id = taskIds.id(task, taskBytes);
            // A task the first pass did not see (none: the transaction keeps the table as it was).
            const std::string* name =
                id < soleName.size() && !renamed[id] ? &soleName[id] : nullptr;
            batch.add(t, sqlite3_column_int64(st.stmt, 1), reinterpret_cast<const char*>(task),
                      static_cast<size_t>(taskBytes),
                      reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 3)),
                      static_cast<size_t>(sqlite3_column_bytes(st.stmt, 3)), name);
        }
        if (ok && rc != SQLITE_DONE) {
            setError(error, m_db, "cannot count the events");
            ok = false;
        }
    }
    ok = ok && batch.write(m_db, error) && exec("UPDATE summary_state SET stale = 0", error);
    if (!ok) {
        exec("ROLLBACK", nullptr);
        return false;
    }
    return exec("COMMIT", error);
}

bool EventStore::beginAnswer(int64_t start, int64_t end, std::string* error)
{
    // Another program may write between the check and the rebuild; a few rounds settle it.
    for (int round = 0; round < 3; ++round) {
        if (!exec("BEGIN", error))
            return false;
        if (!isStale() && zoneAgrees(start, end) && hasIndexes())
            return true;
        exec("COMMIT", nullptr);
        if (!prepare(error))
            return false;
    }
    if (error)
        *error = "the event counts keep changing";
    return false;
}

bool EventStore::countByTime(int64_t start, int64_t end, std::vector<DayBucket>& out,
                             std::string* error, TimeSpan span)
{
    std::unique_lock<std::timed_mutex> lock(m_mutex, std::defer_lock);
    if (!lockForAnswer(lock, error))
        return false;
    out.clear();
    if (!beginAnswer(start, end, error))
        return false;
    ReadTransaction txn{m_db};
    // One bucket per local day, the days without events included; the first and last bucket are cut
    // to the period. The day starts come from the zone rules (a day may have 23 or 25 hours, and a
    // date that the zone skips has no bucket).
    // Hours likewise, from the counts per hour where a local hour is one of UTC.
    std::vector<LocalDay> days = span == TimeSpan::Hour
                                     ? localHours(start, end)
                                     : localDays(localDateOf(start), localDateOf(end));
    days.erase(std::remove_if(days.begin(), days.end(),
                              [](const LocalDay& d) { return d.start == d.next; }),
               days.end());
    const PeriodPlan plan =
        span == TimeSpan::Hour ? planHours(days, start, end) : planPeriod(days, start, end);
    TextIds types;
    std::vector<std::vector<int64_t>> counts(days.size());
    std::vector<DayBucket> buckets(days.size());
    for (size_t i = 0; i < days.size(); ++i) {
        buckets[i].dayStart = days[i].start;
        buckets[i].label = formatLocalTimeText(days[i].start);
    }
    // Every part of the plan lies inside one bucket: its key instant says which.
    const bool ok = planTypeCounts(
        m_db, plan,
        [&](int64_t key, sqlite3_stmt* st, int column, int64_t n) {
            const auto it =
                std::upper_bound(days.begin(), days.end(), key,
                                 [](int64_t t, const LocalDay& d) { return t < d.start; });
            if (it == days.begin())
                return;
            addCount(counts[static_cast<size_t>(it - days.begin()) - 1],
                     types.id(sqlite3_column_text(st, column), sqlite3_column_bytes(st, column)),
                     n);
        },
        error);
    if (!ok)
        return false;
    for (size_t i = 0; i < buckets.size(); ++i)
        buckets[i].counts = sortedCounts(counts[i], types);
    out = std::move(buckets);
    return true;
}

bool EventStore::countByEventType(int64_t start, int64_t end, TypeCounts& out, std::string* error)
{
    std::unique_lock<std::timed_mutex> lock(m_mutex, std::defer_lock);
    if (!lockForAnswer(lock, error))
        return false;
    out.clear();
    if (!beginAnswer(start, end, error))
        return false;
    ReadTransaction txn{m_db};
    TextIds types;
    std::vector<int64_t> counts;
    const bool ok = planTypeCounts(
        m_db, planPeriod(localDays(localDateOf(start), localDateOf(end)), start, end),
        [&](int64_t, sqlite3_stmt* st, int column, int64_t n) {
            addCount(counts,
                     types.id(sqlite3_column_text(st, column), sqlite3_column_bytes(st, column)),
                     n);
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
    std::unique_lock<std::timed_mutex> lock(m_mutex, std::defer_lock);
    if (!lockForAnswer(lock, error))
        return false;
    out.clear();
    if (!beginAnswer(start, end, error))
        return false;
    ReadTransaction txn{m_db};
    const PeriodPlan plan = planPeriod(localDays(localDateOf(start), localDateOf(end)), start, end);

    struct Task
    {
        bool present = false;
        int64_t latestTime = 0;
        int64_t latestRowid = 0; // of an event read from the events table: its name is read after
        std::vector<int64_t> counts; // by type id
        std::string name;
    };
    TextIds ids, types;
    std::vector<Task> tasks; // by text id
    // A task's name is the one of its latest event in the period (a camera may have been renamed);
    // of events at the same second, the one stored last. The count tables give each day's and
    // hour's latest event with its name (rowid 0 here); the parts of a plan never share a second.
    auto seen = [&](uint32_t task, int64_t t, int64_t rowid) -> Task& {
        if (task >= tasks.size())
            tasks.resize(task + 1);
        Task& k = tasks[task];
        if (!k.present || t > k.latestTime || (t == k.latestTime && rowid > k.latestRowid)) {
            k.present = true;
            k.latestTime = t;
            k.latestRowid = rowid;
        }
        return k;
    };
    bool ok = true;
    for (const auto& [lo, hi] : plan.events)
        ok = ok &&
             streamRows(
                 m_db,
                 "SELECT time, rowid, task_id, event_type FROM events"
                 " INDEXED BY idx_events_time_task WHERE time >= ?1 AND time <= ?2",
                 {lo, hi},
                 [&](sqlite3_stmt* st) {
                     const uint32_t task =
                         ids.id(sqlite3_column_text(st, 2), sqlite3_column_bytes(st, 2));
                     Task& k = seen(task, sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1));
                     addCount(k.counts,
                              types.id(sqlite3_column_text(st, 3), sqlite3_column_bytes(st, 3)), 1);
                 },
                 error);

    std::vector<std::pair<const char*, Range>> counted; // (unit, keys) of the count tables
    for (const Range& r : plan.hours)
        counted.push_back({"hour", r});
    if (plan.days.first <= plan.days.second)
        counted.push_back({"day", plan.days});
    if (ok && !counted.empty()) {
        // The count tables name tasks and types by their table ids.
        constexpr uint32_t kUnknown = 0xffffffffu;
        std::vector<uint32_t> taskOf, typeOf; // text id by table id
        auto readIds = [&](const char* sql, TextIds& texts, std::vector<uint32_t>& of) {
            return streamRows(
                m_db, sql, {},
                [&](sqlite3_stmt* st) {
                    const auto id = static_cast<size_t>(sqlite3_column_int64(st, 0));
                    if (id >= of.size())
                        of.resize(id + 1, kUnknown);
                    of[id] = texts.id(sqlite3_column_text(st, 1), sqlite3_column_bytes(st, 1));
                },
                error);
        };
        auto textOf = [&](const std::vector<uint32_t>& of, int64_t id) {
            return id >= 0 && static_cast<size_t>(id) < of.size() ? of[static_cast<size_t>(id)]
                                                                  : kUnknown;
        };
        ok = readIds("SELECT id, task_id FROM summary_tasks", ids, taskOf) &&
             readIds("SELECT id, event_type FROM summary_types", types, typeOf);
        bool readable = true;
        for (const auto& [unit, keys] : counted) {
            const std::string sql = std::string("SELECT task, time, task_name, counts FROM ") +
                                    unit + "_task_counts WHERE " + unit + " >= ?1 AND " + unit +
                                    " <= ?2";
            ok = ok && streamRows(
                           m_db, sql.c_str(), {keys.first, keys.second},
                           [&](sqlite3_stmt* st) {
                               const int64_t t = sqlite3_column_int64(st, 1);
                               const uint32_t task = textOf(taskOf, sqlite3_column_int64(st, 0));
                               if (task == kUnknown) {
                                   readable = false;
                                   return;
                               }
                               Task& k = seen(task, t, 0);
                               if (k.latestTime == t && k.latestRowid == 0)
                                   k.name = columnText(st, 2);
                               readable = readCounts(sqlite3_column_blob(st, 3),
                                                     sqlite3_column_bytes(st, 3),
                                                     [&](int64_t type, int64_t n) {
                                                         const uint32_t kind = textOf(typeOf, type);
                                                         if (kind == kUnknown)
                                                             readable = false;
                                                         else
                                                             addCount(k.counts, kind, n);
                                                     }) &&
                                          readable;
                           },
                           error);
        }
        if (ok && !readable) {
            if (error)
                *error = "the stored event counts cannot be read";
            ok = false;
        }
    }
    if (!ok)
        return false;

    std::vector<uint32_t> order;
    for (uint32_t i = 0; i < tasks.size(); ++i)
        if (tasks[i].present)
            order.push_back(i);
    // One lookup by rowid per task named from the events table, in rowid order so that
    // neighbouring rows share their pages.
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return tasks[a].latestRowid < tasks[b].latestRowid; });
    {
        Statement name;
        if (!name.prepare(m_db, "SELECT task_name FROM events WHERE rowid = ?1", error))
            return false;
        for (uint32_t i : order) {
            if (tasks[i].latestRowid == 0)
                continue;
            sqlite3_bind_int64(name.stmt, 1, tasks[i].latestRowid);
            if (sqlite3_step(name.stmt) != SQLITE_ROW) {
                setError(error, m_db, "task name failed");
                return false;
            }
            tasks[i].name = columnText(name.stmt, 0);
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
