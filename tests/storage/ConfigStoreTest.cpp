// Tests of the dashboard's settings store on real SQLite files, including files it cannot use.
#include "LockHolder.h"
#include "DamagedFiles.h"
#include "TempDir.h"
#include "Unprivileged.h"

#include "EventDashboard/logical/EventDashboardCfgDB.h"
#include "EventDashboard/logical/XCSGuard.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <thread>

using EventDashboard::CEventDashboardCfgDB;

namespace {

// Fills the five values that the table holds and leaves StartTime and EndTime at their defaults.
// The tests use the result both as input to a save and as the expected value of a later read.
SetupParameters record(const std::string& id, bool is7days, bool isHalfHour,
                       const std::string& eventTypes, int eventType = 0)
{
    SetupParameters p;
    p.ID = id;
    p.Is7days = is7days;
    p.IsHalfHour = isHalfHour;
    p.EventTypes = eventTypes;
    p.EventType = eventType;
    return p;
}

// A record with recognisable values in each field, passed as the output of a read. If a read that
// finds no row or fails writes into its output anyway, the comparison with a fresh marked() shows
// it.
SetupParameters marked()
{
    SetupParameters p = record("untouched", false, false, "marker,", 99);
    p.StartTime = "2024-01-01T00:00:00+08:00";
    p.EndTime = "2024-01-07T23:59:59+08:00";
    return p;
}

// Compares only what has a column in EventDashboardCfg. The start and end time have none, so a
// record that came back from the database can differ in them and still be equal here. EXPECT
// rather than ASSERT reports several differing fields in one run.
void expectSameStored(const SetupParameters& a, const SetupParameters& b)
{
    EXPECT_EQ(a.ID, b.ID);
    EXPECT_EQ(a.EventType, b.EventType);
    EXPECT_EQ(a.Is7days, b.Is7days);
    EXPECT_EQ(a.IsHalfHour, b.IsHalfHour);
    EXPECT_EQ(a.EventTypes, b.EventTypes);
}

// The stricter comparison, times included, for checks that a read left its output untouched.
void expectSame(const SetupParameters& a, const SetupParameters& b)
{
    expectSameStored(a, b);
    EXPECT_EQ(a.StartTime, b.StartTime);
    EXPECT_EQ(a.EndTime, b.EndTime);
}

// Writes rows directly, bypassing the store, as another tool (or an older version) might have.

class ConfigStoreTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps gtest from running the test body, so no test builds a
    // database path from an empty folder name.
    void SetUp() override { ASSERT_FALSE(dir.path().empty()); }
    // Gives the path only and creates nothing; the file appears when a store or rawExec opens it.
    std::string db() const { return dir.file("EventDashboard"); }
    // gtest builds a new fixture object for each test, so each one starts with a folder of its own
    // and no rows left by another.
    TempDir dir;
};

// An empty table counts as a successful read: LoadConfigFromDB returns true and leaves the record
// alone. False is kept for a file that could not be read, as the ConfigStoreUnusable cases show.
TEST_F(ConfigStoreTest, FreshFileHasAnEmptyTable)
{
    CEventDashboardCfgDB store(db());
    EXPECT_TRUE(store.IsConfigTableEmpty());
    SetupParameters p = marked();
    EXPECT_TRUE(store.LoadConfigFromDB(p));
    expectSame(p, marked());
    // The file must be readable and writable by its owner and closed to group and others.
    EXPECT_EQ(modeOf(db()), 0600);
}

TEST_F(ConfigStoreTest, LastRowWinsAndQueryByIdFindsItsOwnRow)
{
    CEventDashboardCfgDB store(db());
    const SetupParameters a = record("device-A", true, false, "linedetection,", 0);
    const SetupParameters b = record("device-B", false, true, "fielddetection,regionEntrance,", 3);
    ASSERT_TRUE(store.SaveConfigToDB(a));
    ASSERT_TRUE(store.SaveConfigToDB(b));
    EXPECT_FALSE(store.IsConfigTableEmpty());

    // LoadConfigFromDB takes no key. With two rows in the table it must deliver device-B, the one
    // saved last, and overwrite the marker values, for example EventType 99 with 3.
    SetupParameters all = marked();
    ASSERT_TRUE(store.LoadConfigFromDB(all));
    expectSameStored(all, b);

    // For GetConfigByDeviceGUID the ID is the input that selects the row, and the other stored
    // fields are output. Here 99 must become the 0 of device-A although device-B was written
    // later.
    SetupParameters byId = marked();
    byId.ID = "device-A";
    ASSERT_TRUE(store.GetConfigByDeviceGUID(byId));
    expectSameStored(byId, a);
}

// True means that the query ran, not that a row was found. A caller that has to know whether the
// device exists must look at the record, which stays as it was, ID included.
TEST_F(ConfigStoreTest, UnknownIdLeavesTheRecordAsItWas)
{
    CEventDashboardCfgDB store(db());
    ASSERT_TRUE(store.SaveConfigToDB(record("device-A", true, true, "a,")));
    SetupParameters p = marked();
    p.ID = "device-Z";
    SetupParameters expected = p;
    EXPECT_TRUE(store.GetConfigByDeviceGUID(p));
    expectSame(p, expected);
}

TEST_F(ConfigStoreTest, StartAndEndTimeSurviveALoad)
{
    CEventDashboardCfgDB store(db());
    // The ID is the one marked() carries, so the read below finds this row without setting p.ID.
    ASSERT_TRUE(store.SaveConfigToDB(record("untouched", true, true, "x,")));
    SetupParameters p = marked();
    ASSERT_TRUE(store.GetConfigByDeviceGUID(p));
    EXPECT_EQ(p.StartTime, marked().StartTime);
    EXPECT_EQ(p.EndTime, marked().EndTime);
    EXPECT_TRUE(p.Is7days) << "the stored values did arrive";
}

// Each case goes through insert, read, update and read again, so the text passes through both
// writing statements and the lookup by ID. A value pasted into the SQL text instead of being bound
// would break at the first quote.
TEST_F(ConfigStoreTest, AnyCharactersRoundTrip)
{
    struct Case
    {
        const char* name;
        std::string id;
        std::string eventTypes;
    };
    // The IDs must differ from each other, since a second insert of the same ID fails and the
    // final count relies on one row per case. When adding bytes in hex, note that an escape runs
    // on for as long as hex digits follow; here the letters v and n end it.
    const std::vector<Case> cases = {
        {"single quotes", "dev'ice'", "line'detection,'"},
        {"drop table", "x'; DROP TABLE EventDashboardCfg; --",
         "'; DROP TABLE EventDashboardCfg; --"},
        {"double quotes and backslash", "a\"b\\c", "\"\\%s%d%n,"},
        {"utf8", "\xE5\x8C\x97\xE9\x97\xA8", "\xC3\xA9v\xC3\xA9nement,"},
        {"longer than the old buffers", std::string(5000, 'i'), std::string(9000, 'e')},
    };
    CEventDashboardCfgDB store(db());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SetupParameters saved = record(c.id, false, true, c.eventTypes, 7);
        ASSERT_TRUE(store.SaveConfigToDB(saved));
        SetupParameters read;
        read.ID = c.id;
        ASSERT_TRUE(store.GetConfigByDeviceGUID(read));
        expectSameStored(read, saved);

        // The added quote gives the update a quote to cope with even in cases whose text had none.
        SetupParameters modified = saved;
        modified.EventTypes = c.eventTypes + "'";
        ASSERT_TRUE(store.ModifyByDeviceGUID(modified));
        ASSERT_TRUE(store.GetConfigByDeviceGUID(read));
        EXPECT_EQ(read.EventTypes, modified.EventTypes);
    }
    // Five inserts and five updates must leave exactly five rows. A smaller number, or a failing
    // query, would mean that one of the texts had been run as SQL.
    Quarndb::CSQLite3Recordset rows;
    ASSERT_TRUE(store.QuerySQL("SELECT count(*) FROM EventDashboardCfg", rows));
    EXPECT_EQ(rows.GetInt(0), static_cast<int>(cases.size()))
        << "the table and every row are still there";
}

// SaveConfigToDB only inserts, so it returns false for an ID that is already there and does not
// replace the row. Callers fall back on ModifyByDeviceGUID, which must change that device's row
// and leave device-B with "b,".
TEST_F(ConfigStoreTest, InsertFailsForAKnownDeviceThenUpdateTakesOver)
{
    CEventDashboardCfgDB store(db());
    ASSERT_TRUE(store.SaveConfigToDB(record("device-A", true, true, "a,")));
    ASSERT_TRUE(store.SaveConfigToDB(record("device-B", true, true, "b,")));
    const SetupParameters changed = record("device-A", false, false, "c,d,", 0);
    EXPECT_FALSE(store.SaveConfigToDB(changed));
    EXPECT_TRUE(store.ModifyByDeviceGUID(changed));

    SetupParameters a;
    a.ID = "device-A";
    ASSERT_TRUE(store.GetConfigByDeviceGUID(a));
    expectSameStored(a, changed);
    SetupParameters b;
    b.ID = "device-B";
    ASSERT_TRUE(store.GetConfigByDeviceGUID(b));
    EXPECT_EQ(b.EventTypes, "b,") << "the update touched only its own row";
}

TEST_F(ConfigStoreTest, NonZeroFlagsReadAsTrue)
{
    {
        CEventDashboardCfgDB store(db()); // creates the table
    }
    // The values go in as ID, EventType, Is7days, IsHalfHour, EventTypes. In the 'wide' row
    // 4294967296 is 2^32, whose low 32 bits are all zero: a flag cut down to 32 bits before the
    // test would read as false, and the event type would become 0. Expected are true for the flags
    // and INT32_MAX, the nearest int, for the type.
    rawExec(
        db(),
        "INSERT INTO EventDashboardCfg VALUES ('five', 1, 5, -1, 'x,');"
        "INSERT INTO EventDashboardCfg VALUES ('zero', 2, 0, 0, '');"
        "INSERT INTO EventDashboardCfg VALUES ('text', 3, '1', '2', 'y,');"
        "INSERT INTO EventDashboardCfg VALUES ('wide', 4294967296, 4294967296, -4294967296, 'z,');");
    CEventDashboardCfgDB store(db());
    struct Case
    {
        const char* id;
        bool is7days;
        bool isHalfHour;
        int eventType;
    };
    // Each element names Case because a range-for over a braced list needs one common element type
    // to deduce.
    for (const Case& c : {Case{"five", true, true, 1}, Case{"zero", false, false, 2},
                          Case{"text", true, true, 3}, Case{"wide", true, true, INT32_MAX}}) {
        SCOPED_TRACE(c.id);
        SetupParameters p = marked();
        p.ID = c.id;
        ASSERT_TRUE(store.GetConfigByDeviceGUID(p));
        EXPECT_EQ(p.Is7days, c.is7days);
        EXPECT_EQ(p.IsHalfHour, c.isHalfHour);
        EXPECT_EQ(p.EventType, c.eventType);
    }
}

// All rows in one read give each device what its own read gives it, flags read the same way.
TEST_F(ConfigStoreTest, AllRowsAtOnceAreWhatEachDevicesOwnReadGives)
{
    {
        CEventDashboardCfgDB store(db()); // creates the table
    }
    rawExec(db(),
            "INSERT INTO EventDashboardCfg VALUES ('half', 1, 1, 1, 'x,');"
            "INSERT INTO EventDashboardCfg VALUES ('hour', 2, 0, 0, 'y,z,');"
            "INSERT INTO EventDashboardCfg VALUES ('text', 3, '1', '0', '');"
            "INSERT INTO EventDashboardCfg VALUES ('wide', 4294967296, 4294967296, -4, 'w,');");
    CEventDashboardCfgDB store(db());
    std::map<std::string, SetupParameters> all;
    ASSERT_TRUE(store.GetAllConfigs(all));
    ASSERT_EQ(all.size(), 4u);
    for (const char* id : {"half", "hour", "text", "wide"}) {
        SCOPED_TRACE(id);
        SetupParameters own;
        own.ID = id;
        ASSERT_TRUE(store.GetConfigByDeviceGUID(own));
        ASSERT_EQ(all.count(id), 1u);
        expectSameStored(all.at(id), own);
    }
    // The loop only proves that the two ways of reading agree. These fixed values also catch both
    // being wrong in the same way: 0 must be false, and -4 must be true.
    EXPECT_FALSE(all.at("hour").IsHalfHour);
    EXPECT_TRUE(all.at("wide").IsHalfHour);

    // A row written after the read is in the next one; an empty table reads as no rows.
    ASSERT_TRUE(store.SaveConfigToDB(record("new", true, false, "n,")));
    ASSERT_TRUE(store.GetAllConfigs(all));
    ASSERT_EQ(all.count("new"), 1u);
    expectSameStored(all.at("new"), record("new", true, false, "n,"));
    // The map still holds five entries from the previous read. Finding it empty afterwards shows
    // that a successful GetAllConfigs replaces the contents instead of adding to them.
    CEventDashboardCfgDB fresh(dir.file("Other"));
    ASSERT_TRUE(fresh.GetAllConfigs(all));
    EXPECT_TRUE(all.empty());
}

// The store must accept a table it did not create and keep its rows. Recreating the table on open
// would lose 'old', and the load would leave p without its ID.
TEST_F(ConfigStoreTest, TableCreatedByAnotherToolIsUsedAsItIs)
{
    rawExec(db(),
            "CREATE TABLE EventDashboardCfg (ID TEXT PRIMARY KEY NOT NULL, EventType INTEGER, "
            "Is7days INTEGER, IsHalfHour INTEGER, EventTypes TEXT);"
            "INSERT INTO EventDashboardCfg VALUES ('old', 32767, 1, 0, 'a,');");
    CEventDashboardCfgDB store(db());
    SetupParameters p;
    ASSERT_TRUE(store.LoadConfigFromDB(p));
    EXPECT_EQ(p.ID, "old");
    EXPECT_EQ(p.EventType, 32767);
}

// Files and folders the store cannot use: every operation returns false and the caller goes on.
struct UnusableCase
{
    const char* name;
    std::function<std::string(const TempDir&)> prepare; // returns the database path
    bool unprivileged; // as a user whom permissions keep out (root's writes ignore them)
};

// gtest prints the parameter of a failing case through this operator, found because it sits in the
// same namespace as the type. Without it the output would be a dump of raw bytes.
std::ostream& operator<<(std::ostream& out, const UnusableCase& c)
{
    return out << c.name;
}

// Separate from ConfigStoreTest because the parameter's prepare function receives the folder; the
// test creates its own TempDir and passes it on.
class ConfigStoreUnusable : public ::testing::TestWithParam<UnusableCase>
{
};

TEST_P(ConfigStoreUnusable, EveryOperationFailsWithoutCrashing)
{
    const UnusableCase& c = GetParam();
    TempDir dir;
    // Declared after dir and therefore destroyed before it. The switch also has to come before
    // prepare and the store, so that both run under the restricted user; cases that do not need it
    // leave the optional empty.
    std::optional<AsUnprivilegedUser> user;
    if (c.unprivileged) {
        user.emplace(dir.path());
        ASSERT_TRUE(user->ok()) << "cannot run as an unprivileged user";
    }
    const std::string path = c.prepare(dir);
    CEventDashboardCfgDB store(path);

    // False here does not mean that there are rows: a file that cannot be read gives false as
    // well. Code that fills in defaults for an empty table therefore does not mistake a failure
    // for one.
    EXPECT_FALSE(store.IsConfigTableEmpty());
    SetupParameters p = marked();
    EXPECT_FALSE(store.LoadConfigFromDB(p));
    expectSame(p, marked());
    p.ID = "dev";
    SetupParameters before = p;
    EXPECT_FALSE(store.GetConfigByDeviceGUID(p));
    expectSame(p, before);
    // A failed read must keep the map as it was, in contrast to a successful read of an empty
    // table, which clears it.
    std::map<std::string, SetupParameters> all = {{"kept", marked()}};
    EXPECT_FALSE(store.GetAllConfigs(all));
    ASSERT_EQ(all.size(), 1u);
    expectSame(all.at("kept"), marked());
    EXPECT_FALSE(store.SaveConfigToDB(record("dev", true, true, "a,")));
    EXPECT_FALSE(store.ModifyByDeviceGUID(record("dev", true, true, "a,")));
}

// The last argument turns the case name into part of the test name, so names must be unique and
// consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, ConfigStoreUnusable,
    ::testing::Values(
        UnusableCase{"FolderMissing",
                     [](const TempDir& d) { return d.file("gone/EventDashboard"); }, false},
        UnusableCase{"FolderNotWritable",
                     [](const TempDir& d) {
                         ::chmod(d.path().c_str(), 0500);
                         // With mode 0500 the folder can be listed and entered, but no file can be
                         // created in it, so there is no database to open.
                         return d.file("EventDashboard");
                     },
                     true},
        UnusableCase{"ReadOnlyFileSystem", // unwritable even for root
                     [](const TempDir&) { return std::string("/proc/EventDashboard"); }, false}),
    [](const auto& info) { return std::string(info.param.name); });


// A settings file that can be read by nobody: every read fails, nothing is written over, and the
// first Save keeps it under "<file>.unreadable-<time>" and writes a fresh file.
struct DamagedCase
{
    const char* name;
    // Leaves something unusable at the given path. It runs before the store is constructed and
    // must leave content that snapshot() can see, since the test requires a non-empty snapshot.
    std::function<void(const std::string& path)> damage;
};

std::ostream& operator<<(std::ostream& out, const DamagedCase& c)
{
    return out << c.name;
}

class ConfigStoreDamaged : public ::testing::TestWithParam<DamagedCase>
{
};

// The order carries the meaning: the snapshot is taken before the store opens the file, compared
// after the reads to show that reading changes nothing, and compared again with the moved file
// after the save.
TEST_P(ConfigStoreDamaged, ReadsFailAndSaveMovesTheFileAside)
{
    TempDir dir;
    const std::string path = dir.file("EventDashboard");
    GetParam().damage(path);
    const std::string before = snapshot(path);
    ASSERT_FALSE(before.empty());

    CEventDashboardCfgDB store(path);
    // The problem is already known after construction, before any read is asked for.
    EXPECT_EQ(store.problem().kind, EventDashboard::SettingsFileProblem::Kind::Damaged);
    EXPECT_FALSE(store.problem().reason.empty());
    EXPECT_FALSE(store.IsConfigTableEmpty());
    SetupParameters p = marked();
    EXPECT_FALSE(store.LoadConfigFromDB(p));
    expectSame(p, marked());
    std::map<std::string, SetupParameters> all;
    EXPECT_FALSE(store.GetAllConfigs(all));
    EXPECT_EQ(snapshot(path), before) << "reading changed the damaged file";
    EXPECT_TRUE(store.movedAsidePath().empty());

    ASSERT_TRUE(store.SaveConfigToDB(record("dev", false, true, "a,")));
    const std::string aside = store.movedAsidePath();
    // rfind with position 0 tests for a prefix: it can match only at the start and returns 0
    // there.
    EXPECT_EQ(aside.rfind(path + ".unreadable-", 0), 0u) << aside;
    EXPECT_EQ(snapshot(aside), before) << "the damaged file was not kept as it was";
    // The same store object recovers through the save; it does not have to be built again.
    EXPECT_EQ(store.problem().kind, EventDashboard::SettingsFileProblem::Kind::None);
    EXPECT_TRUE(store.lastWriteError().empty());

    // A second store on the same path shows that the row reached the new file and is not just held
    // by the first object.
    CEventDashboardCfgDB reopened(path);
    EXPECT_EQ(reopened.problem().kind, EventDashboard::SettingsFileProblem::Kind::None);
    SetupParameters q;
    q.ID = "dev";
    ASSERT_TRUE(reopened.GetConfigByDeviceGUID(q));
    expectSameStored(q, record("dev", false, true, "a,"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConfigStoreDamaged,
    ::testing::Values(
        DamagedCase{"NotADatabase",
                    [](const std::string& path) {
                        // SQLite recognises a database by a fixed string at the start of the file,
                        // which this text does not have.
                        writeFile(path, "ID,EventType\nthis is a CSV file, not a database\n" +
                                            std::string(2048, '#'));
                    }},
        DamagedCase{"Truncated",
                    [](const std::string& path) {
                        std::string sql = "CREATE TABLE EventDashboardCfg (ID TEXT PRIMARY KEY "
                                          "NOT NULL, EventType INTEGER, Is7days INTEGER, "
                                          "IsHalfHour INTEGER, EventTypes TEXT);";
                        // 200 rows with 100 bytes of filler each make over 20,000 bytes, which
                        // spreads the table over several database pages.
                        for (int i = 0; i < 200; ++i)
                            sql += "INSERT INTO EventDashboardCfg VALUES ('dev-" +
                                   std::to_string(i) + "', 0, 1, 1, '" + std::string(100, 'x') +
                                   "');";
                        rawExec(path, sql);
                        const auto size = std::filesystem::file_size(path);
                        // Half of the file keeps the start with its valid header, so it still
                        // looks like a database while pages that the table needs are gone.
                        std::filesystem::resize_file(path, size / 2);
                    }},
        DamagedCase{"FolderInItsPlace",
                    [](const std::string& path) {
                        // The path can be a folder too, and the save must move it aside together
                        // with the note inside.
                        std::filesystem::create_directory(path);
                        writeFile(path + "/note", "kept");
                    }},
        DamagedCase{"TableOfAnotherShape",
                    [](const std::string& path) {
                        // This is a sound SQLite file, but its table lacks the EventTypes column.
                        // It has to be treated as damaged like the others, and its row is kept in
                        // the moved file.
                        rawExec(path,
                                "CREATE TABLE EventDashboardCfg (ID TEXT PRIMARY KEY NOT NULL, "
                                "EventType INTEGER, Is7days INTEGER, IsHalfHour INTEGER);"
                                "INSERT INTO EventDashboardCfg VALUES ('dev', 1, 1, 1);");
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// Damaged again after the first one was moved aside (within the same second, or the next): the
// second Save keeps the new damaged file under a name of its own, and the first kept copy stays
// as it was.
TEST_F(ConfigStoreTest, SecondDamagedFileInTheSameSecondKeepsTheFirstCopy)
{
    const std::string path = db();
    // The names of this second and the next are taken already, as by a first damaged file.
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<std::string> kept;
    for (const int ahead : {0, 1}) {
        // The suffix has to follow the same pattern as the store's own names, in local time. With
        // another pattern the names could never collide and the test would pass without testing
        // anything. Two seconds are covered because the clock may tick before the save.
        kept.push_back(path + ".unreadable-" +
                       now.addSecs(ahead).toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString());
        writeFile(kept.back(), "kept copy " + std::to_string(ahead));
    }
    std::vector<std::string> asides;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The number and the filler letter, 'a' in round 0 and 'b' in round 1, make the two files
        // different, so a copy that was overwritten or mixed up is noticed.
        const std::string damaged = "damaged settings " + std::to_string(round) + "\n" +
                                    std::string(2048, static_cast<char>('a' + round));
        // In round 1 this overwrites the healthy database that the save of round 0 left at the
        // path; the store of that round is already destroyed.
        writeFile(path, damaged);
        CEventDashboardCfgDB store(path);
        ASSERT_EQ(store.problem().kind, EventDashboard::SettingsFileProblem::Kind::Damaged);
        ASSERT_TRUE(store.SaveConfigToDB(record("dev", true, true, "a,")));
        asides.push_back(store.movedAsidePath());
        EXPECT_EQ(readFile(asides.back()), damaged);
        // The chosen name must be neither of the two that were taken; the comparison of the
        // rounds' own names follows after the loop.
        EXPECT_EQ(std::count(kept.begin(), kept.end(), asides.back()), 0);
    }
    EXPECT_NE(asides[0], asides[1]);
    EXPECT_NE(readFile(asides[0]), readFile(asides[1]));
    for (int ahead : {0, 1})
        EXPECT_EQ(readFile(kept[static_cast<size_t>(ahead)]), "kept copy " + std::to_string(ahead));
}

TEST_F(ConfigStoreTest, ReadOnlyFileIsReadButNeverWritten)
{
    {
        CEventDashboardCfgDB store(db());
        ASSERT_TRUE(store.SaveConfigToDB(record("dev", false, false, "a,")));
    }
    // The row has to be written before the mode changes, and the content is read afterwards as the
    // reference for the final comparison.
    ASSERT_EQ(::chmod(db().c_str(), 0400), 0);
    const std::string before = readFile(db());
    AsUnprivilegedUser user(dir.path()); // root may write to a read-only file
    ASSERT_TRUE(user.ok());

    CEventDashboardCfgDB store(db());
    EXPECT_EQ(store.problem().kind, EventDashboard::SettingsFileProblem::Kind::ReadOnly);
    SetupParameters p;
    p.ID = "dev";
    ASSERT_TRUE(store.GetConfigByDeviceGUID(p));
    expectSameStored(p, record("dev", false, false, "a,"));

    EXPECT_FALSE(store.SaveConfigToDB(record("dev", true, true, "b,")));
    EXPECT_FALSE(store.ModifyByDeviceGUID(record("dev", true, true, "b,")));
    EXPECT_NE(store.lastWriteError().find("read-only"), std::string::npos)
        << store.lastWriteError();
    // A read-only file is intact, so a refused save must not move it aside as it would a damaged
    // one.
    EXPECT_TRUE(store.movedAsidePath().empty());
    EXPECT_EQ(readFile(db()), before);
}

// The store runs on the GUI thread: a lock that another program keeps is not waited for. A save
// is refused at once with the reason, and succeeds once the lock is gone.
TEST_F(ConfigStoreTest, FileHeldByAnotherProcessRefusesASaveAtOnce)
{
    // The store is open and has written before the lock is taken, so this covers a lock met by a
    // later statement; the next test covers one met while opening.
    CEventDashboardCfgDB store(db());
    ASSERT_TRUE(store.SaveConfigToDB(record("dev", true, false, "a,")));
    {
        // The inner block ends the holder's life before the save below is tried again on the same
        // store.
        LockHolder holder(db(), -1);
        ASSERT_TRUE(holder.locked());
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(store.ModifyByDeviceGUID(record("dev", true, true, "b,")));
        // Far below the 2 s that sqlite's usual busy wait took.
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_NE(store.lastWriteError().find("in use by another program"), std::string::npos)
            << store.lastWriteError();
    }
    EXPECT_TRUE(store.ModifyByDeviceGUID(record("dev", true, true, "b,")));
    SetupParameters p;
    p.ID = "dev";
    ASSERT_TRUE(store.GetConfigByDeviceGUID(p));
    expectSameStored(p, record("dev", true, true, "b,"));
}

// A file held when the store opens it: nothing is read (the callers keep their defaults) and
// nothing waits; retry() opens it once it is free, and a Save tries again by itself.
TEST_F(ConfigStoreTest, FileHeldAtOpenReadsNothingUntilARetryFindsItFree)
{
    using Kind = EventDashboard::SettingsFileProblem::Kind;
    {
        CEventDashboardCfgDB first(db());
        ASSERT_TRUE(first.SaveConfigToDB(record("dev", false, false, "a,")));
    }
    // The two rounds are the two ways out of the InUse state. "dev2" is refused in both while the
    // lock is held and gets inserted only in the second, so that insert does not meet an existing
    // ID.
    for (const bool bySave : {false, true}) {
        SCOPED_TRACE(bySave ? "opened again by a save" : "opened again by retry()");
        LockHolder holder(db(), -1);
        ASSERT_TRUE(holder.locked());
        CEventDashboardCfgDB store(db());
        EXPECT_EQ(store.problem().kind, Kind::InUse);
        EXPECT_NE(store.problem().reason.find("in use by another program"), std::string::npos);
        SetupParameters p = marked();
        // As with an unusable file, false from IsConfigTableEmpty must not be read as a sign of
        // stored rows.
        EXPECT_FALSE(store.IsConfigTableEmpty());
        EXPECT_FALSE(store.LoadConfigFromDB(p));
        expectSame(p, marked());
        EXPECT_FALSE(store.retry());
        EXPECT_FALSE(store.SaveConfigToDB(record("dev2", true, true, "b,")));
        EXPECT_EQ(store.problem().kind, Kind::InUse);

        holder.release();
        // The lock belongs to another process, so the test has to wait until it is really gone
        // before it expects the store to open the file.
        ASSERT_TRUE(holder.wait());
        if (bySave) {
            EXPECT_TRUE(store.SaveConfigToDB(record("dev2", true, true, "b,")));
        } else {
            EXPECT_TRUE(store.retry());
        }
        EXPECT_EQ(store.problem().kind, Kind::None);
        p.ID = "dev";
        ASSERT_TRUE(store.GetConfigByDeviceGUID(p));
        expectSameStored(p, record("dev", false, false, "a,"));
        // A file that was merely busy must stay in its place, even when a save was what opened it.
        EXPECT_TRUE(store.movedAsidePath().empty());
    }
}

// Four threads share one store and each alternates inserts with reads. A statement that got in the
// way of another would show up as a false return or a missing row.
TEST_F(ConfigStoreTest, StatementsFromSeveralThreadsAreSerialised)
{
    CEventDashboardCfgDB store(db());
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes it while threads are
        // running. The store and the counter can be captured by reference, as the joins below come
        // before either is destroyed.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                // Thread number and counter together make each ID unique, so no insert can fail as
                // a duplicate; 4 times 25 gives the 100 rows expected at the end.
                const SetupParameters p =
                    record("dev-" + std::to_string(t) + "-" + std::to_string(i), i % 2, true, "a,");
                if (!store.SaveConfigToDB(p))
                    ++failures;
                // Only the return value is checked, since which row is the last one depends on how
                // the threads interleave.
                SetupParameters q;
                if (!store.LoadConfigFromDB(q))
                    ++failures;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    Quarndb::CSQLite3Recordset rows;
    ASSERT_TRUE(store.QuerySQL("SELECT count(*) FROM EventDashboardCfg", rows));
    EXPECT_EQ(rows.GetInt(0), 100);
}

TEST(ConfigStoreInstance, LivesInTheComponentFolder)
{
    TempDir dir;
    // The variable must be set before the first call of Instance(), because later calls return the
    // same object and its path is already settled. Another test in this program that used
    // Instance() earlier would break the path checks below.
    ASSERT_EQ(::setenv("EVENTDASH_DATA_DIR", dir.path().c_str(), 1), 0);
    CEventDashboardCfgDB& store = CEventDashboardCfgDB::Instance();
    EXPECT_EQ(&store, &CEventDashboardCfgDB::Instance());
    ASSERT_TRUE(store.SaveConfigToDB(record("dev", true, true, "a,")));
    const std::string file = dir.path() + "/components/EventDashboard";
    EXPECT_EQ(modeOf(file), 0600);
    EXPECT_EQ(modeOf(dir.path() + "/components"), 0700);
}

TEST(XCSGuardTest, ReleaseUnlocksOnlyOnce)
{
    XCS_Mutex mutex;
    // The probe has to run on another thread: the test's own thread takes this mutex twice, so a
    // TryLock from there would not show whether it is held. If the probe does get the lock it
    // gives it back, and join() makes sure rc is written before it is read.
    auto heldElsewhere = [&mutex] {
        int rc = 0;
        std::thread([&] {
            rc = mutex.TryLock();
            if (rc == 0)
                mutex.Unlock();
        }).join();
        return rc == EBUSY;
    };
    // Counting holds: this is 1, the guard makes it 2, the first Release() brings it back to 1. If
    // the second Release() or the destructor unlocked as well, the count would reach 0 and the
    // other thread would get the mutex.
    ASSERT_EQ(mutex.Lock(), 0); // the owner's own hold
    {
        XCS_Guard guard(&mutex);
        EXPECT_TRUE(heldElsewhere());
        guard.Release();
        guard.Release();
        EXPECT_TRUE(heldElsewhere()) << "a second Release() took the owner's hold away";
    } // destructor after Release(): nothing more
    EXPECT_TRUE(heldElsewhere());
    // The one remaining hold is given back here. That the mutex is free afterwards shows that the
    // guard had not kept a hold of its own either.
    EXPECT_EQ(mutex.Unlock(), 0);
    EXPECT_FALSE(heldElsewhere());
    XCS_Guard none(nullptr); // locks nothing, unlocks nothing
}

} // namespace
