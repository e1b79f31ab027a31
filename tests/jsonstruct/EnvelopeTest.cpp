// Error-code texts and the cJSON / RapidJSON answer envelopes, with their log entries.
#include "JSONStruct/HTTP/HTTPCommonJSONStruct.h"

#include "Vorlek/LogCapture.h"

#include <gtest/gtest.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <climits>

using namespace protocol;
using Vorlek::details::CLogCapture;
using Vorlek::details::LogEntry;
using Vorlek::Error::ErrorCode;

namespace {

// Compared exactly with each checked entry: backslashes as separators and no file extension. The
// short form checked below is its last piece.
const char* const kUnitFile = "JSONStruct\\HTTP\\HTTPCommonJSONStruct";

// The one entry of a capture, checked for the unit's location; empty entry when not exactly one.
LogEntry onlyEntry(const CLogCapture& cap)
{
    // EXPECT is used because a function that returns a value cannot use ASSERT. The early return
    // then keeps front() off an empty list, and the caller's own comparison fails on the empty
    // entry as well.
    const std::vector<LogEntry> entries = cap.entries();
    EXPECT_EQ(entries.size(), 1u);
    if (entries.size() != 1)
        return LogEntry();
    const LogEntry& e = entries.front();
    EXPECT_EQ(e.level, "ERROR");
    EXPECT_EQ(e.first, "");
    EXPECT_EQ(e.file, kUnitFile);
    EXPECT_EQ(e.shortFile, "HTTPCommonJSONStruct");
    EXPECT_GT(e.line, 0);
    return e;
}

// Nothing logged when `expected` is empty, else exactly that one message.
void expectLogged(const CLogCapture& cap, const std::string& expected)
{
    // Since empty stands for silence, an entry with an empty message cannot be expected through
    // this helper.
    if (expected.empty())
        EXPECT_TRUE(cap.entries().empty());
    else
        EXPECT_EQ(onlyEntry(cap).message, expected);
}

// One row of the Str2ErrorCode table. The expected log message is built from the text itself, so
// the row only says whether there is one.
struct CodeCase
{
    const char* name;
    std::string text;
    ErrorCode expected;
    bool logged;
};

// The rows pin down the splitting rule: empty pieces between dashes are dropped and exactly two
// must remain. "17--3" splits into "17", "" and "3", leaves two and gives (17, 3); "1-2-3" leaves
// three, so it gives (0, 0) and one log entry. A piece counts up to its first non-digit, so
// "12abc" is 12 and "a" is 0, neither of which is logged.
TEST(ErrorCodeText, Str2ErrorCodeTable)
{
    const std::vector<CodeCase> cases = {
        {"plain", "17-3", {17, 3}, false},
        {"repeated_dash", "17--3", {17, 3}, false},
        {"leading_dash_is_dropped", "-1-5", {1, 5}, false},
        {"trailing_dash", "17-3-", {17, 3}, false},
        {"letters_read_as_zero", "a-b", {0, 0}, false},
        {"digits_then_letters", "12abc-7x", {12, 7}, false},
        {"blanks_and_signs", " 17-+3", {17, 3}, false},
        {"above_int_range_clamps", "99999999999-1", {INT_MAX, 1}, false},
        {"one_piece", "17", {0, 0}, true},
        {"three_pieces", "1-2-3", {0, 0}, true},
        {"empty", "", {0, 0}, true},
        {"only_dashes", "---", {0, 0}, true},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew before each call, so the entries counted belong to this row alone.
        CLogCapture cap;
        EXPECT_EQ(Str2ErrorCode(c.text), c.expected);
        if (c.logged) {
            const LogEntry e = onlyEntry(cap);
            EXPECT_EQ(e.message, "Invalid return code. code: [" + c.text + "].");
            // Only the name has to occur, as the logged function text may hold more than that.
            EXPECT_NE(e.function.find("Str2ErrorCode"), std::string::npos) << e.function;
        } else {
            EXPECT_TRUE(cap.entries().empty());
        }
    }
}

TEST(ErrorCodeText, ErrorCode2StrTable)
{
    const std::vector<std::pair<ErrorCode, std::string>> cases = {
        {{0, 0}, "0-0"},
        {{17, 3}, "17-3"},
        {{-1, 5}, "-1-5"}, // reads back as (1, 5): the text form has no room for a sign
        {{INT_MIN, INT_MAX}, "-2147483648-2147483647"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        EXPECT_EQ(ErrorCode2Str(c.first), c.second);
    }
    // The round trip is checked with a non-negative pair, the kind that keeps its value in text
    // form.
    EXPECT_EQ(Str2ErrorCode(ErrorCode2Str({17, 3})), ErrorCode(17, 3));
}

// Each row starts from the same preset members, so "before" in an expected column means that Parse
// did not touch that member. The result is false only for text that cJSON cannot parse; an array
// root or missing keys still count as success.
TEST(ReturnDataEnvelope, ParseCases)
{
    struct Case
    {
        const char* name;
        std::string json;
        bool result;
        ErrorCode code;
        std::string msg;
        std::string outBuffer;
        std::string logged; // start of the one expected entry; empty: no entry
    };
    // Deliberately not (0, 0), which is what a rejected code produces: "left alone" and "reset"
    // stay distinguishable.
    const ErrorCode before(9, 9);
    // The full answer shows that this envelope matches names in any letter case and ignores text
    // after the document. A code that is not a string is read as empty text, hence (0, 0) and the
    // entry with empty brackets. The error info is the rest of the input from the failing
    // position: "x}" for the third row, nothing for a lone brace.
    const std::vector<Case> cases = {
        {"empty_text", "", false, before, "before", "before", ""},
        {"lone_brace", "{", false, before, "before", "before",
         "Failed to cJSON_Parse( [{] ). Error info: []."},
        {"error_position", "{\"code\":x}", false, before, "before", "before",
         "Failed to cJSON_Parse( [{\"code\":x}] ). Error info: [x}]."},
        {"array_changes_nothing", "[1]", true, before, "before", "before", ""},
        {"missing_keys_change_nothing", "{\"other\":1}", true, before, "before", "before", ""},
        {"full_answer",
         " {\"CODE\":\"17-3\",\"Msg\":\"ok\",\"data\":{\"outBuffer\":\"body\"}} trailing",
         true,
         {17, 3},
         "ok",
         "body",
         ""},
        {"code_without_text",
         "{\"code\":5}",
         true,
         {0, 0},
         "before",
         "before",
         "Invalid return code. code: []."},
        {"msg_without_text", "{\"msg\":5}", true, before, "", "before", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test keeps its own pointer to the payload, so it can look at what Parse wrote
        // through the envelope.
        auto payload = std::make_shared<IsapiPassThroughRsp>();
        payload->outBuffer = "before";
        ReturnData envelope(payload);
        envelope.code = before;
        envelope.msg = "before";
        CLogCapture cap;
        EXPECT_EQ(envelope.Parse(c.json), c.result);
        EXPECT_EQ(envelope.code, c.code);
        EXPECT_EQ(envelope.msg, c.msg);
        EXPECT_EQ(payload->outBuffer, c.outBuffer);
        expectLogged(cap, c.logged);
    }
}

TEST(ReturnDataEnvelope, ParseWithoutPayloadAndOnHostileText)
{
    ReturnData envelope;
    // Without a payload the data object is passed over, and the code is still read.
    EXPECT_TRUE(envelope.Parse("{\"code\":\"1-2\",\"data\":{\"x\":1}}"));
    EXPECT_EQ(envelope.code, ErrorCode(1, 2));

    // Nesting deeper than cJSON accepts, broken escapes, bytes that are not UTF-8: never a crash.
    const std::vector<std::string> hostile = {
        std::string(2000, '['),          "{\"a\":\"\\ud800\"}", "\xff\xfe{",
        std::string("{\0}", 3),          "{\"code\":",          "nul",
        "{\"data\":[{\"outBuffer\":1}]}"};
    // The results are not compared, because the list mixes broken text with valid JSON of an
    // unexpected shape; returning at all is the point. Both envelopes get the same text.
    for (const std::string& text : hostile) {
        ReturnData e(std::make_shared<IsapiPassThroughRsp>());
        e.Parse(text);
        RJReturnData rj;
        rj.parse(text);
    }
}

TEST(ReturnDataEnvelope, ToStringIsFormattedWithCodeMsgAndData)
{
    ReturnData bare;
    // Without a payload there is no "data" key at all, rather than a null one. The tabs and line
    // breaks are part of the expected text.
    EXPECT_EQ(bare.ToString(), "{\n\t\"code\":\t\"0-0\",\n\t\"msg\":\t\"\"\n}");

    auto payload = std::make_shared<OtapPassThroughRsp>();
    payload->outBuffer = "o";
    ReturnData full(payload);
    full.code = ErrorCode(-1, 5);
    full.msg = "m";
    EXPECT_EQ(full.ToString(), "{\n\t\"code\":\t\"-1-5\",\n\t\"msg\":\t\"m\",\n\t\"data\":\t{\n"
                               "\t\t\"outBuffer\":\t\"o\"\n\t}\n}");
    // One owner is this test, the other the envelope.
    EXPECT_EQ(payload.use_count(), 2); // shared with the envelope, not copied
}

// A RapidJSON payload that records what it was given.
class RecordingPayload : public IRJStruct
{
public:
    // Keeps the value as compact text, so nothing refers to the envelope's document after parsing
    // and the rows can compare plain strings.
    void fromValue(const rapidjson::Value& value) override
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        value.Accept(writer);
        seen = buffer.GetString();
    }
    // The member is allocated with the caller's allocator, so the value can become part of the
    // caller's document.
    rapidjson::Value toValue(rapidjson::Document::AllocatorType& allocator) const override
    {
        rapidjson::Value v(rapidjson::kObjectType);
        v.AddMember("x", 1, allocator);
        return v;
    }
    // Text the writer cannot produce, so it proves that fromValue was not called; an empty object
    // would leave "{}".
    std::string seen = "<none>";
};

// Same scheme as the cJSON rows, but with stricter reading: names must match in case, text after
// the document is an error and leaves the members alone, and data reaches the payload only as an
// object. Of two equal names the first counts, so msg "a" then "b" gives "a". The logged offset
// counts from zero: in "{} x" the x is at 3.
TEST(RJReturnDataEnvelope, ParseCases)
{
    struct Case
    {
        const char* name;
        std::string json;
        bool result;
        ErrorCode code;
        std::string msg;
        std::string seen;
        std::string logged;
    };
    const ErrorCode before(9, 9);
    const std::vector<Case> cases = {
        {"empty_text", "", false, before, "before", "<none>", ""},
        {"lone_brace", "{", false, before, "before", "<none>",
         "Parsing JSON fails.[ParseErrorCode=4,ErrorOffset=1,json={]"},
        {"trailing_text", "{} x", false, before, "before", "<none>",
         "Parsing JSON fails.[ParseErrorCode=2,ErrorOffset=3,json={} x]"},
        {"array_root", "[1]", true, before, "before", "<none>", ""},
        {"full_answer",
         "{\"code\":\"17-3\",\"msg\":\"ok\",\"data\":{\"a\":[1]}}",
         true,
         {17, 3},
         "ok",
         "{\"a\":[1]}",
         ""},
        {"names_are_exact", "{\"CODE\":\"17-3\",\"MSG\":\"ok\",\"DATA\":{}}", true, before,
         "before", "<none>", ""},
        {"first_member_wins", "{\"msg\":\"a\",\"msg\":\"b\"}", true, before, "a", "<none>", ""},
        {"data_not_an_object", "{\"data\":[1]}", true, before, "before", "<none>", ""},
        {"code_not_a_string",
         "{\"code\":17}",
         true,
         {0, 0},
         "before",
         "<none>",
         "Invalid return code. code: []."},
        {"msg_not_a_string", "{\"msg\":1}", true, before, "", "<none>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto payload = std::make_shared<RecordingPayload>();
        RJReturnData envelope(payload);
        envelope.code = before;
        envelope.msg = "before";
        CLogCapture cap;
        EXPECT_EQ(envelope.parse(c.json), c.result);
        EXPECT_EQ(envelope.code, c.code);
        EXPECT_EQ(envelope.msg, c.msg);
        EXPECT_EQ(payload->seen, c.seen);
        expectLogged(cap, c.logged);
    }
}

// Unlike the cJSON envelope, the output has no white space. The quote in msg must come out
// escaped, and "data" again appears only with a payload.
TEST(RJReturnDataEnvelope, ToStringIsCompact)
{
    RJReturnData bare;
    EXPECT_EQ(bare.toString(), "{\"code\":\"0-0\",\"msg\":\"\"}");
    RJReturnData full(std::make_shared<RecordingPayload>());
    full.code = ErrorCode(1, 2);
    full.msg = "quote\"d";
    EXPECT_EQ(full.toString(), "{\"code\":\"1-2\",\"msg\":\"quote\\\"d\",\"data\":{\"x\":1}}");

    RJReturnData deep; // iterative parsing: a deep document is no danger to the stack
    // The brackets have to balance: unclosed ones would fail on syntax and say nothing about
    // depth. An array root is accepted, hence true.
    EXPECT_TRUE(deep.parse(std::string(200000, '[') + std::string(200000, ']')));
}

} // namespace
