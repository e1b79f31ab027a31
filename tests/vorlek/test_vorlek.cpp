// Tests of the base library: formatting, replacement, last error, time text, log entries.
#include "Vorlek/Error.h"
#include "Vorlek/Log.h"
#include "Vorlek/LogCapture.h"
#include "Vorlek/StringUtil.h"
#include "Vorlek/TimeUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <thread>

using namespace Vorlek;

TEST(FormatString, LongArgumentIsNeverCut)
{
    // The size is far beyond any typical fixed formatting buffer, so a truncating implementation
    // would fail. The five extra characters are "[", "]", the space and "42".
    const std::string big(100000, 'x');
    const std::string out = StringUtil::FormatString("[%s] %d", big.c_str(), 42);
    EXPECT_EQ(out.size(), big.size() + 5);
    EXPECT_EQ(out.substr(out.size() - 4), "] 42");
    // Precision on an integer pads the digits and not the sign, so -5 gives "-05". 2.25 is exact
    // in binary and the tie rounds to even, giving "2.2", which is then padded to width 5.
    EXPECT_EQ(StringUtil::FormatString("%.2d|%s|%5.1f", -5, "", 2.25), "-05||  2.2");
}

TEST(StringReplace, Cases)
{
    struct Case
    {
        const char* src;
        const char* from;
        const char* to;
        const char* expected;
    };
    // Matching runs left to right without overlap, so "aaa" becomes "ba". Inserted text is not
    // scanned again, otherwise doubling quotes would never end. An empty search string leaves the
    // source unchanged.
    const Case cases[] = {
        {"it's", "'", "''", "it''s"}, {"''", "'", "''", "''''"}, {"abcabc", "bc", "", "aa"},
        {"aaa", "aa", "b", "ba"},     {"text", "", "x", "text"}, {"", "a", "b", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        EXPECT_EQ(StringUtil::StringReplace(c.src, c.from, c.to), c.expected);
    }
}

TEST(LastError, IsPerThread)
{
    Error::SetLastError(1, 7);
    // Starts non-zero so that the isZero check can pass only if the new thread really read an
    // empty error of its own.
    Error::ErrorCode seen(9, 9);
    std::thread([&] {
        seen = Error::GetLastError();
        // Must stay invisible to the main thread, which still expects (1, 7) after the join.
        Error::SetLastError(2, 404);
    }).join();
    EXPECT_TRUE(seen.isZero());
    EXPECT_EQ(Error::GetLastError(), Error::ErrorCode(1, 7));
}

TEST(TimeT2StrDatetime, LocalTimeInTheZone)
{
    const char* old = std::getenv("TZ");
    // Copied because the setenv calls below may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    EXPECT_EQ(TimeUtil::TimeT2StrDatetime(1709568000), "2024-03-05 00:00:00"); // 2024-03-04T16:00Z
    setenv("TZ", "America/New_York", 1);
    tzset();
    // New York is still on winter time (UTC-5) on this date, so 16:00Z is 11:00.
    EXPECT_EQ(TimeUtil::TimeT2StrDatetime(1709568000), "2024-03-04 11:00:00");
    // An unset TZ differs from an empty one, so the two cases are restored separately.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(Log, EntriesCarryMessageAndLocation)
{
    details::CLogCapture capture;
    VLOG_ERROR("value %d of %s", 3, "x");
    VLOG_INFO_AT("JSONStruct\\HTTP\\HTTPCommonJSONStruct", "hello");
    const auto entries = capture.entries();
    // Fatal on mismatch, so the indexing below never runs past the end.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].level, "ERROR");
    EXPECT_EQ(entries[0].message, "value 3 of x");
    EXPECT_EQ(entries[0].shortFile, "test_vorlek.cpp");
    // Relative to the source root, whatever folder the build ran in.
    EXPECT_EQ(entries[0].file, "tests/vorlek/test_vorlek.cpp");
    // gtest places the body of a TEST in a method named TestBody.
    EXPECT_NE(entries[0].function.find("TestBody"), std::string::npos);
    EXPECT_GT(entries[0].line, 0);
    EXPECT_EQ(entries[1].level, "INFO");
    // The location passed in is kept as given, and the short name is cut at the last backslash.
    EXPECT_EQ(entries[1].file, "JSONStruct\\HTTP\\HTTPCommonJSONStruct");
    EXPECT_EQ(entries[1].shortFile, "HTTPCommonJSONStruct");
}

// A precondition that holds costs nothing; one that fails is logged where it failed and its action
// runs instead of the rest.
TEST(Log, CheckLogsTheFailedConditionAndRunsItsAction)
{
    const auto guarded = [](int value) {
        // The second argument is a whole statement, so the return leaves the lambda itself: 0
        // yields -1, while 4 passes and yields 8.
        VORLEK_CHECK(value > 0, return -1);
        return value * 2;
    };
    details::CLogCapture capture;
    EXPECT_EQ(guarded(4), 8);
    EXPECT_TRUE(capture.entries().empty());
    EXPECT_EQ(guarded(0), -1);
    const auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, "ERROR");
    EXPECT_EQ(entries[0].message, "check failed: value > 0");
    EXPECT_EQ(entries[0].file, "tests/vorlek/test_vorlek.cpp");
    EXPECT_GT(entries[0].line, 0);
}

TEST(Log, SourcePathDropsLeadingRelativeSteps)
{
    // Only whole "./" and "../" steps are dropped, repeatedly. ".hidden" and a bare ".." have no
    // slash right after the dots and stay as they are.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"plugin/EventDashboard/x.cpp", "plugin/EventDashboard/x.cpp"},
        {"../plugin/x.cpp", "plugin/x.cpp"},
        {"../../host/Vorlek/Log.cpp", "host/Vorlek/Log.cpp"},
        {"./client/main.cpp", "client/main.cpp"},
        {".hidden/x.cpp", ".hidden/x.cpp"},
        {"..", ".."},
        {"", ""},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(details::sourcePath(path), expected) << path;
}

TEST(Log, ConcurrentWritersAllArrive)
{
    details::CLogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                VLOG_DEBUG("thread %d entry %d", t, i);
        });
    for (auto& th : threads)
        th.join();
    // 4 threads times 200 entries. Only the total is checked, since the order between threads is
    // not fixed.
    EXPECT_EQ(capture.entries().size(), 800u);
}

TEST(Log, FileAppenderWritesEntries)
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/vorlek-log-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string path = std::string(tmpl) + "/logs/client.log";
    // The "logs" folder does not exist yet, so configureFile has to create it.
    ASSERT_TRUE(details::CLog::configureFile(path));
    VLOG_WARN("written to the file %d", 77);
    // Read while the log is still configured, so the entry must have reached the file by the time
    // VLOG_WARN returns.
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[4096] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    EXPECT_NE(std::string(buf, n).find("written to the file 77"), std::string::npos);
    // Folders cannot be created under /proc, so this takes the failure path, which must report
    // false.
    EXPECT_FALSE(details::CLog::configureFile("/proc/no-such-dir/client.log"));
}
