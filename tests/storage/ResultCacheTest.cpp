// Tests of the result cache on real SQLite files: what is stored reads back unchanged, per device.
#include "LockHolder.h"
#include "DamagedFiles.h"
#include "TempDir.h"

#include "EventDashboard/logical/ResultCache.h"
#include "EventDashboard/logical/StoreFile.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

using EventDashboard::CachedAnswer;
using EventDashboard::CachedResult;
using EventDashboard::CResultCache;
using EventDashboard::RequestKind;
using EventDashboard::RequestRole;
using EventDashboard::StoreFileProblem;

namespace {

// The device ID, event types and 7-day flag are what a cached result is later matched against:
// store() keeps them and answers() compares them. The tests write the event types as a list with a
// comma after each name, "parking,".
SetupParameters settings(const std::string& id, const std::string& eventTypes, bool is7days)
{
    SetupParameters p;
    p.ID = id;
    p.EventTypes = eventTypes;
    p.Is7days = is7days;
    return p;
}

// The three answers one search gives. The tests store a value of this type and hand the same value
// to expectSame() after the load.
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
    // The first day has a type counted as 0 and the second day has no types at all. Both must come
    // back as they are: a zero count is not dropped, and a day without events keeps its entry in
    // the list.
    r.byTime.vecTimeResult = {{"2024-03-01T00:00:00+08:00", {{"parking", 3}, {"linedetection", 0}}},
                              {"2024-03-02T00:00:00+08:00", {}}};
    // 2147483647 is the largest value of a signed 32-bit int, so a count at the upper limit has to
    // go through the text and back as well.
    r.byEventType.mapEventCount = {{"parking", 3}, {"linedetection", 2147483647}};
    // Each task differs in ID, name and count, so a swapped or lost entry shows up in the
    // comparison. sample(3) gives task0 to task2 with parking counts 0, 1 and 2; the number of
    // tasks is also how the tests make an answer small or large.
    for (int i = 0; i < tasks; ++i)
        r.byTask.vecTaskResult.push_back({"task" + std::to_string(i),
                                          "Gate \"" + std::to_string(i) + "\" \\ / \u2028 Straße 北门",
                                          {{"parking", i}, {"linedetection", 1}}});
    return r;
}

// The record of that kind and role the cache read back (an empty one, failing the test, when none).
template <class Record>
const Record& recordOf(const CachedResult& got, RequestKind kind,
                       RequestRole role = RequestRole::Shown)
{
    // Static because the function returns a reference: the empty record must outlive the call.
    // There is one for each Record type.
    static const Record none;
    const Record* record = got.results.find<Record>(kind, role);
    // An EXPECT and not an ASSERT, since gtest's ASSERT macros return without a value and so work
    // only in functions returning void. The test is marked failed and goes on with the empty
    // record.
    EXPECT_NE(record, nullptr);
    return record ? *record : none;
}

// Only references to the records inside a CachedResult, so that the comparison copies nothing. It
// must not outlive the result it was made from.
struct Got
{
    const Trelvon::BAResultByTime& struByTime;
    const Trelvon::BAResultByEventType& struByEventType;
    const Trelvon::BAResultByTask& struByTask;
};

// Compares the three shown answers field by field. The ASSERTs leave only this function, not the
// test that called it, so the calling test still runs its later checks after a size mismatch.
void expectSame(const Results& expected, const CachedResult& cached)
{
    const Got got{recordOf<Trelvon::BAResultByTime>(cached, RequestKind::CountByTime),
                  recordOf<Trelvon::BAResultByEventType>(cached, RequestKind::CountByEventType),
                  recordOf<Trelvon::BAResultByTask>(cached, RequestKind::CountByTask)};
    EXPECT_EQ(got.struByTime.strTimeSpanType, expected.byTime.strTimeSpanType);
    // The sizes are checked before the loop because it indexes both lists by the expected size; a
    // shorter list read back would be read past its end.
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
        const Trelvon::BAResultTaskRef a = expected.byTask.vecTaskResult[i];
        const Trelvon::BAResultTaskRef b = got.struByTask.vecTaskResult[i];
        EXPECT_EQ(b.strTaskID, a.strTaskID);
        EXPECT_EQ(b.strTaskName, a.strTaskName);
        EXPECT_EQ(b.mapEventCount, a.mapEventCount);
    }
}

} // namespace

TEST(ResultCache, StoredResultsReadBackUnchangedForTheirDeviceOnly)
{
    TempDir dir;
    // Whole seconds, because the table's FetchedAt column holds seconds since the epoch. A time
    // with milliseconds would not compare equal after reading back.
    const QDateTime fetched = QDateTime::fromSecsSinceEpoch(1709251200);
    const Results first = sample(3);
    // Three tasks against a thousand: figures of one device returned for the other would fail at
    // the first size check on the tasks.
    const Results second = sample(1000);
    {
        // The block ends the first cache before the second one opens the file, so what is read
        // below can only come from the disk and not from memory of the object that stored it.
        CResultCache cache(dir.file("EventDashboardCache"));
        ASSERT_TRUE(cache.store(settings("dev-a", "parking,", true), fetched, first.byTime,
                                first.byEventType, first.byTask));
        // Everything differs from the first device: event types, 7-day flag, time and figures. A
        // value kept once for the whole file instead of per device would show in one of the two
        // loads.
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

    // A device that was never stored gives an empty optional, not a result with empty records.
    EXPECT_FALSE(cache.load("dev-c"));
}

TEST(ResultCache, ALaterStoreReplacesTheDevicesResult)
{
    TempDir dir;
    CResultCache cache(dir.file("EventDashboardCache"));
    const QDateTime fetched = QDateTime::fromSecsSinceEpoch(1709251200);
    // Five tasks first and two afterwards: if the earlier task answer were still there,
    // expectSame() would find 5 entries where it expects 2.
    const Results before = sample(5);
    const Results after = sample(2);
    ASSERT_TRUE(cache.store(settings("dev-a", "parking,", true), fetched, before.byTime,
                            before.byEventType, before.byTask));
    ASSERT_TRUE(cache.store(settings("dev-a", "linedetection,", false), fetched.addSecs(1800),
                            after.byTime, after.byEventType, after.byTask));
    const std::optional<CachedResult> got = cache.load("dev-a");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->dtFetched, fetched.addSecs(1800));
    // The settings are replaced together with the figures. The earlier ones must no longer match,
    // or the new figures would be shown as the answer to the old question.
    EXPECT_FALSE(got->answers(settings("dev-a", "parking,", true)));
    EXPECT_TRUE(got->answers(settings("dev-a", "linedetection,", false)));
    expectSame(after, *got);
}

// The answers of a search are written on the cache's own thread as the device sent them (not
// written again from the records), in the order given; a load waits for the writes before it.
TEST(ResultCache, AnswersGivenToStoreLaterAreWrittenAsReceivedAndInOrder)
{
    TempDir dir;
    const QDateTime fetched = QDateTime::fromSecsSinceEpoch(1709251200);
    const Results first = sample(3), second = sample(700);
    // Spacing and member order the cache's own writer would not give: the bytes show the source.
    auto received = [](const Results& r) {
        // The order here is time, event type, task, and the row checks further down pick the texts
        // by these positions (0, 1, 2).
        return std::vector<CachedAnswer>{
            {RequestKind::CountByTime, RequestRole::Shown,
             "  " + EventDashboard::answerText(r.byTime)},
            {RequestKind::CountByEventType, RequestRole::Shown,
             EventDashboard::answerText(r.byEventType) + "\n"},
            {RequestKind::CountByTask, RequestRole::Shown,
             " " + EventDashboard::answerText(r.byTask)}};
    };
    const std::vector<CachedAnswer> secondTexts = received(second);
    // Declared outside the cache's block because the callback still adds to it while the cache is
    // being destroyed; the third write is counted only then.
    int written = 0;
    {
        CResultCache cache(dir.file("EventDashboardCache"));
        // A success adds 1 and a failure 100, so one number tells both. Two good writes give 2,
        // while one good and one failed write give 101 and cannot be taken for two successes.
        QObject::connect(&cache.events(), &EventDashboard::CResultCacheEvents::written,
                         [&](bool ok) { written += ok ? 1 : 100; });
        cache.storeLater(settings("dev-a", "parking,", true), fetched, received(first));
        cache.storeLater(settings("dev-a", "linedetection,", false), fetched.addSecs(60),
                         received(second));
        // No explicit wait is needed here: load() returns only after both queued writes. It must
        // find the second one, which also shows that the writes were not done in reverse order.
        const std::optional<CachedResult> got = cache.load("dev-a");
        ASSERT_TRUE(got);
        EXPECT_EQ(got->dtFetched, fetched.addSecs(60));
        EXPECT_TRUE(got->answers(settings("dev-a", "linedetection,", false)));
        expectSame(second, *got);
        // Both stores are reported, also the one replaced at once: the second request does not
        // make the cache skip the first.
        EXPECT_EQ(written, 2);
        // Given and not waited for: written before the cache goes.
        cache.storeLater(settings("dev-b", "parking,", true), fetched, received(first));
    }
    // The third write was queued just before the end of the block. The count of 3 shows that the
    // destructor finishes queued writes before it returns.
    EXPECT_EQ(written, 3);
    sqlite3* db = nullptr;
    // The file is read with sqlite directly, since load() returns parsed records and would hide a
    // difference in spacing.
    ASSERT_EQ(sqlite3_open(dir.file("EventDashboardCache").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // Sorted by Kind the rows come as byEventType, byTask, byTime, which is the order of the
    // expected list below. Without ORDER BY sqlite promises no order and the rows could not be
    // compared one after the other.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT Kind, Role, Answer FROM ResultAnswer WHERE ID = 'dev-a' "
                                 "ORDER BY Kind",
                                 -1, &st, nullptr),
              SQLITE_OK);
    // Copies the text with its byte length instead of reading up to a zero byte. The copy is
    // needed as sqlite's pointer holds only until the next step or finalize of the statement.
    auto column = [&](int i) {
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                           static_cast<size_t>(sqlite3_column_bytes(st, i)));
    };
    // One row per answer, none for the comparisons the search did not have.
    for (const auto& [kind, text] :
         {std::pair<const char*, std::string>{"byEventType", secondTexts[1].text},
          {"byTask", secondTexts[2].text},
          {"byTime", secondTexts[0].text}}) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(column(0), kind);
        EXPECT_EQ(column(1), "shown");
        EXPECT_EQ(column(2), text);
    }
    // The statement must be at its end after three rows; a fourth would be an answer the search
    // did not have, or one left from the first store.
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    // The statement goes before the connection: sqlite3_close() refuses to close while a statement
    // is still open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    CResultCache reopened(dir.file("EventDashboardCache"));
    EXPECT_TRUE(reopened.load("dev-b"));
}

// A large answer goes into its row by pieces (from 1 MiB on): the bytes read back are the
// received ones whatever its size is against the piece, also where a smaller answer of the same
// device was before, and the result reads back from them.
class ResultCacheLargeAnswer : public ::testing::TestWithParam<size_t>
{
};

// The parameter is the size in bytes the task answer is filled up to. A small result is stored
// first for the same device, so the large write has to replace an existing row and not only fill a
// new one.
TEST_P(ResultCacheLargeAnswer, IsWrittenAsReceived)
{
    TempDir dir;
    const std::string path = dir.file("EventDashboardCache");
    const QDateTime fetched = QDateTime::fromSecsSinceEpoch(1709251200);
    const Results small = sample(3), large = sample(5000);
    std::string byTask = EventDashboard::answerText(large.byTask);
    // Makes sure the resize below lengthens the text. Were the answer already longer than the
    // parameter, the resize would cut it in the middle and the result could not be read back.
    ASSERT_LT(byTask.size(), GetParam());
    byTask.resize(GetParam(), ' '); // white space after the answer: still the same answer
    auto answers = [](const Results& r, const std::string& taskText) {
        return std::vector<CachedAnswer>{
            {RequestKind::CountByTime, RequestRole::Shown, EventDashboard::answerText(r.byTime)},
            {RequestKind::CountByEventType, RequestRole::Shown,
             EventDashboard::answerText(r.byEventType)},
            {RequestKind::CountByTask, RequestRole::Shown, taskText}};
    };
    {
        CResultCache cache(path);
        // The small answer of 3 tasks goes in first. If the large write took over its length or
        // left some of its bytes, the comparison of the stored text would show it.
        cache.storeLater(settings("dev-a", "parking,", true), fetched,
                         answers(small, EventDashboard::answerText(small.byTask)));
        cache.storeLater(settings("dev-a", "parking,", true), fetched.addSecs(60),
                         answers(large, byTask));
        // Both writes are finished before the block closes the cache, so the connection opened
        // below sees the final row.
        cache.waitForWrites();
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT Answer FROM ResultAnswer WHERE ID = 'dev-a' AND "
                                 "Kind = 'byTask'",
                                 -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const std::string stored(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                             static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    // One row only: the large answer took the place of the small one and was not split over
    // several rows.
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(db);
    // Compared inside EXPECT_TRUE on purpose: EXPECT_EQ would print both texts on a failure,
    // megabytes of them. The two sizes already tell whether a piece is missing.
    EXPECT_TRUE(stored == byTask) << "stored " << stored.size() << " bytes of " << byTask.size();

    CResultCache cache(path);
    const std::optional<CachedResult> got = cache.load("dev-a");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->dtFetched, fetched.addSecs(60));
    // The filling spaces after the answer must not disturb the parser, so all 5000 tasks are
    // expected again.
    expectSame(large, *got);
}

// The sizes lie around the 1 MiB piece (1048576 bytes): exactly one piece, one piece with a rest
// of 1 byte, and three pieces with a rest of 12345 bytes. They cover an empty rest, the smallest
// rest and more than one full piece.
INSTANTIATE_TEST_SUITE_P(ResultCache, ResultCacheLargeAnswer,
                         ::testing::Values(size_t{1} << 20,              // one piece exactly
                                           (size_t{1} << 20) + 1,        // a byte more
                                           (size_t{3} << 20) + 12345));  // pieces and a rest

// The counts of the period before come back with the result, so a result shown from the cache
// keeps its trend; a later result without them reads back without, also from a file whose table
// was made before the column existed.
TEST(ResultCache, ThePreviousPeriodIsKeptWithTheResultWhenThereIsOne)
{
    for (const bool olderTable : {false, true}) {
        SCOPED_TRACE(olderTable ? "table without the column" : "new file");
        TempDir dir;
        if (olderTable) {
            // The connection lives only in this block, so the older table is written and the file
            // closed before the cache opens it.
            Quarndb::CSQLite3Conn conn;
            conn.Open(dir.file("EventDashboardCache"), true, "");
            ASSERT_TRUE(conn.Execute(
                "CREATE TABLE ResultCache (ID TEXT PRIMARY KEY NOT NULL, EventTypes TEXT, "
                "Is7days INTEGER, FetchedAt INTEGER, ByTime TEXT, ByEventType TEXT, ByTask TEXT)"));
        }
        const QDateTime fetched = QDateTime::fromSecsSinceEpoch(1709251200);
        const Results current = sample(2);
        Trelvon::BAResultByEventType previous;
        // The counts differ from those of sample(2), and one of them is zero, so the current
        // answer handed back in the wrong role would be noticed.
        previous.mapEventCount = {{"parking", 7}, {"linedetection", 0}};
        {
            CResultCache cache(dir.file("EventDashboardCache"));
            // The last argument is a pointer because the previous period is optional; the store
            // further down leaves it out.
            ASSERT_TRUE(cache.store(settings("dev-a", "parking,", true), fetched, current.byTime,
                                    current.byEventType, current.byTask, &previous));
        }
        CResultCache cache(dir.file("EventDashboardCache"));
        const std::optional<CachedResult> got = cache.load("dev-a");
        ASSERT_TRUE(got);
        expectSame(current, *got);
        EXPECT_EQ(recordOf<Trelvon::BAResultByEventType>(*got, RequestKind::CountByEventType,
                                                         RequestRole::Previous)
                      .mapEventCount,
                  previous.mapEventCount);

        // The same device and settings, but no previous period this time. The store has to remove
        // the earlier Previous answer; if it only wrote the answers it was given, the old counts
        // would be shown as the trend of newer figures.
        ASSERT_TRUE(cache.store(settings("dev-a", "parking,", true), fetched.addSecs(1800),
                                current.byTime, current.byEventType, current.byTask));
        const std::optional<CachedResult> without = cache.load("dev-a");
        ASSERT_TRUE(without);
        // Asks find() directly, since recordOf() would fail the test for a missing record and here
        // the missing one is expected.
        EXPECT_FALSE(without->results.find<Trelvon::BAResultByEventType>(
            RequestKind::CountByEventType, RequestRole::Previous));
    }
}

TEST(ResultCache, AnUnusableFileStoresNothingAndReadsAsNothingCached)
{
    TempDir dir;
    // In a folder that does not exist: sqlite cannot create the file.
    CResultCache cache(dir.file("gone/EventDashboardCache"));
    const Results r = sample(1);
    // A file that cannot be opened is not an error the caller has to catch: store() returns false
    // and load() gives nothing, and the reason is held in problem().
    EXPECT_FALSE(cache.store(settings("dev-a", "parking,", true),
                             QDateTime::fromSecsSinceEpoch(1709251200), r.byTime, r.byEventType,
                             r.byTask));
    EXPECT_FALSE(cache.load("dev-a"));
    // Unavailable and not damaged: there is no file that could be moved aside, so the path of a
    // kept copy stays empty.
    EXPECT_EQ(cache.problem().kind, StoreFileProblem::Kind::Unavailable);
    EXPECT_TRUE(cache.movedAsidePath().empty());
}

namespace {



// One way to make a cache file unusable. The name becomes the last part of the test's name, so it
// may hold only letters, digits and underscores and must be unique in the list.
struct DamagedCache
{
    const char* name;
    // Gets the path where the cache will look and leaves something unusable there, a file or a
    // folder.
    std::function<void(const std::string& path)> damage;
};

// gtest prints a parameter with this operator when it finds one in the type's namespace. Without
// it a failure would show the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const DamagedCache& c)
{
    return out << c.name;
}

class ResultCacheDamaged : public ::testing::TestWithParam<DamagedCache>
{
};

} // namespace

// A cache file that cannot be read is kept aside as it was, with the reason, and the cache goes on
// in a fresh file at once: the next search's figures are kept again.
TEST_P(ResultCacheDamaged, IsKeptAsideAndAFreshFileTakesItsPlace)
{
    TempDir dir;
    const std::string path = dir.file("EventDashboardCache");
    GetParam().damage(path);
    // Taken before the cache touches the path, to be compared with the copy kept aside. The check
    // that it is not empty keeps two empty snapshots from passing as equal.
    const std::string before = snapshot(path);
    ASSERT_FALSE(before.empty());

    CResultCache cache(path);
    EXPECT_FALSE(cache.load("dev-a"));
    const std::string aside = cache.movedAsidePath();
    // rfind() with position 0 looks only at the start of the text, so this checks the prefix; what
    // follows it depends on the time of the move.
    EXPECT_EQ(aside.rfind(path + ".unreadable-", 0), 0u) << aside;
    EXPECT_EQ(snapshot(aside), before) << "the damaged file was not kept as it was";
    EXPECT_FALSE(cache.movedAsideReason().empty());
    // The damage is over once the fresh file is in place: the problem reads None, while
    // movedAsidePath() and movedAsideReason() still tell what happened.
    EXPECT_EQ(cache.problem().kind, StoreFileProblem::Kind::None) << cache.problem().reason;

    const Results r = sample(2);
    const QDateTime fetched = QDateTime::fromSecsSinceEpoch(1709251200);
    ASSERT_TRUE(cache.store(settings("dev-a", "parking,", true), fetched, r.byTime, r.byEventType,
                            r.byTask));
    // Opened by a second cache object to see that the results went into the fresh file at the old
    // path and not into the one moved aside.
    CResultCache reopened(path);
    const std::optional<CachedResult> got = reopened.load("dev-a");
    ASSERT_TRUE(got);
    expectSame(r, *got);
    // The fresh file is a sound cache: opening it again moves nothing. Otherwise each start would
    // lose the figures of the one before.
    EXPECT_TRUE(reopened.movedAsidePath().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, ResultCacheDamaged,
    ::testing::Values(
        DamagedCache{"Garbage",
                     [](const std::string& path) {
                         std::string bytes;
                         // A fixed pattern instead of random bytes, so every run gets the same
                         // file. It starts with the byte 17 (i = 0) and then 148 (131 + 17), not
                         // with the text every sqlite file begins with.
                         for (int i = 0; i < 8192; ++i)
                             bytes += static_cast<char>((i * 131 + 17) & 0xff);
                         writeFile(path, bytes);
                     }},
        DamagedCache{"CutOff",
                     [](const std::string& path) {
                         {
                             // Three devices with 2000 tasks each make a file of many pages. The
                             // block closes the cache first, so that all of it is in the file when
                             // it is cut.
                             CResultCache full(path);
                             const Results big = sample(2000);
                             for (const char* id : {"dev-a", "dev-b", "dev-c"})
                                 ASSERT_TRUE(full.store(settings(id, "parking,", true),
                                                        QDateTime::fromSecsSinceEpoch(1709251200),
                                                        big.byTime, big.byEventType, big.byTask));
                         }
                         // The first half stays, with a valid sqlite header at its start, so the
                         // file looks right at first and the damage lies in the missing pages.
                         std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
                     }},
        DamagedCache{"FolderInItsPlace",
                     [](const std::string& path) {
                         // A folder cannot be opened as a database at all. The file inside has to
                         // go along when the folder is moved aside, which the comparison of the
                         // snapshots checks.
                         std::filesystem::create_directory(path);
                         writeFile(path + "/note", "kept");
                     }},
        DamagedCache{"TableOfAnotherShape",
                     [](const std::string& path) {
                         // A sound sqlite file whose table has the right name but not the cache's
                         // columns. It is not damaged for sqlite, yet the cache cannot use it and
                         // treats it like the other cases.
                         rawExec(path, "CREATE TABLE ResultCache (ID TEXT PRIMARY KEY, Figures "
                                       "BLOB); INSERT INTO ResultCache VALUES ('dev-a', x'00');");
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// A file of the older shape (one column per answer, the comparisons added later) keeps every
// result: its answers become rows of their own, byte for byte, and the columns go. Opened again it
// is of the new shape and reads the same.
TEST(ResultCache, AFileOfTheOlderShapeKeepsItsResults)
{
    // One older layout of the table. withComparisons says whether it has the Previous and Usual
    // columns, and so both what the test inserts and what it expects to read.
    struct Case
    {
        const char* name;
        const char* table;
        bool withComparisons;
    };
    const Case cases[] = {
        {"with the comparisons' columns",
         "CREATE TABLE ResultCache (ID TEXT PRIMARY KEY NOT NULL, EventTypes TEXT, Is7days "
         "INTEGER, FetchedAt INTEGER, ByTime TEXT, ByEventType TEXT, ByTask TEXT, Previous TEXT, "
         "Usual TEXT)",
         true},
        {"from before the comparisons",
         "CREATE TABLE ResultCache (ID TEXT PRIMARY KEY NOT NULL, EventTypes TEXT, Is7days "
         "INTEGER, FetchedAt INTEGER, ByTime TEXT, ByEventType TEXT, ByTask TEXT)",
         false},
    };
    const Results r = sample(4);
    Trelvon::BAResultByEventType previous;
    previous.mapEventCount = {{"parking", 7}};
    Trelvon::BAResultByTime usual;
    usual.strTimeSpanType = "day";
    usual.vecTimeResult = {{"2024-02-01T00:00:00+08:00", {{"parking", 9}}}};
    // Spacing the cache's own writer would not give: the bytes show they went across unchanged.
    const std::string byTimeText = "  " + EventDashboard::answerText(r.byTime);
    // Writes a text as an SQL literal: a single quote inside is doubled, so it's becomes 'it''s'.
    // Nothing else needs care, as a backslash has no special meaning in an SQL string.
    const auto quoted = [](const std::string& text) {
        std::string out = "'";
        for (char c : text)
            out += c == '\'' ? std::string("''") : std::string(1, c);
        return out + "'";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("EventDashboardCache");
        std::string sql = std::string(c.table) + ";";
        // The columns are named so that the same statement fits both layouts; the two comparison
        // columns and their values are added together or not at all.
        sql += "INSERT INTO ResultCache (ID, EventTypes, Is7days, FetchedAt, ByTime, ByEventType, "
               "ByTask" +
               std::string(c.withComparisons ? ", Previous, Usual" : "") + ") VALUES ('dev-a', " +
               "'parking,', 1, 1709251200, " + quoted(byTimeText) + ", " +
               quoted(EventDashboard::answerText(r.byEventType)) + ", " +
               quoted(EventDashboard::answerText(r.byTask)) +
               (c.withComparisons ? ", " + quoted(EventDashboard::answerText(previous)) + ", " +
                                        quoted(EventDashboard::answerText(usual))
                                  : std::string()) +
               ");";
        // A second device in the wide table whose Previous and Usual stay NULL. A NULL column must
        // not become an answer row, which is checked below by asking for its previous period.
        if (c.withComparisons)
            sql += "INSERT INTO ResultCache (ID, EventTypes, Is7days, FetchedAt, ByTime, "
                   "ByEventType, ByTask) VALUES ('dev-b', 'parking,', 0, 1709251260, " +
                   quoted(EventDashboard::answerText(r.byTime)) + ", " +
                   quoted(EventDashboard::answerText(r.byEventType)) + ", " +
                   quoted(EventDashboard::answerText(r.byTask)) + ");";
        rawExec(path, sql);

        // The first pass opens the old layout and converts it, the second opens what the first one
        // left. The cache is destroyed at the end of each pass, so the second reads only from the
        // file.
        for (const char* opening : {"first opening", "opened again"}) {
            SCOPED_TRACE(opening);
            CResultCache cache(path);
            const std::optional<CachedResult> a = cache.load("dev-a");
            ASSERT_TRUE(a);
            // An older layout must not be taken for a damaged file. Moving it aside would give a
            // working cache too, but an empty one.
            EXPECT_TRUE(cache.movedAsidePath().empty());
            EXPECT_EQ(cache.problem().kind, StoreFileProblem::Kind::None)
                << cache.problem().reason;
            EXPECT_TRUE(a->answers(settings("dev-a", "parking,", true)));
            EXPECT_EQ(a->dtFetched, QDateTime::fromSecsSinceEpoch(1709251200));
            expectSame(r, *a);
            // find() gives a null pointer for an answer the table never held, so the record is
            // there exactly when the layout had the column and a value in it.
            EXPECT_EQ(a->results.find<Trelvon::BAResultByEventType>(
                          RequestKind::CountByEventType, RequestRole::Previous) != nullptr,
                      c.withComparisons);
            if (c.withComparisons) {
                EXPECT_EQ(recordOf<Trelvon::BAResultByEventType>(
                              *a, RequestKind::CountByEventType, RequestRole::Previous)
                              .mapEventCount,
                          previous.mapEventCount);
                EXPECT_EQ(recordOf<Trelvon::BAResultByTime>(*a, RequestKind::CountByTime,
                                                            RequestRole::Usual)
                              .vecTimeResult.size(),
                          1u);
                const std::optional<CachedResult> b = cache.load("dev-b");
                ASSERT_TRUE(b);
                EXPECT_TRUE(b->answers(settings("dev-b", "parking,", false)));
                expectSame(r, *b);
                EXPECT_FALSE(b->results.find<Trelvon::BAResultByEventType>(
                    RequestKind::CountByEventType, RequestRole::Previous));
            }
        }
        // Looks at the file itself after both openings, for what load() cannot show: the exact
        // bytes and the columns of the table.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "SELECT Answer FROM ResultAnswer WHERE ID = 'dev-a' AND "
                                     "Kind = 'byTime' AND Role = 'shown'",
                                     -1, &st, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                              static_cast<size_t>(sqlite3_column_bytes(st, 0))),
                  byTimeText);
        // The first statement is finalized before st is used for the next one; it would otherwise
        // stay open and keep the connection from closing.
        sqlite3_finalize(st);
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM pragma_table_info('ResultCache')",
                                     -1, &st, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        // ID, EventTypes, Is7days, FetchedAt and Period remain. From the wide table that is 9
        // columns less 5 answers plus 1, from the narrow one 7 less 3 plus 1, so both end up
        // alike.
        EXPECT_EQ(sqlite3_column_int(st, 0), 5) << "the answer columns are gone, Period came";
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
}

// A file made before periods could be picked (no Period column, no window table) keeps its
// results as the setting's; it then holds a picked period's figures and windows beside them.
TEST(ResultCache, AFileFromBeforePickedPeriodsKeepsItsResultsAndTakesPicks)
{
    TempDir dir;
    const std::string path = dir.file("EventDashboardCache");
    const Results r = sample(3);
    // The answers are put between single quotes without doubling any, which works because sample()
    // uses no single quote in its names. The layout already has a row per answer and lacks only
    // the Period column and the table of windows.
    rawExec(path,
            "CREATE TABLE ResultCache (ID TEXT PRIMARY KEY NOT NULL, EventTypes TEXT, Is7days "
            "INTEGER, FetchedAt INTEGER);"
            "CREATE TABLE ResultAnswer (ID TEXT NOT NULL, Kind TEXT NOT NULL, Role TEXT NOT NULL, "
            "Answer TEXT NOT NULL, PRIMARY KEY (ID, Kind, Role));"
            "INSERT INTO ResultCache VALUES ('dev-a', 'parking,', 0, 1709251200);"
            "INSERT INTO ResultAnswer VALUES ('dev-a', 'byTime', 'shown', '" +
                EventDashboard::answerText(r.byTime) +
                "');"
                "INSERT INTO ResultAnswer VALUES ('dev-a', 'byEventType', 'shown', '" +
                EventDashboard::answerText(r.byEventType) +
                "');"
                "INSERT INTO ResultAnswer VALUES ('dev-a', 'byTask', 'shown', '" +
                EventDashboard::answerText(r.byTask) + "');");
    const QDateTime fetched = QDateTime::fromSecsSinceEpoch(1709337600);
    {
        CResultCache cache(path);
        const std::optional<CachedResult> a = cache.load("dev-a");
        ASSERT_TRUE(a);
        EXPECT_EQ(cache.problem().kind, StoreFileProblem::Kind::None) << cache.problem().reason;
        EXPECT_TRUE(cache.movedAsidePath().empty());
        expectSame(r, *a);
        // An empty period marks a result fetched for the setting's own days. Rows from before the
        // column existed must read this way, or they would no longer match the setting.
        EXPECT_TRUE(a->strPeriod.empty());
        EXPECT_TRUE(a->answers(settings("dev-a", "parking,", false)));
        // Without a picked period the 7-day flag decides: the row was kept with 0, so it does not
        // answer a request for 7 days.
        EXPECT_FALSE(a->answers(settings("dev-a", "parking,", true)));
        EXPECT_FALSE(a->answers(settings("dev-a", "parking,", false), "last-90-days"))
            << "the setting's 31 days are no picked period";

        // Not const, since the list is moved into storeAnswers() below.
        std::vector<CachedAnswer> picked = {
            {RequestKind::CountByTime, RequestRole::Shown, EventDashboard::answerText(r.byTime)},
            {RequestKind::CountByEventType, RequestRole::Shown,
             EventDashboard::answerText(r.byEventType)},
            {RequestKind::CountByTask, RequestRole::Shown, EventDashboard::answerText(r.byTask)}};
        // Stored with the 7-day flag set although a period was picked; the table of cases below
        // uses this to show that the flag then no longer counts.
        ASSERT_TRUE(cache.storeAnswers(settings("dev-b", "parking,", true), fetched,
                                       std::move(picked), "custom 2024-01-01 2024-02-29"));
        // The older file had no table for windows, so this succeeds only if opening the file
        // created it.
        ASSERT_TRUE(cache.keepWindows(
            "dev-b", {{RequestKind::CountByTask, "{\"window\":1}", "{\"answer\":1}"}}, fetched));
    }
    CResultCache cache(path);
    // The older device is read once more after the new one was stored: adding a picked period
    // beside it must leave its row and its answers alone.
    const std::optional<CachedResult> a = cache.load("dev-a");
    ASSERT_TRUE(a);
    expectSame(r, *a);
    EXPECT_TRUE(a->answers(settings("dev-a", "parking,", false)));
    const std::optional<CachedResult> b = cache.load("dev-b");
    ASSERT_TRUE(b);
    expectSame(r, *b);
    EXPECT_EQ(b->strPeriod, "custom 2024-01-01 2024-02-29");
    // One request to the stored result: the period asked for, the setting's 7-day flag, and
    // whether the result may be shown for it.
    struct Asked
    {
        const char* picked;
        bool is7days;
        bool answers;
    };
    // The period must match as a whole text; an end one day earlier is another period. An empty
    // one asks for the setting's days and is refused too, although the event types and the 7-day
    // flag are those the result was stored with.
    const Asked asked[] = {
        {"custom 2024-01-01 2024-02-29", true, true},
        {"custom 2024-01-01 2024-02-29", false, true}, // the setting's days do not matter
        {"custom 2024-01-01 2024-02-28", true, false},
        {"", true, false},
        {"last-90-days", true, false},
    };
    for (const Asked& c : asked)
        EXPECT_EQ(b->answers(settings("dev-b", "parking,", c.is7days), c.picked), c.answers)
            << c.picked << ' ' << c.is7days;
    // A matching period is not enough: the event types are compared as well.
    EXPECT_FALSE(b->answers(settings("dev-b", "linedetection,", true),
                            "custom 2024-01-01 2024-02-29"));
    EXPECT_EQ(cache.keptWindow("dev-b", RequestKind::CountByTask, "{\"window\":1}"),
              std::optional<std::string>("{\"answer\":1}"));
}

// The answers of windows that are over, by device, kind and request: found again (also after
// the file is opened again), marked as used, dropped when unused for a week or with the device.
TEST(ResultCache, KeptWindowsAreFoundByTheirRequestAndGoWhenUnused)
{
    TempDir dir;
    const std::string path = dir.file("EventDashboardCache");
    const QDateTime day0 = QDateTime::fromSecsSinceEpoch(1709251200);
    // The request text serves as the key of a kept window, so the same text finds the answer
    // again. The two differ only in their times.
    const std::string w1 = "{\"startTime\":\"2024-01-01T00:00:00\",\"endTime\":\"2024-01-31\"}";
    const std::string w2 = "{\"startTime\":\"2024-02-01T00:00:00\",\"endTime\":\"2024-02-29\"}";
    {
        CResultCache cache(path);
        // The first request is kept under two kinds with different answers. If the kind were not
        // part of the key, one of them would overwrite the other.
        ASSERT_TRUE(cache.keepWindows("dev-a",
                                      {{RequestKind::CountByTime, w1, "time-1"},
                                       {RequestKind::CountByTask, w1, "task-1"},
                                       {RequestKind::CountByTime, w2, "time-2"}},
                                      day0));
        ASSERT_TRUE(cache.keepWindows("dev-b", {{RequestKind::CountByTime, w1, "b-time-1"}}, day0));
    }
    CResultCache cache(path);
    // One lookup with the answer it must give. The request is a pointer so that the rows share the
    // two texts above, and an empty optional stands for a window that is not found.
    struct Find
    {
        const char* device;
        RequestKind kind;
        const std::string* request;
        std::optional<std::string> answer;
    };
    // The rows without an answer change one part of the key at a time: the second request was not
    // kept for tasks, the first not for event types, and the last device has nothing.
    const std::vector<Find> found = {
        {"dev-a", RequestKind::CountByTime, &w1, "time-1"},
        {"dev-a", RequestKind::CountByTask, &w1, "task-1"},
        {"dev-a", RequestKind::CountByTime, &w2, "time-2"},
        {"dev-a", RequestKind::CountByTask, &w2, std::nullopt},
        {"dev-a", RequestKind::CountByEventType, &w1, std::nullopt},
        {"dev-b", RequestKind::CountByTime, &w1, "b-time-1"},
        {"dev-c", RequestKind::CountByTime, &w1, std::nullopt},
    };
    for (const Find& f : found)
        EXPECT_EQ(cache.keptWindow(f.device, f.kind, *f.request), f.answer)
            << f.device << ' ' << *f.request;

    // Six days on, w1's time window is read again; eight days on, what was not used since day 0
    // goes, and what was used six days on stays.
    ASSERT_TRUE(cache.keepWindows("dev-a", {{RequestKind::CountByTime, w1, std::string()}},
                                  day0.addDays(6)));
    // The entry was handed in without an answer, which only moves the time of its last use on.
    // "time-1" stays and is not replaced by the empty text.
    EXPECT_EQ(cache.keptWindow("dev-a", RequestKind::CountByTime, w1),
              std::optional<std::string>("time-1"))
        << "a window read again keeps its answer";
    // An empty list still clears out old windows. At day 8 the one used on day 6 is 2 days old and
    // stays; the other two of this device are 8 days old and go.
    ASSERT_TRUE(cache.keepWindows("dev-a", {}, day0.addDays(8)));
    EXPECT_EQ(cache.keptWindow("dev-a", RequestKind::CountByTime, w1),
              std::optional<std::string>("time-1"));
    // This window was looked up above and goes all the same: only keepWindows() marks a window as
    // used, keptWindow() just reads.
    EXPECT_FALSE(cache.keptWindow("dev-a", RequestKind::CountByTask, w1));
    EXPECT_FALSE(cache.keptWindow("dev-a", RequestKind::CountByTime, w2));
    // Also unused for 8 days, but the call on day 8 was for the other device and clears only that
    // one's windows.
    EXPECT_EQ(cache.keptWindow("dev-b", RequestKind::CountByTime, w1),
              std::optional<std::string>("b-time-1"))
        << "another device's windows are its own";

    // Removing a device takes its windows along, although this one stored no result, and leaves
    // those of the other device.
    ASSERT_TRUE(cache.remove("dev-b"));
    EXPECT_FALSE(cache.keptWindow("dev-b", RequestKind::CountByTime, w1));
    EXPECT_TRUE(cache.keptWindow("dev-a", RequestKind::CountByTime, w1));
}

// An answer of a kind or role this build does not know (a newer one kept it) is left out; the
// rest of the result is shown.
TEST(ResultCache, AnswersOfUnknownKindsAreLeftOut)
{
    TempDir dir;
    const std::string path = dir.file("EventDashboardCache");
    const Results r = sample(2);
    {
        CResultCache cache(path);
        ASSERT_TRUE(cache.store(settings("dev-a", "parking,", true),
                                QDateTime::fromSecsSinceEpoch(1709251200), r.byTime,
                                r.byEventType, r.byTask));
    }
    // One row has an unknown kind, the other a known kind with an unknown role. The second does
    // not replace the shown byTime answer, as the role is part of the row's key. Their text is no
    // readable answer, so trying to parse them would spoil the whole result.
    rawExec(path, "INSERT INTO ResultAnswer VALUES ('dev-a', 'byFloor', 'shown', 'not ours');"
                  "INSERT INTO ResultAnswer VALUES ('dev-a', 'byTime', 'lastYear', 'not ours');");
    CResultCache cache(path);
    const std::optional<CachedResult> got = cache.load("dev-a");
    ASSERT_TRUE(got);
    expectSame(r, *got);
    // expectSame() would not notice additional records, so the number is checked too: the three
    // shown answers and neither of the added rows.
    EXPECT_EQ(got->results.outcomes().size(), 3u);
}

// A kept answer that no longer reads is no period without events: nothing cached is shown.
TEST(ResultCache, AnUnreadableKeptAnswerReadsAsNothingCached)
{
    TempDir dir;
    const std::string path = dir.file("EventDashboardCache");
    const Results r = sample(1);
    {
        CResultCache cache(path);
        ASSERT_TRUE(cache.store(settings("dev-a", "parking,", true),
                                QDateTime::fromSecsSinceEpoch(1709251200), r.byTime,
                                r.byEventType, r.byTask));
    }
    // The text breaks off inside a member name, like an answer written only in part. The time and
    // event type answers stay readable.
    rawExec(path, "UPDATE ResultAnswer SET Answer = '{\"CountByTaskResult\":{\"res' WHERE "
                  "Kind = 'byTask'");
    CResultCache cache(path);
    // One unreadable answer makes the whole load empty. Returning the other two would show a
    // result whose tasks seem to have no events.
    EXPECT_FALSE(cache.load("dev-a"));
    // The database itself is sound, only a text in it is not, so the file stays where it is.
    EXPECT_TRUE(cache.movedAsidePath().empty());
}

// Another program holds the cache's lock: nothing is waited for, nothing is read or written, and
// the file is used again once a retry finds it free.
TEST(ResultCache, AFileHeldByAnotherProgramIsNotWaitedFor)
{
    TempDir dir;
    const std::string path = dir.file("EventDashboardCache");
    const Results r = sample(1);
    const QDateTime fetched = QDateTime::fromSecsSinceEpoch(1709251200);
    {
        CResultCache cache(path);
        // Stored and closed before the lock is taken, so there is something to find: the empty
        // loads below come from the lock and not from an empty file.
        ASSERT_TRUE(cache.store(settings("dev-a", "parking,", true), fetched, r.byTime,
                                r.byEventType, r.byTask));
    }
    LockHolder holder(path, -1);
    // Without the lock in place the checks below would test nothing, so the test stops here if it
    // could not be taken.
    ASSERT_TRUE(holder.locked());
    CResultCache cache(path);
    QElapsedTimer clock;
    // The clock covers the two loads and the store together. Waiting at each call would take about
    // 6 s, so the limit of 1000 ms fails even if only one of them waits.
    clock.start();
    EXPECT_FALSE(cache.load("dev-a"));
    EXPECT_FALSE(cache.store(settings("dev-b", "parking,", true), fetched, r.byTime,
                             r.byEventType, r.byTask));
    EXPECT_FALSE(cache.load("dev-a"));
    // sqlite's usual busy wait took 2 s for each.
    EXPECT_LT(clock.elapsed(), 1000);
    // A locked file is told apart from a damaged one. It must not be moved aside, since the other
    // program is still using it.
    EXPECT_EQ(cache.problem().kind, StoreFileProblem::Kind::InUse);
    EXPECT_TRUE(cache.movedAsidePath().empty());
    // While the lock is held a retry changes nothing and says so by returning false.
    EXPECT_FALSE(cache.retry());

    holder.release();
    // Waits until the holder has really let go; a retry right after release() could still find the
    // file locked.
    ASSERT_TRUE(holder.wait());
    EXPECT_TRUE(cache.retry());
    // The result stored before the lock is still there, so the time in between cost no data.
    const std::optional<CachedResult> got = cache.load("dev-a");
    ASSERT_TRUE(got);
    expectSame(r, *got);
}

// A second damaged file moved aside in the same second as the first (or the next one) gets a name
// of its own: the copy kept first is never replaced.
TEST(StoreFile, MovingAsideNeverReplacesAKeptCopy)
{
    TempDir dir;
    const std::string path = dir.file("EventDashboardCache");
    // The names this second and the next one would get are taken already.
    const QDateTime now = QDateTime::currentDateTime();
    // A name is the path, ".unreadable-" and the local time to the second. The names for now and
    // for one second later are both taken, so the first move meets a taken name even if the clock
    // moves on to the next second in between.
    std::vector<std::string> taken;
    for (const int ahead : {0, 1}) {
        taken.push_back(path + ".unreadable-" +
                        now.addSecs(ahead).toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString());
        writeFile(taken.back(), "kept before " + std::to_string(ahead));
    }
    std::vector<std::string> asides;
    // Three moves in quick succession, mostly within one second, so the later ones also have to
    // avoid the names given to the earlier ones.
    for (int i = 0; i < 3; ++i) {
        // Written anew each time because the move took the file away. The number in the text tells
        // the copies apart.
        writeFile(path, "damaged " + std::to_string(i));
        std::string aside;
        std::string error;
        ASSERT_TRUE(EventDashboard::moveAside(path, aside, error)) << error;
        EXPECT_EQ(readFile(aside), "damaged " + std::to_string(i));
        // The path must be free afterwards, as the cache creates its fresh file there.
        EXPECT_FALSE(std::filesystem::exists(path));
        asides.push_back(aside);
    }
    for (int ahead : {0, 1})
        EXPECT_EQ(readFile(taken[static_cast<size_t>(ahead)]), "kept before " + std::to_string(ahead));
    // std::unique only finds equal neighbours, hence the sorting. It returns the end of the list
    // when all names differ.
    std::sort(asides.begin(), asides.end());
    EXPECT_EQ(std::unique(asides.begin(), asides.end()), asides.end());
    // A folder in the file's place too.
    std::filesystem::create_directory(path);
    std::string aside;
    std::string error;
    ASSERT_TRUE(EventDashboard::moveAside(path, aside, error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(aside));
    // The folder gets a name of its own as well, not one of the three given to the files before.
    EXPECT_EQ(std::count(asides.begin(), asides.end(), aside), 0);
}
