// Tests of the result cache on real SQLite files: what is stored reads back unchanged, per device.
#include "TempDir.h"

#include "EventDashboard/logical/ResultCache.h"

#include <gtest/gtest.h>

using EventDashboard::CachedResult;
using EventDashboard::CResultCache;

namespace {

SetupParameters settings(const std::string& id, const std::string& eventTypes, bool is7days)
{
    SetupParameters p;
    p.ID = id;
    p.EventTypes = eventTypes;
    p.Is7days = is7days;
    return p;
}

struct Results
{
    Trelvon::BAResultByTime byTime;
    Trelvon::BAResultByEventType byEventType;
    Trelvon::BAResultByTask byTask;
};

// Names with quotes, backslashes, control and multi-byte characters: the stored answer text must
// escape them so that the parser reads the same names back.
Results sample(int tasks)
{
    Results r;
    r.byTime.strTimeSpanType = "day";
    r.byTime.vecTimeResult = {{"2024-03-01T00:00:00+08:00", {{"parking", 3}, {"linedetection", 0}}},
                              {"2024-03-02T00:00:00+08:00", {}}};
    r.byEventType.mapEventCount = {{"parking", 3}, {"linedetection", 2147483647}};
    for (int i = 0; i < tasks; ++i)
        r.byTask.vecTaskResult.push_back({"task" + std::to_string(i),
                                          "Gate \"" + std::to_string(i) + "\" \\ / \u2028 Straße 北门",
                                          {{"parking", i}, {"linedetection", 1}}});
    return r;
}

void expectSame(const Results& expected, const CachedResult& got)
{
    EXPECT_EQ(got.struByTime.strTimeSpanType, expected.byTime.strTimeSpanType);
    ASSERT_EQ(got.struByTime.vecTimeResult.size(), expected.byTime.vecTimeResult.size());
    for (size_t i = 0; i < expected.byTime.vecTimeResult.size(); ++i) {
        EXPECT_EQ(got.struByTime.vecTimeResult[i].strTime,
                  expected.byTime.vecTimeResult[i].strTime);
        EXPECT_EQ(got.struByTime.vecTimeResult[i].mapEventCount,
                  expected.byTime.vecTimeResult[i].mapEventCount);
    }
    EXPECT_EQ(got.struByEventType.mapEventCount, expected.byEventType.mapEventCount);
    ASSERT_EQ(got.struByTask.vecTaskResult.size(), expected.byTask.vecTaskResult.size());
    for (size_t i = 0; i < expected.byTask.vecTaskResult.size(); ++i) {
        const Trelvon::BAResultTask& a = expected.byTask.vecTaskResult[i];
        const Trelvon::BAResultTask& b = got.struByTask.vecTaskResult[i];
        EXPECT_EQ(b.strTaskID, a.strTaskID);
        EXPECT_EQ(b.strTaskName, a.strTaskName);
        EXPECT_EQ(b.mapEventCount, a.mapEventCount);
    }
}

} // namespace

TEST(ResultCache, StoredResultsReadBackUnchangedForTheirDeviceOnly)
{
    TempDir dir;
    const QDateTime fetched = QDateTime::fromSecsSinceEpoch(1709251200);
    const Results first = sample(3);
    const Results second = sample(1000);
    {
        CResultCache cache(dir.file("EventDashboardCache"));
        ASSERT_TRUE(cache.store(settings("dev-a", "parking,", true), fetched, first.byTime,
                                first.byEventType, first.byTask));
        ASSERT_TRUE(cache.store(settings("dev-b", "parking,linedetection,", false),
                                fetched.addSecs(60), second.byTime, second.byEventType,
                                second.byTask));
    }
    // Read by a new connection, as at the next start.
    CResultCache cache(dir.file("EventDashboardCache"));
    const std::optional<CachedResult> a = cache.load("dev-a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->strDeviceID, "dev-a");
    EXPECT_EQ(a->dtFetched, fetched);
    EXPECT_TRUE(a->answers(settings("dev-a", "parking,", true)));
    expectSame(first, *a);

    const std::optional<CachedResult> b = cache.load("dev-b");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->dtFetched, fetched.addSecs(60));
    EXPECT_TRUE(b->answers(settings("dev-b", "parking,linedetection,", false)));
    expectSame(second, *b);

    EXPECT_FALSE(cache.load("dev-c"));
}

TEST(ResultCache, ALaterStoreReplacesTheDevicesResult)
{
    TempDir dir;
    CResultCache cache(dir.file("EventDashboardCache"));
    const QDateTime fetched = QDateTime::fromSecsSinceEpoch(1709251200);
    const Results before = sample(5);
    const Results after = sample(2);
    ASSERT_TRUE(cache.store(settings("dev-a", "parking,", true), fetched, before.byTime,
                            before.byEventType, before.byTask));
    ASSERT_TRUE(cache.store(settings("dev-a", "linedetection,", false), fetched.addSecs(1800),
                            after.byTime, after.byEventType, after.byTask));
    const std::optional<CachedResult> got = cache.load("dev-a");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->dtFetched, fetched.addSecs(1800));
    EXPECT_FALSE(got->answers(settings("dev-a", "parking,", true)));
    EXPECT_TRUE(got->answers(settings("dev-a", "linedetection,", false)));
    expectSame(after, *got);
}

// The counts of the period before come back with the result, so a result shown from the cache
// keeps its trend; a later result without them reads back without, also from a file whose table
// was made before the column existed.
TEST(ResultCache, ThePreviousPeriodIsKeptWithTheResultWhenThereIsOne)
{
    for (const bool olderTable : {false, true}) {
        SCOPED_TRACE(olderTable ? "table without the column" : "new file");
        TempDir dir;
        if (olderTable) {
            Quarndb::CSQLite3Conn conn;
            conn.Open(dir.file("EventDashboardCache"), true, "");
            ASSERT_TRUE(conn.Execute(
                "CREATE TABLE ResultCache (ID TEXT PRIMARY KEY NOT NULL, EventTypes TEXT, "
                "Is7days INTEGER, FetchedAt INTEGER, ByTime TEXT, ByEventType TEXT, ByTask TEXT)"));
        }
        const QDateTime fetched = QDateTime::fromSecsSinceEpoch(1709251200);
        const Results current = sample(2);
        Trelvon::BAResultByEventType previous;
        previous.mapEventCount = {{"parking", 7}, {"linedetection", 0}};
        {
            CResultCache cache(dir.file("EventDashboardCache"));
            ASSERT_TRUE(cache.store(settings("dev-a", "parking,", true), fetched, current.byTime,
                                    current.byEventType, current.byTask, &previous));
        }
        CResultCache cache(dir.file("EventDashboardCache"));
        const std::optional<CachedResult> got = cache.load("dev-a");
        ASSERT_TRUE(got);
        expectSame(current, *got);
        ASSERT_TRUE(got->optPrevious);
        EXPECT_EQ(got->optPrevious->mapEventCount, previous.mapEventCount);

        ASSERT_TRUE(cache.store(settings("dev-a", "parking,", true), fetched.addSecs(1800),
                                current.byTime, current.byEventType, current.byTask));
        const std::optional<CachedResult> without = cache.load("dev-a");
        ASSERT_TRUE(without);
        EXPECT_FALSE(without->optPrevious);
    }
}

TEST(ResultCache, AnUnusableFileStoresNothingAndReadsAsNothingCached)
{
    TempDir dir;
    // A folder where the file should be: sqlite cannot open it.
    CResultCache cache(dir.path());
    const Results r = sample(1);
    EXPECT_FALSE(cache.store(settings("dev-a", "parking,", true),
                             QDateTime::fromSecsSinceEpoch(1709251200), r.byTime, r.byEventType,
                             r.byTask));
    EXPECT_FALSE(cache.load("dev-a"));
}
