// The fast answer reader against the reference reader: on the fuzz seeds, on answers as devices
// send them and on thousands of damaged copies of both, every text the fast reader decides reads
// exactly as the reference reads it; and the usual answers are decided by the fast reader.
#include "Trelvon/AnswerReaders.h"
#include "Trelvon/BARecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Trelvon;

bool same(const EventCountMap& a, const EventCountMap& b)
{
    return a == b && a.sortedAndUnique();
}
bool same(const BAResultByTime& a, const BAResultByTime& b)
{
    if (a.strTimeSpanType != b.strTimeSpanType || a.vecTimeResult.size() != b.vecTimeResult.size() ||
        a.nCleanedTexts != b.nCleanedTexts)
        return false;
    for (size_t i = 0; i < a.vecTimeResult.size(); ++i)
        if (a.vecTimeResult[i].strTime != b.vecTimeResult[i].strTime ||
            !same(a.vecTimeResult[i].mapEventCount, b.vecTimeResult[i].mapEventCount))
            return false;
    return true;
}
bool same(const BAResultByEventType& a, const BAResultByEventType& b)
{
    return same(a.mapEventCount, b.mapEventCount) && a.nCleanedTexts == b.nCleanedTexts;
}
bool same(const BAResultByTask& a, const BAResultByTask& b)
{
    if (a.vecTaskResult.size() != b.vecTaskResult.size() || a.nCleanedTexts != b.nCleanedTexts)
        return false;
    for (size_t i = 0; i < a.vecTaskResult.size(); ++i)
        if (a.vecTaskResult[i].strTaskID != b.vecTaskResult[i].strTaskID ||
            a.vecTaskResult[i].strTaskName != b.vecTaskResult[i].strTaskName ||
            a.vecTaskResult[i].mapEventCount != b.vecTaskResult[i].mapEventCount)
            return false;
    return true;
}

// Whether the fast reader decided `text`; a failure when it disagrees with the reference.
template <class Record> bool agrees(const std::string& text, bool& decided)
{
    Record reference;
    const bool read = detail::referenceRead(text, reference);
    Record fast;
    decided = detail::fastRead(text, fast);
    return !decided || (read && same(fast, reference));
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The seeds of the three count-answer fuzzers (and every reproducer kept for them).
std::vector<std::string> seeds()
{
    std::vector<std::string> texts;
    const std::filesystem::path root(EVENTDASH_SOURCE_DIR);
    for (const char* dir : {"tests/fuzz/corpus", "tests/fuzz_regressions/inputs"})
        for (const char* harness :
             {"fuzz_trelvon_bytime", "fuzz_trelvon_byeventtype", "fuzz_trelvon_bytask"}) {
            const auto folder = root / dir / harness;
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
                if (entry.is_regular_file())
                    texts.push_back(readFile(entry.path()));
        }
    return texts;
}

const char* const kTypes[] = {"linedetection", "unattendedBaggage", "getUp", "regionExiting"};

// Answers as a device sends them, and with the corners the reading rules name.
std::vector<std::string> answers()
{
    std::string counts = "[";
    for (int i = 0; i < 4; ++i)
        counts += std::string(i ? "," : "") + R"({"eventType":")" + kTypes[i] +
                  R"(","count":)" + std::to_string(100 * i + 7) + "}";
    counts += "]";
    std::string days, tasks;
    for (int d = 0; d < 5; ++d)
        days += std::string(d ? "," : "") + R"({"time":"2024-01-0)" + std::to_string(d + 1) +
                R"(T00:00:00+01:00","eventCount":)" + counts + "}";
    for (int t = 0; t < 5; ++t)
        tasks += std::string(t ? "," : "") + R"({"taskID":"task-)" + std::to_string(t) +
                 R"(","taskName":"Gate \u00e9 )" + std::to_string(t) + R"(","eventCount":)" +
                 counts + "}";
    return {
        R"({"CountByTimeResult":{"timeSpanType":"day","results":[)" + days + "]}}",
        R"({"CountByEventTypeResult":{"eventCount":)" + counts + "}}",
        R"({"CountByTaskResult":{"results":[)" + tasks + "]}}",
        // Duplicates add up, clamped; keys out of order; a changed list after a repeated one.
        R"({"CountByTaskResult":{"results":[{"taskID":"a","eventCount":[{"eventType":"b","count":2147483000},)"
        R"({"eventType":"a","count":1},{"eventType":"b","count":2147483000}]},{"taskID":"b","eventCount":)"
        R"([{"eventType":"b","count":-5},{"eventType":"a","count":1},{"eventType":"b","count":3}]},)"
        R"({"taskID":"c","eventCount":[{"eventType":"a","count":1}]}]}})",
        // Numbers of every kind: fractions, exponents, near an integer, beyond 64 bits.
        R"({"CountByEventTypeResult":{"eventCount":[{"eventType":"a","count":2.5},{"eventType":"b","count":-2.5},)"
        R"({"eventType":"c","count":1e3},{"eventType":"d","count":2.9999999999999999},)"
        R"({"eventType":"e","count":18446744073709551615},{"eventType":"f","count":-9223372036854775808},)"
        R"({"eventType":"g","count":1e400},{"eventType":"h","count":-0},{"eventType":"i","count":3.0}]}})",
        // Members named twice, of the wrong type, unknown members holding every kind of value.
        R"({"x":[1,{"y":null}],"CountByTimeResult":{"timeSpanType":5,"timeSpanType":"hour","results":[)"
        R"(7,{"time":["t"],"time":"u","eventCount":{"a":1}},{"eventCount":[{"eventType":"","count":1},)"
        R"({"eventType":"k","count":true},{"count":4,"eventType":"z"},{"eventType":"x","eventType":"y",)"
        R"("count":1,"count":2},"s",[]],"extra":false}]},)"
        R"("CountByTimeResult":{"results":[]}})",
        // Escapes in keys and in values.
        R"({"CountByEventTypeResult":{"event\u0043ount":[{"event\u0054ype":"a\"b\\\/\u00fc","count":1},)"
        R"({"eventType":"\ud83d\ude00","count":2}]}})",
        // Control characters in names and keys (replaced and counted), raw and escaped.
        "{\"CountByTaskResult\":{\"results\":[{\"taskID\":\"a\x7f\",\"taskName\":\"b\\u0001c\","
        "\"eventCount\":[{\"eventType\":\"lo\\titering\",\"count\":1},{\"eventType\":\"x\\u001f\"}]}]}}",
        // Whitespace everywhere.
        " \t\r\n{ \"CountByEventTypeResult\" : { \"eventCount\" : [ { \"eventType\" : \"a\" , "
        "\"count\" : 1 } ] } } \n",
        // A text value followed by what cannot follow a value: the reader must not take the
        // value's token and let the rest go unchecked (found by the fuzzers).
        R"({"CountByTimeResult":{"timeSpanType":"":]}})",
        R"({"CountByTaskResult":{"results":[{"taskID":"":}}]}})",
        R"({"CountByTaskResult":{"results":[{"taskID":"a","taskName":"b" "c","eventCount":[]}]}})",
        R"({"CountByEventTypeResult":{"eventCount":[{"eventType":"a":1,"count":1}]}})",
        // Tasks in one block of counts: counts before the texts, tasks without counts between
        // others, key lists that change and come back.
        R"({"CountByTaskResult":{"results":[{"eventCount":[{"eventType":"b","count":1},{"eventType":"a","count":2}],)"
        R"("taskName":"n","taskID":"1"},{"taskID":"2"},{"taskID":"3","eventCount":[{"eventType":"c","count":3}]},)"
        R"({"taskID":"4","eventCount":[{"eventType":"b","count":4},{"eventType":"a","count":5}]},)"
        R"({"taskID":"5","eventCount":[]}]}})",
        // Keys spelled like the key at the same place of the list before, and not quite.
        R"({"CountByTaskResult":{"results":[{"taskID":"1","eventCount":[{"eventType":"ab","count":1},)"
        R"({"eventType":"cd","count":2}]},{"taskID":"2","eventCount":[{"eventType":"abc","count":3},)"
        R"({"eventType":"c\u0064","count":4}]},{"taskID":"3","eventCount":[{"eventType":"a","count":5},)"
        R"({"eventType":"cd" ,"count":6}]},{"taskID":"4","eventCount":[{"eventType":"ab\u0001","count":7},)"
        R"({"eventType":"cd"}]}]}})",
    };
}

// Nesting around the limit, in the member the reader skips and in the one it reads.
std::vector<std::string> nestings()
{
    std::vector<std::string> texts;
    for (int depth : {62, 63, 64, 65, 66}) {
        std::string open, close;
        for (int i = 2; i < depth; ++i) {
            open += "[";
            close += "]";
        }
        texts.push_back(R"({"CountByEventTypeResult":{"eventCount":[{"eventType":"a","count":1}]},"x":)" +
                        open + "1" + close + "}");
        texts.push_back(R"({"CountByEventTypeResult":{"eventCount":[{"eventType":"a","count":1,"x":)" +
                        open.substr(2) + "1" + close.substr(2) + "}]}}");
    }
    return texts;
}

template <class Record> void checkAll(const std::vector<std::string>& texts, int& decided)
{
    for (const std::string& text : texts) {
        bool d = false;
        EXPECT_TRUE(agrees<Record>(text, d))
            << ::testing::PrintToString(text) << " (capacity " << text.capacity() << ")";
        decided += d;
    }
}

// Damaged copies: every cut, every byte replaced by a few others, every byte doubled (for texts
// short enough), so that the fast reader meets malformed texts of every shape.
std::vector<std::string> damaged(const std::vector<std::string>& texts)
{
    std::vector<std::string> out;
    for (const std::string& text : texts) {
        if (text.size() > 1200)
            continue;
        for (size_t i = 0; i < text.size(); ++i) {
            out.push_back(text.substr(0, i));
            for (char c : {'"', ',', ':', '}', ']', '0', '\\', '\0', '\x80', '.', 'e', '-'}) {
                std::string t = text;
                t[i] = c;
                out.push_back(t);
            }
            std::string doubled = text;
            doubled.insert(i, 1, text[i]);
            out.push_back(doubled);
        }
    }
    return out;
}

} // namespace

TEST(AnswerEquivalence, FastReaderAgreesWithTheReferenceOnEveryTextItDecides)
{
    std::vector<std::string> texts = seeds();
    ASSERT_GE(texts.size(), 3u) << "the fuzz seeds of the count answers";
    for (std::string& t : answers())
        texts.push_back(std::move(t));
    for (std::string& t : nestings())
        texts.push_back(std::move(t));
    const std::vector<std::string> broken = damaged(texts);
    ASSERT_GT(broken.size(), 10000u);
    int decided = 0;
    const std::vector<std::string>& all = texts;
    for (const std::vector<std::string>* set : {&all, &broken}) {
        checkAll<BAResultByTime>(*set, decided);
        checkAll<BAResultByEventType>(*set, decided);
        checkAll<BAResultByTask>(*set, decided);
    }
    // Not a reader that gives everything up.
    EXPECT_GT(decided, 1000);
}

// The answers a device sends are read by the fast reader, not handed on.
TEST(AnswerEquivalence, UsualAnswersAreDecidedByTheFastReader)
{
    const std::vector<std::string> texts = answers();
    struct Case
    {
        const char* name;
        size_t index;
        int parser; // 0 by time, 1 by event type, 2 by task
    };
    const Case cases[] = {{"by time", 0, 0},          {"by event type", 1, 1},
                          {"by task", 2, 2},          {"duplicates and orders", 3, 2},
                          {"twice and mistyped", 5, 0}, {"escapes", 6, 1},
                          {"control characters", 7, 2}, {"whitespace", 8, 1},
                          {"tasks in one block", 13, 2}, {"keys like the list before", 14, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& text = texts[c.index];
        bool decided = false;
        if (c.parser == 0)
            EXPECT_TRUE(agrees<BAResultByTime>(text, decided));
        else if (c.parser == 1)
            EXPECT_TRUE(agrees<BAResultByEventType>(text, decided));
        else
            EXPECT_TRUE(agrees<BAResultByTask>(text, decided));
        EXPECT_TRUE(decided);
    }
}

// A long answer is read the same whether its string has room for the reader's padding or not.
TEST(AnswerEquivalence, ReadInPlaceOrFromACopyAlike)
{
    std::string text = R"({"CountByTaskResult":{"results":[)";
    for (int t = 0; t < 2000; ++t)
        text += std::string(t ? "," : "") + R"({"taskID":"t)" + std::to_string(t) +
                R"(","eventCount":[{"eventType":"unattendedBaggage","count":)" +
                std::to_string(t) + "}]}";
    text += "]}}";
    std::string tight(text.begin(), text.end());
    tight.shrink_to_fit();
    std::string roomy = text;
    roomy.reserve(text.size() + 4096);
    BAResultByTask a, b, reference;
    ASSERT_TRUE(detail::fastRead(tight, a));
    ASSERT_TRUE(detail::fastRead(roomy, b));
    ASSERT_TRUE(detail::referenceRead(text, reference));
    EXPECT_TRUE(same(a, reference));
    EXPECT_TRUE(same(b, reference));
    ASSERT_EQ(a.vecTaskResult.size(), 2000u);
    EXPECT_EQ(a.vecTaskResult[1999].mapEventCount.at("unattendedBaggage"), 1999);
}
