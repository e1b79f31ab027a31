// The picked period of each device on a real SQLite file: what is saved reads back per device,
// and a damaged, held or read-only file never stops the dashboard.
#include "DamagedFiles.h"
#include "LockHolder.h"
#include "TempDir.h"
#include "Unprivileged.h"

#include "EventDashboard/logical/PeriodChoiceStore.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>

using EventDashboard::TimeBucket;
using EventDashboard::CPeriodChoiceStore;
using EventDashboard::PeriodChoice;
using EventDashboard::PeriodName;
using EventDashboard::StoredPeriod;
using EventDashboard::StoreFileProblem;

namespace {

// Leaving out the bucket stores a period without one, which has to read back as an empty optional
// and not as some default bucket.
StoredPeriod stored(PeriodChoice choice, std::optional<TimeBucket> bucket = std::nullopt)
{
    return StoredPeriod{choice, bucket};
}

// Saves all rows through one store and reads them through another, so the values come from the
// file and not from the first object's memory.
TEST(PeriodChoiceStore, EachChoiceReadsBackForItsDeviceOnly)
{
    TempDir dir;
    const std::string path = dir.file("EventDashboardPeriods");
    // Covers a name with and without a bucket and a custom range across a year's end. The last id
    // holds a quote and SQL text: it has to be handled as plain data, or the statement would break
    // or the table be lost.
    const std::pair<std::string, StoredPeriod> saved[] = {
        {"dev-today", stored(PeriodChoice::named(PeriodName::Today), TimeBucket::Hour)},
        {"dev-12m", stored(PeriodChoice::named(PeriodName::Last12Months))},
        {"dev-custom", stored(PeriodChoice::custom(QDate(2025, 12, 30), QDate(2026, 2, 14)),
                              TimeBucket::Week)},
        {"dev-'; DROP TABLE PeriodChoice; --", stored(PeriodChoice::named(PeriodName::LastWeek))},
    };
    {
        CPeriodChoiceStore store(path);
        for (const auto& [id, period] : saved)
            ASSERT_TRUE(store.save(id, period)) << id;
    }
    CPeriodChoiceStore store(path);
    // Reading starts after the last save, so a save that touched another device's row would show
    // here.
    for (const auto& [id, period] : saved) {
        const auto got = store.load(id);
        ASSERT_TRUE(got) << id;
        EXPECT_TRUE(*got == period) << id;
    }
    // A device without a row gives an empty result, and the next check shows that this does not
    // count as a problem with the file.
    EXPECT_FALSE(store.load("dev-other"));
    EXPECT_EQ(store.problem().kind, StoreFileProblem::Kind::None);
}

// A save replaces the whole record of a device. The first choice has days and a bucket, the second
// neither, so anything left over from the first would show.
TEST(PeriodChoiceStore, ALaterChoiceReplacesAndRemoveForgets)
{
    TempDir dir;
    CPeriodChoiceStore store(dir.file("EventDashboardPeriods"));
    ASSERT_TRUE(store.save("dev", stored(PeriodChoice::custom(QDate(2026, 1, 1), QDate(2026, 1, 9)),
                                         TimeBucket::Day)));
    ASSERT_TRUE(store.save("dev", stored(PeriodChoice::named(PeriodName::ThisMonth))));
    const auto got = store.load("dev");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->choice.name, PeriodName::ThisMonth);
    EXPECT_FALSE(got->choice.from.isValid()); // the custom days went with their choice
    EXPECT_FALSE(got->bucket);
    EXPECT_TRUE(store.remove("dev"));
    EXPECT_FALSE(store.load("dev"));
    EXPECT_TRUE(store.remove("dev")); // nothing kept is not a failure
}

// A refused save must leave the earlier choice alone, so a good one is stored first and read again
// at the end.
TEST(PeriodChoiceStore, AnInvalidChoiceIsNotKept)
{
    TempDir dir;
    CPeriodChoiceStore store(dir.file("EventDashboardPeriods"));
    ASSERT_TRUE(store.save("dev", stored(PeriodChoice::named(PeriodName::Yesterday))));
    EXPECT_FALSE(store.save("dev", stored(PeriodChoice::custom(QDate(2026, 2, 2), QDate(2026, 2, 1)))));
    // The choice itself is valid here; it is the empty device id that is refused.
    EXPECT_FALSE(store.save("", stored(PeriodChoice::named(PeriodName::Today))));
    const auto got = store.load("dev");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->choice.name, PeriodName::Yesterday);
}

// Rows written by a later version or by hand: the device starts with the default period.
TEST(PeriodChoiceStore, ARowThatDoesNotReadIsNoChoice)
{
    TempDir dir;
    const std::string path = dir.file("EventDashboardPeriods");
    {
        // The store creates the file and its table, which the raw INSERTs below need, and is
        // closed before they run.
        CPeriodChoiceStore store(path);
        ASSERT_TRUE(store.save("dev-ok", stored(PeriodChoice::named(PeriodName::Today))));
    }
    // Each row has one fault: an unknown name, a wrong case, reversed days, no days, a 30
    // February, an unknown bucket. The last has a good period name, yet the row as a whole counts
    // as no choice. The values go in by position, so a change to the table's columns has to be
    // followed here.
    rawExec(path,
            "INSERT INTO PeriodChoice VALUES ('dev-name', 'last-quarter', NULL, NULL, NULL);"
            "INSERT INTO PeriodChoice VALUES ('dev-case', 'Today', NULL, NULL, NULL);"
            "INSERT INTO PeriodChoice VALUES ('dev-reversed', 'custom', '2026-02-02', '2026-02-01', NULL);"
            "INSERT INTO PeriodChoice VALUES ('dev-nodays', 'custom', NULL, NULL, NULL);"
            "INSERT INTO PeriodChoice VALUES ('dev-baddate', 'custom', '2026-02-30', '2026-03-01', NULL);"
            "INSERT INTO PeriodChoice VALUES ('dev-bucket', 'today', NULL, NULL, 'quarter');");
    CPeriodChoiceStore store(path);
    for (const char* id :
         {"dev-name", "dev-case", "dev-reversed", "dev-nodays", "dev-baddate", "dev-bucket"})
        EXPECT_FALSE(store.load(id)) << id;
    // Bad rows do not affect a good one beside them, and they are no reason to move the file
    // aside.
    EXPECT_TRUE(store.load("dev-ok"));
    EXPECT_TRUE(store.movedAsidePath().empty());
}

// One way to spoil the file, run as a test of its own.
struct Damage
{
    const char* name;
    // Called while nothing exists at the path yet, and has to leave something there. A failed
    // ASSERT inside it leaves only this function, not the test.
    std::function<void(const std::string& path)> apply;
};

class PeriodChoiceStoreDamaged : public ::testing::TestWithParam<Damage>
{
};

// Whatever stands at the path is moved aside unchanged, and the store goes on with an empty file
// without being told to.
TEST_P(PeriodChoiceStoreDamaged, IsKeptAsideAndAFreshFileTakesItsPlace)
{
    TempDir dir;
    const std::string path = dir.file("EventDashboardPeriods");
    GetParam().apply(path);
    // Taken before the store opens the path, to be compared with what was moved aside.
    const std::string before = snapshot(path);
    ASSERT_FALSE(before.empty());

    CPeriodChoiceStore store(path);
    // Two of the cases put in a row for this same id, so an empty result also shows that nothing
    // was taken over from the damaged file.
    EXPECT_FALSE(store.load("dev"));
    const std::string aside = store.movedAsidePath();
    // rfind with position 0 tests for a prefix. If nothing was moved the path is empty and the
    // check fails; what follows the prefix is left open.
    EXPECT_EQ(aside.rfind(path + ".unreadable-", 0), 0u) << aside;
    EXPECT_EQ(snapshot(aside), before) << "the damaged file was not kept as it was";
    // Once the fresh file is in place the store reports no problem; movedAsidePath() is what still
    // tells of the damage.
    EXPECT_EQ(store.problem().kind, StoreFileProblem::Kind::None) << store.problem().reason;

    ASSERT_TRUE(store.save("dev", stored(PeriodChoice::named(PeriodName::Last90Days))));
    // Opened while the first store still exists. It has to find the new file sound and not move it
    // aside again.
    CPeriodChoiceStore reopened(path);
    const auto got = reopened.load("dev");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->choice.name, PeriodName::Last90Days);
    EXPECT_TRUE(reopened.movedAsidePath().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, PeriodChoiceStoreDamaged,
    ::testing::Values(
        Damage{"Garbage",
               [](const std::string& path) {
                   // The bytes come from a formula, so each run has the same file. They start 17,
                   // 148, 23, which is not the text an SQLite file begins with.
                   std::string bytes;
                   for (int i = 0; i < 8192; ++i)
                       bytes += static_cast<char>((i * 131 + 17) & 0xff);
                   writeFile(path, bytes);
               }},
        Damage{"CutOff",
               [](const std::string& path) {
                   {
                       CPeriodChoiceStore full(path);
                       ASSERT_TRUE(full.save("dev", stored(PeriodChoice::named(PeriodName::Today))));
                   }
                   // Pages enough that half of them cut off leaves a file of broken pages.
                   rawExec(path, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                 "WHERE i < 3000) INSERT INTO PeriodChoice (ID, Period) SELECT "
                                 "'device-with-a-long-identifier-' || i, 'today' FROM n;");
                   // The first half keeps the SQLite header, so the file still looks like a
                   // database and the damage lies in the pages that are gone.
                   std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
               }},
        Damage{"FolderInItsPlace",
               [](const std::string& path) {
                   // The file inside gives the folder some content, so the comparison can show
                   // that it moved along.
                   std::filesystem::create_directory(path);
                   writeFile(path + "/note", "kept");
               }},
        Damage{"TableOfAnotherShape",
               [](const std::string& path) {
                   // A sound database this time, with a column Days where the store's table has
                   // Period. It has to be treated as unreadable too.
                   rawExec(path, "CREATE TABLE PeriodChoice (ID TEXT PRIMARY KEY, Days "
                                 "INTEGER); INSERT INTO PeriodChoice VALUES ('dev', 7);");
               }}),
    [](const auto& info) { return std::string(info.param.name); });

// While another program holds the file, each call fails at once and the file stays where it is;
// once it is free, retry() brings the store back.
TEST(PeriodChoiceStore, AFileHeldByAnotherProgramIsNotWaitedFor)
{
    TempDir dir;
    const std::string path = dir.file("EventDashboardPeriods");
    {
        CPeriodChoiceStore store(path);
        ASSERT_TRUE(store.save("dev", stored(PeriodChoice::named(PeriodName::LastMonth))));
    }
    LockHolder holder(path, -1);
    // Without the lock the calls below would succeed, so the test stops here if it was not taken.
    ASSERT_TRUE(holder.locked());
    CPeriodChoiceStore store(path);
    // Started after the store is built, so the limit covers the three calls together and not the
    // constructor.
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(store.load("dev"));
    EXPECT_FALSE(store.save("dev", stored(PeriodChoice::named(PeriodName::Today))));
    EXPECT_FALSE(store.remove("dev"));
    // A busy wait of sqlite's usual two seconds each would be far above this.
    EXPECT_LT(clock.elapsed(), 1500);
    // A held file is not a damaged one: it gets its own kind of problem and must not be moved away
    // from the program using it.
    EXPECT_EQ(store.problem().kind, StoreFileProblem::Kind::InUse);
    EXPECT_TRUE(store.movedAsidePath().empty());
    EXPECT_FALSE(store.retry());

    holder.release();
    // Waits for the holder to finish, as retry() could otherwise still meet the lock.
    ASSERT_TRUE(holder.wait());
    EXPECT_TRUE(store.retry());
    const auto got = store.load("dev");
    ASSERT_TRUE(got);
    // The save and the remove refused during the lock were not kept for later, so the old choice
    // is still there.
    EXPECT_EQ(got->choice.name, PeriodName::LastMonth);
}

// Reading goes on without the right to write: the saved choice loads, and a save fails and leaves
// the file as it was.
TEST(PeriodChoiceStore, AReadOnlyFileStillGivesItsChoices)
{
    TempDir dir;
    const std::string path = dir.file("EventDashboardPeriods");
    {
        CPeriodChoiceStore store(path);
        ASSERT_TRUE(store.save("dev", stored(PeriodChoice::named(PeriodName::ThisWeek))));
    }
    // Done after the first store is closed, since a file already open for writing stays writable
    // whatever its mode becomes.
    ASSERT_EQ(::chmod(path.c_str(), 0400), 0);
    const std::string before = readFile(path);
    AsUnprivilegedUser user(dir.path()); // root may write to a read-only file
    ASSERT_TRUE(user.ok());

    // Built after the change of user, because the rights are checked when the file is opened.
    CPeriodChoiceStore store(path);
    const auto got = store.load("dev");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->choice.name, PeriodName::ThisWeek);
    EXPECT_EQ(store.problem().kind, StoreFileProblem::Kind::ReadOnly);
    EXPECT_FALSE(store.save("dev", stored(PeriodChoice::named(PeriodName::Today))));
    EXPECT_TRUE(store.movedAsidePath().empty());
    EXPECT_EQ(readFile(path), before);
}

// The folder "gone" does not exist, and SQLite creates files but no folders. The calls return
// failure, and the problem is Unavailable, with nothing to move aside.
TEST(PeriodChoiceStore, AFolderThatCannotHoldTheFileKeepsNothing)
{
    TempDir dir;
    CPeriodChoiceStore store(dir.file("gone/EventDashboardPeriods"));
    EXPECT_FALSE(store.save("dev", stored(PeriodChoice::named(PeriodName::Today))));
    EXPECT_FALSE(store.load("dev"));
    EXPECT_EQ(store.problem().kind, StoreFileProblem::Kind::Unavailable);
    EXPECT_TRUE(store.movedAsidePath().empty());
}

} // namespace
