// The simulator's event store against hand-made and random stores: every answer equals SQL over the
// events, for periods that start and end at any second, in zones with odd days.
#include "EventStore.h"
#include "ScopedTimeZone.h"
#include "TimeText.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace devicesim;

namespace {

class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "eventdash-events-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// A second connection to the store's file: the oracle, and a writer that is not the simulator.
class RawDb
{
public:
    explicit RawDb(const std::string& path)
    {
        EXPECT_EQ(sqlite3_open(path.c_str(), &m_db), SQLITE_OK);
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~RawDb() { sqlite3_close(m_db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const std::string& sql)
    {
        char* msg = nullptr;
        EXPECT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK)
            << (msg ? msg : "") << " in " << sql;
        sqlite3_free(msg);
    }
    int64_t scalar(const std::string& sql)
    {
        int64_t v = -1;
        rows(sql, {}, [&](sqlite3_stmt* st) { v = sqlite3_column_int64(st, 0); });
        return v;
    }
    template <typename Row> void rows(const std::string& sql, std::vector<int64_t> values, Row row)
    {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr), SQLITE_OK)
            << sqlite3_errmsg(m_db);
        for (size_t i = 0; i < values.size(); ++i)
            sqlite3_bind_int64(st, static_cast<int>(i + 1), values[i]);
        while (sqlite3_step(st) == SQLITE_ROW)
            row(st);
        sqlite3_finalize(st);
    }
    void insert(const Event& e)
    {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(
            sqlite3_prepare_v2(m_db, "INSERT INTO events VALUES(?1, ?2, ?3, ?4)", -1, &st, nullptr),
            SQLITE_OK);
        sqlite3_bind_int64(st, 1, e.time);
        sqlite3_bind_text(st, 2, e.taskId.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, e.taskName.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, e.eventType.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(m_db);
        sqlite3_finalize(st);
    }

private:
    sqlite3* m_db = nullptr;
};

std::string text(sqlite3_stmt* st, int column)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return p ? p : "";
}

TypeCounts deviceOrder(std::map<std::string, int64_t> counts)
{
    TypeCounts out(counts.begin(), counts.end());
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

// What a device must answer, computed by SQLite itself from the events alone (its 'localtime'
// follows the process's TZ, as the store's day buckets do).
struct Expected
{
    TypeCounts byType;
    std::vector<TaskCounts> byTask;
    std::map<std::string, TypeCounts> byDate; // non-empty local dates only
    std::string firstDate, lastDate;
};

Expected expectedFromSql(RawDb& db, int64_t start, int64_t end)
{
    Expected e;
    std::map<std::string, int64_t> types;
    db.rows("SELECT event_type, COUNT(*) FROM events WHERE time BETWEEN ?1 AND ?2 GROUP BY 1",
            {start, end},
            [&](sqlite3_stmt* st) { types[text(st, 0)] = sqlite3_column_int64(st, 1); });
    e.byType = deviceOrder(types);

    std::map<std::string, std::map<std::string, int64_t>> tasks;
    db.rows("SELECT task_id, event_type, COUNT(*) FROM events WHERE time BETWEEN ?1 AND ?2"
            " GROUP BY 1, 2",
            {start, end}, [&](sqlite3_stmt* st) {
                tasks[text(st, 0)][text(st, 1)] = sqlite3_column_int64(st, 2);
            });
    std::map<std::string, std::string> names; // of the latest event, the one stored last
    db.rows(
        "SELECT task_id, task_name FROM events WHERE time BETWEEN ?1 AND ?2 ORDER BY time, rowid",
        {start, end}, [&](sqlite3_stmt* st) { names[text(st, 0)] = text(st, 1); });
    for (const auto& [id, counts] : tasks)
        e.byTask.push_back({id, names[id], deviceOrder(counts)});
    std::sort(e.byTask.begin(), e.byTask.end(), [](const TaskCounts& a, const TaskCounts& b) {
        return a.taskName != b.taskName ? a.taskName < b.taskName : a.taskId < b.taskId;
    });

    std::map<std::string, std::map<std::string, int64_t>> dates;
    db.rows("SELECT date(time, 'unixepoch', 'localtime'), event_type, COUNT(*) FROM events"
            " WHERE time BETWEEN ?1 AND ?2 GROUP BY 1, 2",
            {start, end}, [&](sqlite3_stmt* st) {
                dates[text(st, 0)][text(st, 1)] = sqlite3_column_int64(st, 2);
            });
    for (const auto& [date, counts] : dates)
        e.byDate[date] = deviceOrder(counts);
    db.rows("SELECT date(?1, 'unixepoch', 'localtime'), date(?2, 'unixepoch', 'localtime')",
            {start, end}, [&](sqlite3_stmt* st) {
                e.firstDate = text(st, 0);
                e.lastDate = text(st, 1);
            });
    return e;
}

void expectAnswersMatchSql(EventStore& store, RawDb& db, int64_t start, int64_t end)
{
    SCOPED_TRACE("period " + formatLocalTimeText(start) + " .. " + formatLocalTimeText(end));
    const Expected e = expectedFromSql(db, start, end);
    std::string error;
    TypeCounts byType;
    ASSERT_TRUE(store.countByEventType(start, end, byType, &error)) << error;
    EXPECT_EQ(byType, e.byType);

    std::vector<TaskCounts> byTask;
    ASSERT_TRUE(store.countByTask(start, end, byTask, &error)) << error;
    ASSERT_EQ(byTask.size(), e.byTask.size());
    for (size_t i = 0; i < byTask.size(); ++i) {
        EXPECT_EQ(byTask[i].taskId, e.byTask[i].taskId) << i;
        EXPECT_EQ(byTask[i].taskName, e.byTask[i].taskName) << byTask[i].taskId;
        EXPECT_EQ(byTask[i].counts, e.byTask[i].counts) << byTask[i].taskId;
    }

    std::vector<DayBucket> days;
    ASSERT_TRUE(store.countByTime(start, end, days, &error)) << error;
    ASSERT_FALSE(days.empty());
    EXPECT_EQ(days.front().label.substr(0, 10), e.firstDate);
    EXPECT_EQ(days.back().label.substr(0, 10), e.lastDate);
    std::map<std::string, TypeCounts> byDate;
    for (size_t i = 0; i < days.size(); ++i) {
        EXPECT_EQ(days[i].label, formatLocalTimeText(days[i].dayStart));
        if (i > 0) {
            EXPECT_GT(days[i].dayStart, days[i - 1].dayStart);
        }
        if (!days[i].counts.empty())
            byDate[days[i].label.substr(0, 10)] = days[i].counts;
    }
    EXPECT_EQ(byDate, e.byDate);
}

int64_t at(const char* timeText)
{
    const auto t = parseTimeText(timeText);
    EXPECT_TRUE(t.has_value()) << timeText;
    return t.value_or(0);
}

// Random events over some weeks around a zone's odd days: renamed tasks, several events in one
// second, names beyond ASCII, a type with a capital first letter.
std::vector<Event> randomEvents(std::mt19937& rng, int64_t from, int64_t to, size_t n)
{
    const std::vector<std::string> types = {"linedetection",  "fielddetection", "PeopleCounting",
                                            "loitering",      "parking",        "regionEntrance",
                                            "attendedBaggage"};
    const std::vector<std::string> names = {"North gate", "Tür Ost", "北门", "Lobby", ""};
    std::vector<Event> events;
    for (size_t i = 0; i < n; ++i) {
        Event e;
        e.time = std::uniform_int_distribution<int64_t>(from, to)(rng);
        if (!events.empty() && rng() % 10 == 0)
            e.time = events.back().time; // the same second again
        const int task = static_cast<int>(rng() % 12);
        e.taskId = "task-" + std::to_string(task);
        e.taskName = names[(static_cast<size_t>(task) + rng() % 2) % names.size()] +
                     (rng() % 4 == 0 ? " (renamed)" : "");
        // A few types dominate, so that ties and orders both occur.
        e.eventType = types[std::min<size_t>(rng() % 10, types.size() - 1)];
        events.push_back(e);
    }
    return events;
}

struct ZoneCase
{
    const char* name;
    const char* tz;
    const char* from; // events fall in [from, to]
    const char* to;
};

const ZoneCase kZones[] = {
    {"UTC_LeapDay", "UTC", "2024-02-10T00:00:00Z", "2024-03-20T00:00:00Z"},
    {"NewYork_23And25HourDays", "America/New_York", "2024-03-01T00:00:00Z", "2024-04-10T00:00:00Z"},
    {"Kolkata_HalfHourOffset", "Asia/Kolkata", "2024-02-20T00:00:00Z", "2024-03-30T00:00:00Z"},
    {"LordHowe_HalfHourDst", "Australia/Lord_Howe", "2024-03-20T00:00:00Z", "2024-04-25T00:00:00Z"},
    {"Apia_SkippedDay", "Pacific/Apia", "2011-12-10T00:00:00Z", "2012-01-15T00:00:00Z"},
    {"Santiago_SkippedMidnight", "America/Santiago", "2024-08-25T00:00:00Z",
     "2024-09-30T00:00:00Z"},
};

class StoreZones : public ::testing::TestWithParam<ZoneCase>
{
};

} // namespace

// Events written in several batches (each one transaction with its counts), then periods that start
// and end at any second, at midnights, on whole days, on one second: every answer equals SQL.
TEST_P(StoreZones, EveryAnswerEqualsSqlOverTheEvents)
{
    const ZoneCase& z = GetParam();
    ScopedTz tz(z.tz);
    TempFolder dir;
    EventStore store;
    std::string error;
    ASSERT_TRUE(store.open(dir.file("events.db"), &error)) << error;
    std::mt19937 rng(20240229);
    const int64_t from = at(z.from), to = at(z.to);
    for (int batch = 0; batch < 3; ++batch)
        ASSERT_TRUE(store.insert(randomEvents(rng, from, to, 1500), &error)) << error;
    RawDb db(dir.file("events.db"));
    ASSERT_EQ(db.scalar("SELECT COUNT(*) FROM events"), 4500);

    std::vector<std::pair<int64_t, int64_t>> periods;
    const CivilDate firstDay = addDays(localDateOf(from), 2);
    for (int days : {0, 1, 6, 30}) { // whole local days, and the same ending one second early/late
        const int64_t s = localDayStart(firstDay);
        const int64_t e = localDayStart(addDays(firstDay, days + 1)) - 1;
        periods.push_back({s, e});
        periods.push_back({s, e - 1});
        periods.push_back({s + 1, e + 1});
        periods.push_back({s - 1, e});
        periods.push_back({s, e + 1});
    }
    int64_t some = 0;
    db.rows("SELECT time FROM events ORDER BY rowid LIMIT 1 OFFSET 700", {},
            [&](sqlite3_stmt* st) { some = sqlite3_column_int64(st, 0); });
    periods.push_back({some, some});             // one second that holds events
    periods.push_back({some - 86400, some});     // ending on an event
    periods.push_back({some, some + 7 * 86400}); // starting on one
    std::uniform_int_distribution<int64_t> anyStart(from - 86400, to);
    std::uniform_int_distribution<int64_t> anySpan(0, 31 * 86400 + 3600);
    for (int i = 0; i < 25; ++i) {
        const int64_t s = anyStart(rng);
        periods.push_back({s, s + anySpan(rng)});
    }
    for (const auto& [s, e] : periods)
        expectAnswersMatchSql(store, db, s, e);

    // The counts per day never disagree with the events they were written with.
    EXPECT_EQ(db.scalar("SELECT SUM(count) FROM day_type_counts"), 4500);
}

INSTANTIATE_TEST_SUITE_P(Zones, StoreZones, ::testing::ValuesIn(kZones),
                         [](const auto& info) { return std::string(info.param.name); });

// A store that an older simulator wrote holds only the events: it is counted once on open, and the
// answers then come from the counts (a second open leaves them as they are).
TEST(EventStoreSummaries, OlderStoreIsCountedOnceOnOpen)
{
    ScopedTz tz("Europe/Berlin");
    TempFolder dir;
    const std::string path = dir.file("old.db");
    std::mt19937 rng(7);
    const int64_t from = at("2024-03-20T00:00:00Z"), to = at("2024-04-20T00:00:00Z");
    {
        RawDb old(path);
        old.exec("CREATE TABLE events(time INTEGER NOT NULL, task_id TEXT NOT NULL,"
                 " task_name TEXT NOT NULL, event_type TEXT NOT NULL);"
                 "CREATE INDEX idx_events_time_type ON events(time, event_type);"
                 "BEGIN");
        for (const Event& e : randomEvents(rng, from, to, 3000))
            old.insert(e);
        old.exec("COMMIT");
    }
    const int64_t start = localDayStart({2024, 3, 25}), end = localDayStart({2024, 4, 10}) - 1;
    {
        EventStore store;
        std::string error;
        ASSERT_TRUE(store.open(path, &error)) << error;
        RawDb db(path);
        EXPECT_EQ(db.scalar("SELECT SUM(count) FROM day_type_counts"), 3000);
        EXPECT_EQ(db.scalar("SELECT stale FROM summary_state"), 0);
        expectAnswersMatchSql(store, db, start, end);
        expectAnswersMatchSql(store, db, start + 3600, end - 7200);
    }
    // Counts changed behind the store's back (not the events, so no trigger notices): a store
    // that counted the events again on open would hide this.
    RawDb(path).exec("UPDATE day_type_counts SET count = count + 1000"
                     " WHERE day = (SELECT MIN(day) FROM summary_days WHERE day >= " +
                     std::to_string(start) + ")");
    EventStore again;
    std::string error;
    ASSERT_TRUE(again.open(path, &error)) << error;
    TypeCounts byType;
    ASSERT_TRUE(again.countByEventType(start, end, byType, &error)) << error;
    int64_t total = 0;
    for (const auto& [type, n] : byType)
        total += n;
    RawDb db(path);
    const int64_t typesThatDay =
        db.scalar("SELECT COUNT(*) FROM day_type_counts WHERE day = (SELECT MIN(day) FROM "
                  "summary_days WHERE day >= " +
                  std::to_string(start) + ")");
    EXPECT_GT(typesThatDay, 0);
    EXPECT_EQ(total, db.scalar("SELECT COUNT(*) FROM events WHERE time BETWEEN " +
                               std::to_string(start) + " AND " + std::to_string(end)) +
                         1000 * typesThatDay);

    // Counts of another format (here: without the counts per hour) are made again on open.
    db.exec("DELETE FROM hour_type_counts; DELETE FROM hour_task_counts; PRAGMA user_version = 1");
    EventStore otherFormat;
    ASSERT_TRUE(otherFormat.open(path, &error)) << error;
    expectAnswersMatchSql(otherFormat, db, start + 3600, end - 7200);
}

// Rows that another program writes, changes or deletes while the simulator runs are in the next
// answer, also when an import of the simulator's own comes between (its batch joins counts that
// no longer follow the events only by making them again).
TEST(EventStoreSummaries, OtherWritersAreInTheNextAnswer)
{
    ScopedTz tz("Asia/Shanghai");
    struct Case
    {
        const char* name;
        const char* sql; // run by the other program; empty: insert one event
    };
    const Case cases[] = {
        {"insert", ""},
        {"delete", "DELETE FROM events WHERE rowid % 3 = 0"},
        {"update type", "UPDATE events SET event_type = 'parking' WHERE rowid % 5 = 0"},
        {"update time", "UPDATE events SET time = time + 40000 WHERE rowid % 7 = 0"},
        {"rename", "UPDATE events SET task_name = 'Renamed' WHERE task_id = 'task-3'"},
    };
    const int64_t from = at("2024-05-01T00:00:00Z"), to = at("2024-05-20T00:00:00Z");
    const int64_t start = localDayStart({2024, 5, 3}), end = localDayStart({2024, 5, 15}) - 1;
    for (const bool importBetween : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (importBetween ? ", then an import" : ""));
            TempFolder dir;
            EventStore store;
            std::string error;
            ASSERT_TRUE(store.open(dir.file("events.db"), &error)) << error;
            std::mt19937 rng(3);
            ASSERT_TRUE(store.insert(randomEvents(rng, from, to, 800), &error)) << error;
            RawDb db(dir.file("events.db"));
            if (!importBetween)
                expectAnswersMatchSql(store, db, start, end); // counted before the other writes
            if (*c.sql)
                db.exec(c.sql);
            else
                db.insert({localDayStart({2024, 5, 8}) + 100, "task-new", "Added", "loitering"});
            if (importBetween)
                ASSERT_TRUE(store.insert(randomEvents(rng, from, to, 50), &error)) << error;
            expectAnswersMatchSql(store, db, start, end);
            expectAnswersMatchSql(store, db, start + 5000, end - 5000);
        }
    }
}

// Counts made under one zone's rules are not used under another's: events written in one zone,
// then written and answered in others.
TEST(EventStoreSummaries, AnotherTimeZoneCountsAgain)
{
    TempFolder dir;
    EventStore store;
    std::string error;
    ASSERT_TRUE(store.open(dir.file("events.db"), &error)) << error;
    std::mt19937 rng(11);
    const int64_t from = at("2024-10-20T00:00:00Z"), to = at("2024-11-10T00:00:00Z");
    {
        ScopedTz tz("UTC");
        ASSERT_TRUE(store.insert(randomEvents(rng, from, to, 1000), &error)) << error;
    }
    RawDb db(dir.file("events.db"));
    for (const char* zone : {"Asia/Kolkata", "America/New_York", "UTC"}) {
        SCOPED_TRACE(zone);
        ScopedTz tz(zone);
        ASSERT_TRUE(store.insert(randomEvents(rng, from, to, 300), &error)) << error;
        const int64_t start = localDayStart({2024, 10, 25}), end = localDayStart({2024, 11, 6}) - 1;
        expectAnswersMatchSql(store, db, start, end);
    }
}

// London and UTC share the midnight of 31 March 2024, but London's day ends an hour early: an
// event written under UTC at 23:30Z must not join London's 31 March.
TEST(EventStoreSummaries, ZonesSharingAMidnightButNotTheDay)
{
    TempFolder dir;
    EventStore store;
    std::string error;
    ASSERT_TRUE(store.open(dir.file("events.db"), &error)) << error;
    RawDb db(dir.file("events.db"));
    const int64_t day = at("2024-03-31T00:00:00Z");
    {
        ScopedTz tz("Europe/London");
        ASSERT_TRUE(store.insert({{day + 3600, "cam-1", "Gate", "parking"}}, &error)) << error;
    }
    {
        ScopedTz tz("UTC");
        ASSERT_TRUE(
            store.insert({{at("2024-03-31T23:30:00Z"), "cam-1", "Gate", "parking"}}, &error))
            << error;
    }
    ScopedTz tz("Europe/London");
    expectAnswersMatchSql(store, db, day, at("2024-03-31T22:59:59Z")); // London's whole 31 March
    expectAnswersMatchSql(store, db, day - 86400, day + 2 * 86400);
}

// A batch that fails, in its events or in its counts, leaves both as they were.
TEST(EventStoreSummaries, FailedBatchKeepsEventsAndCounts)
{
    ScopedTz tz("UTC");
    struct Case
    {
        const char* name;
        const char* trigger; // installed by another program to make the batch fail
    };
    const Case cases[] = {
        {"an event refused",
         "CREATE TRIGGER refuse BEFORE INSERT ON events WHEN NEW.task_id = 'task-bad'"
         " BEGIN SELECT RAISE(ABORT, 'refused'); END"},
        {"a count refused", "CREATE TRIGGER refuse BEFORE INSERT ON day_task_counts"
                            " BEGIN SELECT RAISE(ABORT, 'refused'); END"},
    };
    const int64_t from = at("2024-06-01T00:00:00Z"), to = at("2024-06-10T00:00:00Z");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        EventStore store;
        std::string error;
        ASSERT_TRUE(store.open(dir.file("events.db"), &error)) << error;
        std::mt19937 rng(5);
        ASSERT_TRUE(store.insert(randomEvents(rng, from, to, 500), &error)) << error;
        RawDb db(dir.file("events.db"));
        const Expected before = expectedFromSql(db, from, to);
        db.exec(c.trigger);
        std::vector<Event> batch = randomEvents(rng, from, to + 5 * 86400, 200);
        batch[150] = {from + 10, "task-bad", "Bad", "parking"};
        EXPECT_FALSE(store.insert(batch, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM events"), 500);
        EXPECT_EQ(db.scalar("SELECT SUM(count) FROM day_type_counts"), 500);
        EXPECT_EQ(db.scalar("SELECT stale FROM summary_state"), 0);
        TypeCounts byType;
        ASSERT_TRUE(store.countByEventType(from, to, byType, &error)) << error;
        EXPECT_EQ(byType, before.byType);
        db.exec("DROP TRIGGER refuse");
        expectAnswersMatchSql(store, db, from, to + 5 * 86400);
    }
}

// The device's rules on a hand-made store: an event at exactly an end second counts in every
// answer alike, a renamed task carries the name of its latest event in the period, the per-type
// list is ordered by count and then by type.
TEST(EventStoreRules, EndSecondsCountInEveryAnswerAlike)
{
    ScopedTz tz("Asia/Shanghai");
    struct Case
    {
        const char* name;
        const char* start;
        const char* end;
        int64_t counted; // of the events below
    };
    // Events at 2024-03-04 23:59:59, 2024-03-05 00:00:00, 12:00:00 and 23:59:59 and 2024-03-06
    // 00:00:00 (+08:00).
    const Case cases[] = {
        {"whole day", "2024-03-05T00:00:00+08:00", "2024-03-05T23:59:59+08:00", 3},
        {"end at the day's last second", "2024-03-04T12:00:00+08:00", "2024-03-05T23:59:59+08:00",
         4},
        {"end one second early", "2024-03-05T00:00:00+08:00", "2024-03-05T23:59:58+08:00", 2},
        {"end at next midnight", "2024-03-05T00:00:01+08:00", "2024-03-06T00:00:00+08:00", 3},
        {"whole day and the next midnight", "2024-03-05T00:00:00+08:00",
         "2024-03-06T00:00:00+08:00", 4},
        {"last second before a whole day", "2024-03-04T23:59:59+08:00", "2024-03-05T23:59:59+08:00",
         4},
        {"end at midday", "2024-03-01T00:00:00+08:00", "2024-03-05T12:00:00+08:00", 3},
        {"start at midday", "2024-03-05T12:00:00+08:00", "2024-03-08T00:00:00+08:00", 3},
        {"start one second late", "2024-03-05T12:00:01+08:00", "2024-03-08T00:00:00+08:00", 2},
        {"one second", "2024-03-05T23:59:59+08:00", "2024-03-05T23:59:59+08:00", 1},
        {"one empty second", "2024-03-05T23:59:57+08:00", "2024-03-05T23:59:57+08:00", 0},
        {"several whole days", "2024-03-04T00:00:00+08:00", "2024-03-06T23:59:59+08:00", 5},
    };
    TempFolder dir;
    EventStore store;
    std::string error;
    ASSERT_TRUE(store.open(dir.file("events.db"), &error)) << error;
    std::vector<Event> events;
    for (const char* t :
         {"2024-03-04T23:59:59+08:00", "2024-03-05T00:00:00+08:00", "2024-03-05T12:00:00+08:00",
          "2024-03-05T23:59:59+08:00", "2024-03-06T00:00:00+08:00"})
        events.push_back({at(t), "cam-1", "Gate", "linedetection"});
    ASSERT_TRUE(store.insert(events, &error)) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t s = at(c.start), e = at(c.end);
        TypeCounts byType;
        std::vector<TaskCounts> byTask;
        std::vector<DayBucket> byTime;
        ASSERT_TRUE(store.countByEventType(s, e, byType, &error) &&
                    store.countByTask(s, e, byTask, &error) &&
                    store.countByTime(s, e, byTime, &error))
            << error;
        int64_t typeTotal = 0, taskTotal = 0, timeTotal = 0;
        for (const auto& [type, n] : byType)
            typeTotal += n;
        for (const auto& task : byTask)
            for (const auto& [type, n] : task.counts)
                taskTotal += n;
        for (const auto& day : byTime)
            for (const auto& [type, n] : day.counts)
                timeTotal += n;
        EXPECT_EQ(typeTotal, c.counted);
        EXPECT_EQ(taskTotal, c.counted);
        EXPECT_EQ(timeTotal, c.counted);
    }
}

TEST(EventStoreRules, RenamedTaskCarriesItsLatestNameInThePeriod)
{
    ScopedTz tz("Europe/London");
    struct Case
    {
        const char* name;
        const char* start;
        const char* end;
        const char* taskName;
    };
    // cam-1: "Old" on 2 and 3 May, "Middle" on 6 May 09:00, "New" on 9 May 10:00, and three events
    // at 9 May 18:00:00, stored "Earlier", then (in another batch) "Second last" and "Last".
    const Case cases[] = {
        {"renamed within whole days", "2024-05-01T00:00:00+01:00", "2024-05-07T23:59:59+01:00",
         "Middle"},
        {"latest in the cut last day", "2024-05-01T00:00:00+01:00", "2024-05-09T12:00:00+01:00",
         "New"},
        {"a later name stays outside", "2024-05-01T00:00:00+01:00", "2024-05-06T08:59:59+01:00",
         "Old"},
        {"only the cut first day", "2024-05-09T09:59:59+01:00", "2024-05-09T10:00:00+01:00", "New"},
        {"same second: stored last", "2024-05-01T00:00:00+01:00", "2024-05-20T00:00:00+01:00",
         "Last"},
        {"same second in whole days", "2024-05-09T00:00:00+01:00", "2024-05-09T23:59:59+01:00",
         "Last"},
    };
    TempFolder dir;
    EventStore store;
    std::string error;
    ASSERT_TRUE(store.open(dir.file("events.db"), &error)) << error;
    // Out of time order, and in two batches, as an import may bring them.
    ASSERT_TRUE(store.insert({{at("2024-05-09T10:00:00+01:00"), "cam-1", "New", "parking"},
                              {at("2024-05-02T08:00:00+01:00"), "cam-1", "Old", "parking"},
                              {at("2024-05-09T18:00:00+01:00"), "cam-1", "Earlier", "parking"},
                              {at("2024-05-06T09:00:00+01:00"), "cam-1", "Middle", "parking"}},
                             &error))
        << error;
    ASSERT_TRUE(store.insert({{at("2024-05-09T18:00:00+01:00"), "cam-1", "Second last", "parking"},
                              {at("2024-05-03T08:00:00+01:00"), "cam-1", "Old", "parking"},
                              {at("2024-05-09T18:00:00+01:00"), "cam-1", "Last", "parking"}},
                             &error))
        << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TaskCounts> byTask;
        ASSERT_TRUE(store.countByTask(at(c.start), at(c.end), byTask, &error)) << error;
        ASSERT_EQ(byTask.size(), 1u);
        EXPECT_EQ(byTask[0].taskName, c.taskName);
    }
}

TEST(EventStoreRules, TypesAreOrderedByCountThenByType)
{
    ScopedTz tz("UTC");
    TempFolder dir;
    EventStore store;
    std::string error;
    ASSERT_TRUE(store.open(dir.file("events.db"), &error)) << error;
    // Counts: loitering 3, PeopleCounting 2, linedetection 2, parking 2, fielddetection 1.
    // Bytewise, capitals come first.
    std::vector<Event> events;
    const int64_t day = at("2024-07-01T00:00:00Z");
    int64_t t = day + 3600;
    for (const char* type :
         {"parking", "linedetection", "loitering", "PeopleCounting", "loitering", "fielddetection",
          "parking", "linedetection", "PeopleCounting", "loitering"})
        events.push_back({t += 60, "cam-1", "Cam", type});
    ASSERT_TRUE(store.insert(events, &error)) << error;
    const TypeCounts expected = {{"loitering", 3},
                                 {"PeopleCounting", 2},
                                 {"linedetection", 2},
                                 {"parking", 2},
                                 {"fielddetection", 1}};
    for (const auto& [s, e] : std::vector<std::pair<int64_t, int64_t>>{
             {day, day + 86399}, {day + 1000, day + 86399}, {day - 86400, day + 2 * 86400}}) {
        TypeCounts byType;
        ASSERT_TRUE(store.countByEventType(s, e, byType, &error)) << error;
        EXPECT_EQ(byType, expected);
        std::vector<DayBucket> byTime;
        ASSERT_TRUE(store.countByTime(s, e, byTime, &error)) << error;
        const auto it = std::find_if(byTime.begin(), byTime.end(),
                                     [&](const DayBucket& b) { return b.dayStart == day; });
        ASSERT_NE(it, byTime.end());
        EXPECT_EQ(it->counts, expected);
    }
}

// Counts that another program damaged are refused, never read as other numbers.
TEST(EventStoreSummaries, DamagedCountsAreRefused)
{
    ScopedTz tz("UTC");
    struct Case
    {
        const char* name;
        const char* sql;
    };
    const Case cases[] = {
        {"cut off", "UPDATE day_task_counts SET counts = x'0181'"},
        {"unknown type", "UPDATE day_task_counts SET counts = x'6301'"},
        {"unknown task", "UPDATE day_task_counts SET task = task + 1000"},
    };
    const int64_t day = at("2024-08-01T00:00:00Z");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        EventStore store;
        std::string error;
        ASSERT_TRUE(store.open(dir.file("events.db"), &error)) << error;
        ASSERT_TRUE(store.insert({{day + 60, "cam-1", "Gate", "parking"}}, &error)) << error;
        RawDb(dir.file("events.db")).exec(c.sql);
        std::vector<TaskCounts> byTask;
        EXPECT_FALSE(store.countByTask(day, day + 86399, byTask, &error));
        EXPECT_NE(error, "");
        EXPECT_TRUE(byTask.empty());
    }
}

// Periods that start and end on and next to the seconds where hours (of UTC) and local days turn:
// every answer holds exactly the events inside, in a zone whose hours and days turn at different
// seconds and in one where they agree.
TEST(EventStoreRules, PeriodsEndingNextToHourAndDayTurnsCountExactly)
{
    for (const char* zone : {"Asia/Kolkata", "UTC"}) {
        SCOPED_TRACE(zone);
        ScopedTz tz(zone);
        TempFolder dir;
        EventStore store;
        std::string error;
        ASSERT_TRUE(store.open(dir.file("events.db"), &error)) << error;
        const int64_t midnight = localDayStart({2024, 3, 5});
        const int64_t hour = at("2024-03-05T12:00:00Z");
        std::vector<int64_t> times;
        for (int64_t turn : {midnight, hour, hour + 3600, midnight + 86400})
            for (int64_t d : {-3601, -3600, -1, 0, 1, 3599, 3600})
                times.push_back(turn + d);
        std::vector<Event> events;
        for (int64_t t : times)
            events.push_back({t, "cam-" + std::to_string(t % 3), "Cam", "parking"});
        ASSERT_TRUE(store.insert(events, &error)) << error;
        std::vector<int64_t> ends = times;
        for (int64_t t : times)
            ends.push_back(t - 1);
        std::sort(ends.begin(), ends.end());
        for (int64_t s : ends) {
            for (int64_t e : ends) {
                if (e < s)
                    continue;
                const int64_t inside = std::count_if(times.begin(), times.end(),
                                                     [&](int64_t t) { return t >= s && t <= e; });
                TypeCounts byType;
                std::vector<TaskCounts> byTask;
                std::vector<DayBucket> byTime;
                ASSERT_TRUE(store.countByEventType(s, e, byType, &error) &&
                            store.countByTask(s, e, byTask, &error) &&
                            store.countByTime(s, e, byTime, &error))
                    << error;
                int64_t taskTotal = 0, timeTotal = 0;
                for (const auto& task : byTask)
                    for (const auto& [type, n] : task.counts)
                        taskTotal += n;
                for (const auto& day : byTime)
                    for (const auto& [type, n] : day.counts)
                        timeTotal += n;
                const int64_t typeTotal = byType.empty() ? 0 : byType[0].second;
                ASSERT_EQ(typeTotal, inside) << s << ".." << e;
                ASSERT_EQ(taskTotal, inside) << s << ".." << e;
                ASSERT_EQ(timeTotal, inside) << s << ".." << e;
            }
        }
    }
}

namespace {

// A store as another program writes it: the events table alone (no indexes, no count tables), the
// rows in no order of time. Tasks with an even number keep one name throughout; the others are
// renamed now and then, so both ways of naming a task's hours are asked.
void writeForeignStore(const std::string& path, std::mt19937& rng, int64_t from, int64_t to,
                       size_t n)
{
    RawDb db(path);
    db.exec("CREATE TABLE events(time INTEGER NOT NULL, task_id TEXT NOT NULL,"
            " task_name TEXT NOT NULL, event_type TEXT NOT NULL)");
    db.exec("BEGIN");
    for (Event e : randomEvents(rng, from, to, n)) {
        const int task = std::stoi(e.taskId.substr(5));
        if (task % 2 == 0)
            e.taskName = "Sole " + std::to_string(task);
        db.insert(e);
    }
    db.exec("COMMIT");
}

bool hasIndex(RawDb& db)
{
    return db.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND"
                     " name = 'idx_events_time_task'") == 1;
}

} // namespace

// A store of another program is prepared on a thread of its own; answers asked meanwhile wait for
// it and equal SQL over the events, in zones with odd days.
TEST(EventStorePrepare, ForeignStoreAnswersRightWhilePreparedInTheBackground)
{
    for (const ZoneCase& z : {kZones[1], kZones[3]}) {
        SCOPED_TRACE(z.name);
        ScopedTz tz(z.tz);
        TempFolder dir;
        const std::string path = dir.file("events.db");
        std::mt19937 rng(21);
        writeForeignStore(path, rng, at(z.from), at(z.to), 4000);
        EventStore store;
        std::string error;
        ASSERT_TRUE(store.open(path, &error, EventStore::Prepare::Later)) << error;
        RawDb db(path);
        EXPECT_FALSE(hasIndex(db)); // open itself left the work for later
        ASSERT_TRUE(store.needsPreparing());
        std::promise<bool> prepared;
        store.prepareInBackground(
            std::chrono::seconds(60),
            [&](bool ok, const std::string&, double) { prepared.set_value(ok); });
        const int64_t start = localDayStart(localDateOf(at(z.from))); // whole days from here
        expectAnswersMatchSql(store, db, start + 86400, at(z.to) - 86400);
        expectAnswersMatchSql(store, db, at(z.from) + 5000, at(z.to) - 7777);
        EXPECT_TRUE(prepared.get_future().get());
        EXPECT_TRUE(hasIndex(db));
        EXPECT_EQ(db.scalar("SELECT stale FROM summary_state"), 0);
        EXPECT_FALSE(store.needsPreparing());
    }
}

// An answer waits for a preparation no longer than its bound, and says why it did not answer;
// once the preparation is done, answers are right. Another program's write transaction holds
// the preparation (it waits for the lock), so the answer comes while it runs.
TEST(EventStorePrepare, AnswerWaitsBoundedlyForAPreparation)
{
    ScopedTz tz("Europe/Berlin");
    TempFolder dir;
    const std::string path = dir.file("events.db");
    std::mt19937 rng(5);
    const int64_t from = at("2024-10-20T00:00:00Z"), to = at("2024-11-05T00:00:00Z");
    writeForeignStore(path, rng, from, to, 2000);
    EventStore store;
    std::string error;
    ASSERT_TRUE(store.open(path, &error, EventStore::Prepare::Later)) << error;
    RawDb writer(path);
    writer.exec("BEGIN IMMEDIATE");
    std::promise<bool> prepared;
    store.prepareInBackground(std::chrono::milliseconds(0),
                              [&](bool ok, const std::string&, double) { prepared.set_value(ok); });
    TypeCounts byType;
    EXPECT_FALSE(store.countByEventType(from, to, byType, &error));
    EXPECT_EQ(error, kPreparingError);
    EXPECT_TRUE(byType.empty());
    writer.exec("COMMIT");
    EXPECT_TRUE(prepared.get_future().get());
    RawDb db(path);
    expectAnswersMatchSql(store, db, from + 3000, to - 3000);
}

// A store that was never prepared is prepared by its first answer when nobody started it.
TEST(EventStorePrepare, FirstAnswerPreparesWhenNothingElseDid)
{
    ScopedTz tz("Asia/Kolkata");
    TempFolder dir;
    const std::string path = dir.file("events.db");
    std::mt19937 rng(8);
    const int64_t from = at("2024-02-20T00:00:00Z"), to = at("2024-03-10T00:00:00Z");
    writeForeignStore(path, rng, from, to, 1500);
    EventStore store;
    std::string error;
    ASSERT_TRUE(store.open(path, &error, EventStore::Prepare::Later)) << error;
    RawDb db(path);
    expectAnswersMatchSql(store, db, from + 100, to - 100);
    EXPECT_TRUE(hasIndex(db));
}

namespace {

// What the hour buckets must hold, from SQLite alone: events grouped by their local hour and the
// offset in force (so that an hour that daylight saving repeats is two groups), keyed by the label
// a device gives that hour.
std::map<std::string, TypeCounts> hourCountsFromSql(RawDb& db, int64_t start, int64_t end)
{
    std::map<std::string, std::map<std::string, int64_t>> groups;
    db.rows("SELECT strftime('%Y-%m-%dT%H:00:00', time, 'unixepoch', 'localtime'),"
            " CAST(strftime('%s', time, 'unixepoch', 'localtime') AS INTEGER) - time,"
            " event_type, COUNT(*) FROM events WHERE time BETWEEN ?1 AND ?2 GROUP BY 1, 2, 3",
            {start, end}, [&](sqlite3_stmt* st) {
                const std::string label =
                    text(st, 0) + formatOffset(static_cast<int>(sqlite3_column_int64(st, 1)));
                groups[label][text(st, 2)] = sqlite3_column_int64(st, 3);
            });
    std::map<std::string, TypeCounts> out;
    for (const auto& [label, counts] : groups)
        out[label] = deviceOrder(counts);
    return out;
}

} // namespace

// Buckets of local hours: 24 a day, 23 and 25 on the days that the clocks change, labelled with the
// hour's local start and offset; each bucket's counts equal SQL over the events of that local hour,
// also when the period starts or ends inside an hour.
TEST(EventStoreHours, LocalHoursOfOrdinaryAndDaylightSavingDays)
{
    struct Case
    {
        const char* name;
        const char* tz;
        CivilDate date;
        size_t hours;
    };
    const Case cases[] = {
        {"Berlin spring", "Europe/Berlin", {2026, 3, 29}, 23},
        {"Berlin autumn", "Europe/Berlin", {2026, 10, 25}, 25},
        {"Berlin ordinary", "Europe/Berlin", {2026, 3, 30}, 24},
        {"New York autumn", "America/New_York", {2026, 11, 1}, 25},
        {"Kolkata half-hour offset", "Asia/Kolkata", {2026, 3, 29}, 24},
        {"UTC", "UTC", {2026, 10, 25}, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTz tz(c.tz);
        TempFolder dir;
        EventStore store;
        std::string error;
        ASSERT_TRUE(store.open(dir.file("events.db"), &error)) << error;
        const int64_t dayStart = localDayStart(c.date);
        const int64_t dayEnd = localDayStart(addDays(c.date, 1)) - 1;
        std::mt19937 rng(17);
        ASSERT_TRUE(store.insert(randomEvents(rng, dayStart - 86400, dayEnd + 86400, 3000), &error))
            << error;
        RawDb db(dir.file("events.db"));

        std::vector<DayBucket> hours;
        ASSERT_TRUE(store.countByTime(dayStart, dayEnd, hours, &error, TimeSpan::Hour)) << error;
        ASSERT_EQ(hours.size(), c.hours);
        std::map<std::string, TypeCounts> answered;
        for (size_t i = 0; i < hours.size(); ++i) {
            EXPECT_EQ(hours[i].label, formatLocalTimeText(hours[i].dayStart));
            EXPECT_EQ(hours[i].label.substr(13, 6), ":00:00") << hours[i].label;
            if (i > 0) {
                EXPECT_GT(hours[i].dayStart, hours[i - 1].dayStart);
            }
            EXPECT_TRUE(answered.emplace(hours[i].label, hours[i].counts).second)
                << "two buckets labelled " << hours[i].label;
        }
        EXPECT_EQ(hours.front().dayStart, dayStart);
        for (auto it = answered.begin(); it != answered.end();)
            it = it->second.empty() ? answered.erase(it) : std::next(it);
        EXPECT_EQ(answered, hourCountsFromSql(db, dayStart, dayEnd));

        // Cut inside the first and the last hour: they keep their labels, their counts shrink.
        const int64_t from = dayStart + 1200, to = dayEnd - 1500;
        ASSERT_TRUE(store.countByTime(from, to, hours, &error, TimeSpan::Hour)) << error;
        ASSERT_EQ(hours.size(), c.hours);
        EXPECT_EQ(hours.front().dayStart, dayStart);
        answered.clear();
        for (const DayBucket& b : hours)
            if (!b.counts.empty())
                answered[b.label] = b.counts;
        EXPECT_EQ(answered, hourCountsFromSql(db, from, to));
    }
}

// The longest period a device takes, 31 days and an hour, in hours across a change of the clocks:
// one bucket per local hour, and together they hold what the period's count by type holds.
TEST(EventStoreHours, ThirtyOneDaysAndAnHourInHours)
{
    ScopedTz tz("Europe/Berlin");
    TempFolder dir;
    EventStore store;
    std::string error;
    ASSERT_TRUE(store.open(dir.file("events.db"), &error)) << error;
    const int64_t start = localDayStart({2026, 10, 10}) + 1800;
    const int64_t end = start + 31 * 86400 + 3600;
    std::mt19937 rng(4);
    ASSERT_TRUE(store.insert(randomEvents(rng, start - 7200, end + 7200, 5000), &error)) << error;
    std::vector<DayBucket> hours;
    ASSERT_TRUE(store.countByTime(start, end, hours, &error, TimeSpan::Hour)) << error;
    // Hours of time, not of the clock: 25 October's extra hour is one of them.
    EXPECT_EQ(hours.size(), 31u * 24 + 2); // + the hour past 31 days, the first one cut at :30
    std::map<std::string, int64_t> summed;
    for (const DayBucket& b : hours)
        for (const auto& [type, n] : b.counts)
            summed[type] += n;
    TypeCounts byType;
    ASSERT_TRUE(store.countByEventType(start, end, byType, &error)) << error;
    EXPECT_EQ(deviceOrder(summed), byType);
    RawDb db(dir.file("events.db"));
    std::map<std::string, TypeCounts> answered;
    for (const DayBucket& b : hours)
        if (!b.counts.empty())
            answered[b.label] = b.counts;
    EXPECT_EQ(answered, hourCountsFromSql(db, start, end));
}
