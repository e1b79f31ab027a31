// Field kinds, ignore settings, key lookup and list reading of the message structures.
#include "JSONStruct/HTTP/HTTPCommonJSONStruct.h"

#include "JsonTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>

using namespace protocol;
using jsontest::keysOf;
using jsontest::parse;
using jsontest::written;

namespace {

// Bounds at which itemInt is expected to stop: 4000000000 reads as 2147483647 and -4000000000 as
// -2147483648, so neither wraps round.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// One JSON value read into a field of each kind: recvTimeOut (integer), forceEncrypt (flag),
// requestUrl (string) of the ISAPI request, through the structure's own reading.
enum class Kind
{
    // The enumerator picks two things in the test body: the key that the JSON value is placed
    // under, and the member that is compared afterwards.
    Integer,
    Flag,
    String
};
struct ConversionCase
{
    const char* name;
    Kind kind;
    // Raw JSON text, pasted unquoted after the key. A JSON string therefore has to bring its own
    // escaped quotes: "\"15\"" is a string, "15" a number.
    const char* jsonValue;
    int32_t integer;  // expected for Kind::Integer
    bool flag;        // expected for Kind::Flag
    const char* text; // expected for Kind::String
};

// Each of the three builders fills the two expectations that its kind doesn't use with neutral
// values, so a table row names just the one that is compared.
ConversionCase intCase(const char* name, const char* json, int32_t expected)
{
    return ConversionCase{name, Kind::Integer, json, expected, false, ""};
}
ConversionCase flagCase(const char* name, const char* json, bool expected)
{
    return ConversionCase{name, Kind::Flag, json, 0, expected, ""};
}
ConversionCase textCase(const char* name, const char* json, const char* expected)
{
    return ConversionCase{name, Kind::String, json, 0, false, expected};
}

// GoogleTest finds this overload through the namespace of the argument type and uses it when it
// reports a parameter. Without it the report would be a dump of the struct's bytes.
void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << c.name;
}

class FieldConversion : public ::testing::TestWithParam<ConversionCase>
{
};

// Wraps the value in a one-key object, for example {"recvTimeOut":4000000000}, and reads it into a
// request whose three candidate fields were set beforehand to something other than the expected
// result. A read that skips the field therefore fails the comparison, even where the expected
// result is 0, false or empty.
TEST_P(FieldConversion, ReadsAsTheKindSays)
{
    const ConversionCase& c = GetParam();
    const char* key = c.kind == Kind::Integer ? "recvTimeOut"
                      : c.kind == Kind::Flag  ? "forceEncrypt"
                                              : "requestUrl";
    const std::string text = std::string("{\"") + key + "\":" + c.jsonValue + "}";
    jsontest::Tree tree = parse(text);
    // Stops on a malformed table entry. A null tree would leave the preset values in place, and
    // the failure would then look like a conversion error.
    ASSERT_TRUE(tree) << text;

    IsapiPassThroughReq req;
    req.recvTimeOut = 123; // not a possible result of any case: shows that the read happened
    // The opposite of the expectation, because a flag has no third value that could stand for "not
    // read".
    req.forceEncrypt = !c.flag;
    req.requestUrl = "before";
    req.fromJSON(tree.get());
    switch (c.kind) {
    case Kind::Integer:
        EXPECT_EQ(req.recvTimeOut, c.integer);
        break;
    case Kind::Flag:
        EXPECT_EQ(req.forceEncrypt, c.flag);
        break;
    case Kind::String:
        EXPECT_EQ(req.requestUrl, c.text);
        break;
    }
    // The key counts as parsed even when the value had the wrong type and the field fell back to
    // 0, false or empty. The record tells that the key was present, not that its value was usable.
    EXPECT_TRUE(req.isParsed(key));
}

// Integers are cut towards zero (-7.8 gives -7, 30000.9 gives 30000) and stop at the int32 limits;
// true counts as 1. A flag is set by true or by a number whose integer part is 1, so 1.9 sets it
// while 2 and 0.5 don't. Strings are never converted: "15" gives 0 and "true" gives false. A
// string field takes JSON strings only, and other types empty it. The lambda turns the case name
// into the test name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldConversion,
    ::testing::Values(
        intCase("int_from_number_above_range", "4000000000", kMax),
        intCase("int_from_number_below_range", "-4000000000", kMin),
        intCase("int_from_huge_exponent", "1e300", kMax),
        intCase("int_from_negative_fraction", "-7.8", -7),
        intCase("int_from_positive_fraction", "30000.9", 30000),
        intCase("int_from_int32_max", "2147483647", kMax),
        intCase("int_from_int32_min", "-2147483648", kMin),
        intCase("int_from_string_of_digits", "\"15\"", 0), intCase("int_from_true", "true", 1),
        intCase("int_from_false", "false", 0), intCase("int_from_null", "null", 0),
        intCase("int_from_object", "{\"a\":5}", 0), intCase("int_from_array", "[5]", 0),
        flagCase("flag_from_true", "true", true), flagCase("flag_from_one", "1", true),
        flagCase("flag_from_one_point_nine", "1.9", true), flagCase("flag_from_two", "2", false),
        flagCase("flag_from_zero_point_five", "0.5", false),
        flagCase("flag_from_false", "false", false),
        flagCase("flag_from_string_true", "\"true\"", false),
        flagCase("flag_from_null", "null", false),
        textCase("string_from_string", "\"GET /x\\r\\n\"", "GET /x\r\n"),
        textCase("string_from_number", "15", ""), textCase("string_from_true", "true", ""),
        textCase("string_from_null", "null", ""),
        textCase("string_from_object", "{\"a\":\"b\"}", ""),
        textCase("string_from_array", "[\"b\"]", "")),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

TEST(FieldConversion, IntegerViewOfNaNIsZero)
{
    // JSON text has no literal for NaN, so the node is built directly. NaN compares false with
    // both int32 limits, so range checks alone would let it through to a cast whose result is
    // undefined.
    jsontest::Tree number(cJSON_CreateNumber(std::nan("")));
    EXPECT_EQ(json::itemInt(number.get()), 0);
    EXPECT_FALSE(json::itemFlag(number.get()));
    EXPECT_EQ(json::itemInt(nullptr), 0);
    EXPECT_EQ(json::itemText(nullptr), "");
}

// Mode 1 with four listed keys cuts the output down to one string, two integers and a flag, which
// keeps the expected text short. The lowest int32 has to appear with all its digits and not in
// exponent form.
TEST(FieldWriting, EachKindIsWrittenAsItsJsonType)
{
    IsapiPassThroughReq req;
    req.requestUrl = std::string("ab\0cd", 5); // only the text up to the NUL travels
    req.recvTimeOut = kMin;
    req.numOfMultiPart = 15000;
    req.forceEncrypt = true;
    req.ignoreMode = 1;
    req.ignoreItems = {"requestUrl", "recvTimeOut", "numOfMultiPart", "forceEncrypt"};
    EXPECT_EQ(written(req), "{\"requestUrl\":\"ab\",\"recvTimeOut\":-2147483648,"
                            "\"numOfMultiPart\":15000,\"forceEncrypt\":true}");
}

// Ignore settings: which keys of a written request remain.
struct IgnoreCase
{
    const char* name;
    // Meaning of the list: 0 leaves the listed keys out, 1 writes the listed keys only, and the
    // other values in the table (2 and 7) disregard the list.
    uint32_t mode;
    std::vector<std::string> items;
    // Compared as a vector, so the order in which the keys are written counts as well.
    std::vector<std::string> expectedKeys;
};

// Must follow the order in which the request writes its keys. A field added to the request needs
// an entry here at the same position, or the cases that expect the full list fail.
const std::vector<std::string> kAllRequestKeys = {
    "requestUrl",   "FileName",         "FilePath",          "inBuffer",    "picBuffer",
    "jsonBuffer",   "inBufferEncoding", "outBufferEncoding", "recvTimeOut", "numOfMultiPart",
    "forceEncrypt", "operateType",      "contentType"};

// Compares whole names: allBut("inBuffer") drops one of the thirteen keys and keeps
// "inBufferEncoding". A misspelled argument drops nothing and returns the full list.
std::vector<std::string> allBut(const std::string& key)
{
    std::vector<std::string> keys;
    for (const std::string& k : kAllRequestKeys)
        if (k != key)
            keys.push_back(k);
    return keys;
}

void PrintTo(const IgnoreCase& c, std::ostream* os)
{
    *os << c.name;
}

class IgnoreSettings : public ::testing::TestWithParam<IgnoreCase>
{
};

// toJSON hands over a tree that the caller must free; keysOf collects the names of its direct
// children and then deletes it.
TEST_P(IgnoreSettings, LeaveOutOrKeepTheListedKeys)
{
    const IgnoreCase& c = GetParam();
    IsapiPassThroughReq req;
    req.ignoreMode = c.mode;
    req.ignoreItems = c.items;
    EXPECT_EQ(keysOf(req.toJSON()), c.expectedKeys);
}

// Names in the list are matched with their letter case, unlike keys looked up while reading:
// "INBUFFER" leaves nothing out. An empty entry matches no key in either mode, so mode 1 with {""}
// writes as little as mode 1 with an empty list.
INSTANTIATE_TEST_SUITE_P(
    Table, IgnoreSettings,
    ::testing::Values(
        IgnoreCase{"mode0_nothing_listed", 0, {}, kAllRequestKeys},
        IgnoreCase{"mode0_leaves_out_inBuffer", 0, {"inBuffer"}, allBut("inBuffer")},
        IgnoreCase{"mode0_leaves_out_flag", 0, {"forceEncrypt"}, allBut("forceEncrypt")},
        IgnoreCase{"mode0_is_case_sensitive", 0, {"INBUFFER"}, kAllRequestKeys},
        IgnoreCase{"mode0_empty_entry_leaves_nothing_out", 0, {""}, kAllRequestKeys},
        IgnoreCase{"mode1_keeps_requestUrl_only", 1, {"requestUrl"}, {"requestUrl"}},
        IgnoreCase{"mode1_empty_list_writes_nothing", 1, {}, {}},
        IgnoreCase{"mode1_empty_entry_keeps_nothing", 1, {""}, {}},
        IgnoreCase{"mode1_duplicates_are_harmless", 1, {"inBuffer", "inBuffer"}, {"inBuffer"}},
        IgnoreCase{"mode2_writes_everything", 2, {"requestUrl", "inBuffer"}, kAllRequestKeys},
        IgnoreCase{"mode7_writes_everything", 7, {"requestUrl"}, kAllRequestKeys}),
    [](const ::testing::TestParamInfo<IgnoreCase>& info) { return info.param.name; });

// A null or empty name is kept in all three modes, even in mode 1, where other names missing from
// the list are dropped. Nameless array elements depend on this. For real names the modes differ:
// with "a" listed, mode 0 ignores "a", mode 1 ignores "b" and mode 2 ignores neither.
TEST(IgnoreSettings, NullAndEmptyItemsAreNeverIgnored)
{
    for (uint32_t mode : {0u, 1u, 2u}) {
        SCOPED_TRACE(mode);
        SerializationIgnoreItemFeatures f;
        f.ignoreMode = mode;
        f.ignoreItems = {"", "a"};
        EXPECT_FALSE(f.isItemIgnored(nullptr));
        EXPECT_FALSE(f.isItemIgnored(""));
        EXPECT_EQ(f.isItemIgnored("a"), mode == 0);
        EXPECT_EQ(f.isItemIgnored("b"), mode == 1);
    }
}

TEST(IgnoreSettings, ListElementsAreWrittenUnderTheirOwnSettings)
{
    // The owner keeps only the list (mode 1, with an empty entry that must not matter); the first
    // element leaves out its buffer, the second is written whole.
    BatchPassThroughReq req;
    req.ignoreMode = 1;
    req.ignoreItems = {"", "batchSendDataList"};
    BatchSendData first;
    first.id = "1";
    // The mode is left at its default, which acts on the list like mode 0: the listed key is left
    // out.
    first.ignoreItems = {"inBuffer"};
    BatchSendData second;
    second.id = "2";
    req.batchSendDataList = {first, second};
    // The owner's mode 1 list contains neither "id" nor "inBuffer", yet both appear inside the
    // elements, so the owner's settings aren't passed down. The elements were copied into the list
    // and kept their own settings.
    EXPECT_EQ(written(req), "{\"batchSendDataList\":[{\"id\":\"1\",\"inBufferEncoding\":\"raw\"},"
                            "{\"id\":\"2\",\"inBuffer\":\"\",\"inBufferEncoding\":\"raw\"}]}");

    req.ignoreMode = 0; // now the list itself is left out, elements and all
    EXPECT_EQ(
        keysOf(req.toJSON()),
        (std::vector<std::string>{"guid", "flagGuid", "cancel", "getPreviousData", "command",
                                  "hasNext", "condBuffer", "condBufferEncoding", "maxResultNum"}));
}

TEST(IgnoreSettings, EnvelopeLeavingOutItsAnswerWritesAnEmptyObject)
{
    IsapiPassThroughRspData rsp;
    rsp.ignoreItems = {"isapiPassThroughRsp"};
    // The envelope is still an object node when its single key is left out; the result is "{}" and
    // not a null tree.
    EXPECT_EQ(written(rsp), "{}");

    IsapiPassThroughRspData nested; // the answer's own settings act one level down only
    nested.isapiPassThroughRsp.ignoreItems = {"statusBuffer"};
    EXPECT_EQ(written(nested), "{\"isapiPassThroughRsp\":{\"outBuffer\":\"\"}}");
}

// Calls the writing functions directly, with one ignored name, a missing parent, a missing item
// and an array as parent. addItem takes over the item it is given whether or not it ends up
// attached, so a caller must not delete or reuse it afterwards. The calls here keep no pointer to
// the items they create.
TEST(WritingPrimitives, AddUnlessIgnoredAndAlwaysOwnTheItem)
{
    SerializationIgnoreItemFeatures f;
    f.ignoreItems = {"skip"};
    jsontest::Tree object(cJSON_CreateObject());
    addBool(f, object.get(), "b", true);
    addNumber(f, object.get(), "n", 2.5);
    addString(f, object.get(), "s", "text");
    addItem(f, object.get(), "o", cJSON_CreateObject());
    addBool(f, object.get(), "skip", true);
    addString(f, object.get(), "skip", "x");
    addItem(f, object.get(), "skip", cJSON_CreateArray()); // deleted, not leaked
    addString(f, nullptr, "s", "x");                       // no parent: nothing to do
    addItem(f, nullptr, "o", cJSON_CreateObject());
    // A null item adds nothing: the expected text has no "null" key.
    addItem(f, object.get(), "null", nullptr);
    // print deletes the tree it is given, so ownership has to leave the unique_ptr through
    // release(). With get() the tree would be deleted twice.
    EXPECT_EQ(jsontest::print(object.release()), "{\"b\":true,\"n\":2.5,\"s\":\"text\",\"o\":{}}");

    jsontest::Tree array(cJSON_CreateArray());
    // A null name appends an unnamed element, which is how values get into an array.
    addString(f, array.get(), nullptr, "nameless");
    addNumber(f, array.get(), nullptr, 1);
    EXPECT_EQ(jsontest::print(array.release()), "[\"nameless\",1]");
}

TEST(KeyLookup, IgnoresLetterCaseAndTakesTheFirstMatch)
{
    // The parsed tree is a temporary that dies at the end of this statement, so the values checked
    // below are the structure's own copies.
    IsapiPassThroughReq req(
        parse("{\"REQUESTURL\":\"first\",\"requestUrl\":\"second\",\"OperateType\":\"op\","
              "\"inbufferencoding\":\"base64\"}")
            .get());
    EXPECT_EQ(req.requestUrl, "first");
    EXPECT_EQ(req.operateType, "op");
    EXPECT_EQ(req.inBufferEncoding, "base64");
    // Recorded as the structure writes the key, not as the node spelled it.
    EXPECT_EQ(req.parsedItems,
              (std::unordered_set<std::string>{"requestUrl", "operateType", "inBufferEncoding"}));

    // Letter case is disregarded at both levels, and each structure keeps its own record: the
    // envelope notes the nested key, the nested answer notes "outBuffer".
    IsapiPassThroughRspData rsp(parse("{\"ISAPIPASSTHROUGHRSP\":{\"OUTBUFFER\":\"body\"}}").get());
    EXPECT_EQ(rsp.isapiPassThroughRsp.outBuffer, "body");
    EXPECT_TRUE(rsp.isParsed("isapiPassThroughRsp"));
    EXPECT_TRUE(rsp.isapiPassThroughRsp.isParsed("outBuffer"));

    // Children without a name (array elements) never match a key.
    IsapiPassThroughReq fromArray(parse("[\"requestUrl\",1]").get());
    // The text "requestUrl" is the value of an array element here, not its name, so it has to
    // leave the field alone.
    EXPECT_EQ(fromArray.requestUrl, "");
    EXPECT_TRUE(fromArray.parsedItems.empty());
}

TEST(Reading, MissingKeysAndNullNodesKeepValues)
{
    IsapiPassThroughRspData rsp;
    rsp.isapiPassThroughRsp.outBuffer = "kept";
    // "outBuffer" sits under an unknown key. Lookup covers direct children only, so the nested
    // value isn't found and nothing is recorded.
    rsp.fromJSON(parse("{\"other\":{\"outBuffer\":\"x\"}}").get());
    EXPECT_EQ(rsp.isapiPassThroughRsp.outBuffer, "kept");
    EXPECT_TRUE(rsp.parsedItems.empty());
    rsp.fromJSON(nullptr);
    EXPECT_EQ(rsp.isapiPassThroughRsp.outBuffer, "kept");

    // A nested member given a scalar reads nothing from it.
    rsp.fromJSON(parse("{\"isapiPassThroughRsp\":\"text\"}").get());
    // A string node has no children, so the nested read finds no keys and keeps its values. That
    // differs from a plain string field, which is emptied by a value of the wrong type.
    EXPECT_EQ(rsp.isapiPassThroughRsp.outBuffer, "kept");
    EXPECT_TRUE(rsp.isParsed("isapiPassThroughRsp"));
}

struct ListCase
{
    const char* name;
    const char* json;
    std::vector<std::string> expectedIds; // ids of the read elements, in order
    // Whether "batchReturnDataList" counts as parsed. This separates an empty list that was sent
    // from a list that was absent, since both leave the vector empty.
    bool keyRecorded;
};

void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListReading : public ::testing::TestWithParam<ListCase>
{
};

// Starts with three leftover elements, so a read that appends, or that skips a missing key, is
// caught by the list of ids. guid and isFinish are in none of the inputs and must survive: a
// missing key empties the list but keeps scalar fields.
TEST_P(ListReading, EmptiesThenReadsEveryChild)
{
    const ListCase& c = GetParam();
    BatchPassThroughRsp rsp;
    rsp.guid = "g";
    rsp.isFinish = true;
    rsp.batchReturnDataList.resize(3); // always emptied first
    rsp.fromJSON(parse(c.json).get());

    std::vector<std::string> ids;
    for (const BatchReturnData& e : rsp.batchReturnDataList) {
        ids.push_back(e.id);
        EXPECT_EQ(e.code, "0-0"); // fresh elements start from their defaults
    }
    EXPECT_EQ(ids, c.expectedIds);
    EXPECT_EQ(rsp.isParsed("batchReturnDataList"), c.keyRecorded);
    EXPECT_EQ(rsp.guid, "g");
    EXPECT_TRUE(rsp.isFinish);
}

// Children are taken by position whether the parent is an array or an object; the member names "x"
// and "y" play no part. Each child yields one element, so [1,"s",null] gives three default ones.
// The number 5 has no children and gives an empty list, but its key is still recorded.
INSTANTIATE_TEST_SUITE_P(
    Table, ListReading,
    ::testing::Values(ListCase{"from_array",
                               "{\"batchReturnDataList\":[{\"id\":\"a\"},{\"ID\":\"b\"}]}",
                               {"a", "b"},
                               true},
                      ListCase{
                          "from_object_members",
                          "{\"batchReturnDataList\":{\"x\":{\"id\":\"a\"},\"y\":{\"id\":\"b\"}}}",
                          {"a", "b"},
                          true},
                      ListCase{"scalar_elements_give_default_elements",
                               "{\"batchReturnDataList\":[1,\"s\",null]}",
                               {"", "", ""},
                               true},
                      ListCase{"from_scalar_item", "{\"batchReturnDataList\":5}", {}, true},
                      ListCase{"from_empty_array", "{\"batchReturnDataList\":[]}", {}, true},
                      ListCase{"key_missing", "{\"other\":[{\"id\":\"a\"}]}", {}, false}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return info.param.name; });

TEST(Reading, ParsedItemsIsTheUnionOverReads)
{
    IsapiPassThroughReq req;
    req.fromJSON(parse("{\"requestUrl\":\"u\",\"recvTimeOut\":1}").get());
    // "RECVTIMEOUT" is recorded under the structure's own spelling, so after both reads the set
    // holds three names and not four.
    req.fromJSON(parse("{\"inBuffer\":\"b\",\"RECVTIMEOUT\":2}").get());
    // An empty object neither clears the record nor resets a value.
    req.fromJSON(parse("{}").get());
    EXPECT_EQ(req.parsedItems,
              (std::unordered_set<std::string>{"requestUrl", "recvTimeOut", "inBuffer"}));
    EXPECT_EQ(req.requestUrl, "u");
    EXPECT_EQ(req.recvTimeOut, 2);

    IsapiPassThroughReq copy = req; // copies carry the record and the ignore settings
    copy.ignoreItems = {"x"};
    IsapiPassThroughReq assigned;
    assigned = copy;
    EXPECT_EQ(assigned.parsedItems, req.parsedItems);
    EXPECT_EQ(assigned.ignoreItems, std::vector<std::string>{"x"});
    EXPECT_EQ(assigned.inBuffer, "b");
}

// cJSON allocation hooks that fail after a given number of allocations.
int g_allocationsLeft = -1;
// A negative counter means no limit. A budget of 3 allows three allocations; the counter then
// stays at 0, so every later request fails too, until the test sets it again.
void* failingMalloc(size_t size)
{
    if (g_allocationsLeft == 0)
        return nullptr;
    if (g_allocationsLeft > 0)
        --g_allocationsLeft;
    return std::malloc(size);
}

// Builds the same tree with budgets from 0 to 199 allocations, so that the failure moves through
// the steps of toJSON one by one. The budgets in between only have to get through without a crash;
// their text isn't compared, as a partial tree is acceptable.
TEST(Writing, RunningOutOfMemoryNeverCrashes)
{
    BatchPassThroughReq req;
    req.batchSendDataList.resize(2);
    // Taken before the hooks are installed, as the reference for a tree built without any failure.
    const std::string full = written(req);
    // The two functions belong together: what failingMalloc returns comes from std::malloc, so
    // std::free can release it.
    cJSON_Hooks hooks{failingMalloc, std::free};
    bool sawNull = false;
    for (int budget = 0; budget < 200; ++budget) {
        g_allocationsLeft = budget;
        cJSON_InitHooks(&hooks);
        cJSON* node = req.toJSON();
        // Printing allocates through the same hooks, so the limit has to be lifted between toJSON
        // and print.
        g_allocationsLeft = -1; // printing below must not fail
        if (node == nullptr)
            sawNull = true;
        const std::string text = jsontest::print(node);
        // The last budget must be large enough for the complete tree. If the structure or the
        // number of elements grows beyond that, raise the loop limit and this value together.
        if (budget == 199) {
            EXPECT_EQ(text, full);
        }
    }
    // Null restores cJSON's default allocator. The hooks are global, so without this the tests
    // that run later would keep using failingMalloc.
    cJSON_InitHooks(nullptr);
    EXPECT_TRUE(sawNull); // no memory at all: no object node, null result
}

} // namespace
