// Defaults, key order and round trips of every pass-through structure.
#include "JSONStruct/HTTP/HTTPCommonJSONStruct.h"

#include "JsonTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace protocol;
using jsontest::parse;
using jsontest::written;

namespace {

// Compares the complete text, so key order, default values and escaping are all fixed at once. The
// line break at the end of the request line has to travel as the escaped characters \r\n inside
// the JSON string. Just two fields are set; the rest of the text shows that unset fields are
// written too, with their defaults.
TEST(IsapiPassThrough, CapabilityQueryIsWrittenByteForByte)
{
    IsapiPassThroughReq req;
    req.requestUrl = "GET /ISAPI/SDT/Management/analysisResult/capabilities?format=json\r\n";
    req.recvTimeOut = 30000;
    EXPECT_EQ(
        written(req),
        "{\"requestUrl\":\"GET /ISAPI/SDT/Management/analysisResult/capabilities?format=json\\r\\n\","
        "\"FileName\":\"\",\"FilePath\":\"\",\"inBuffer\":\"\",\"picBuffer\":\"\","
        "\"jsonBuffer\":\"\",\"inBufferEncoding\":\"raw\",\"outBufferEncoding\":\"raw\","
        "\"recvTimeOut\":30000,\"numOfMultiPart\":0,\"forceEncrypt\":false,\"operateType\":\"\","
        "\"contentType\":\"\"}");
}

TEST(IsapiPassThrough, EnvelopeReadsTheDeviceAnswer)
{
    IsapiPassThroughRspData rsp;
    EXPECT_EQ(written(rsp), "{\"isapiPassThroughRsp\":{\"outBuffer\":\"\",\"statusBuffer\":\"\"}}");

    // The device's body is a string that itself holds JSON text, not a nested object. Reading
    // removes one level of escaping and leaves {"a":1} as plain text for a later parse.
    rsp.fromJSON(parse("{\"isapiPassThroughRsp\":{\"outBuffer\":\"{\\\"a\\\":1}\","
                       "\"statusBuffer\":\"HTTP/1.1 200 OK\"}}")
                     .get());
    EXPECT_EQ(rsp.isapiPassThroughRsp.outBuffer, "{\"a\":1}");
    EXPECT_EQ(rsp.isapiPassThroughRsp.statusBuffer, "HTTP/1.1 200 OK");
}

// Reads twice into the same request to show that a key that is present replaces the field even
// when its type doesn't fit. The string "30000" gives 0 and not the default of 15000, and the
// string "true" clears a flag that the first read had set.
TEST(IsapiPassThrough, OptionsReadFromTheWire)
{
    IsapiPassThroughReq req(parse("{\"recvTimeOut\":\"30000\",\"forceEncrypt\":1}").get());
    EXPECT_EQ(req.recvTimeOut, 0);
    EXPECT_TRUE(req.forceEncrypt);
    req.fromJSON(parse("{\"recvTimeOut\":30000.9,\"forceEncrypt\":\"true\"}").get());
    EXPECT_EQ(req.recvTimeOut, 30000);
    EXPECT_FALSE(req.forceEncrypt);
}

// Every structure: its default text, its root key (requests), and a round trip of a text in
// which every key holds a non-default value (read, then written again: the same text).
struct StructureCase
{
    // Shown through SCOPED_TRACE when a check fails. All structures share one test, so the name is
    // what tells them apart.
    std::string name;
    // The std::function members hide the structure's type, which lets unrelated structures sit in
    // one vector and go through one loop.
    std::function<std::string()> writeDefault;
    // Takes JSON text, builds the structure from it and returns the text that the structure
    // writes.
    std::function<std::string(const std::string&)> roundTrip;
    std::function<std::string()> rootName; // empty for answers
    std::string defaultText;
    std::string filledText;
    // Compared only when rootName is set; it stays empty for answers.
    std::string expectedRoot;
};

// T appears in no parameter, so it can't be deduced and has to be named at the call. T needs a
// default constructor, a constructor from a cJSON node and toJSON. rootName is left unset, which
// makes the loop skip the root check.
template <class T> StructureCase answerCase(std::string name, std::string def, std::string filled)
{
    StructureCase c;
    c.name = std::move(name);
    c.writeDefault = [] { return written(T()); };
    // The temporary tree lives until the end of the full expression, so the node stays valid while
    // T reads it and is written again.
    c.roundTrip = [](const std::string& text) { return written(T(parse(text).get())); };
    c.defaultText = std::move(def);
    c.filledText = std::move(filled);
    return c;
}

// Builds on answerCase and adds the root name check. Binding T to IInboundData compiles only for
// structures that derive from that interface, so an answer without it can't be listed as a request
// by mistake.
template <class T>
StructureCase requestCase(std::string name, std::string root, std::string def, std::string filled)
{
    StructureCase c = answerCase<T>(std::move(name), std::move(def), std::move(filled));
    c.rootName = [] {
        T t;
        const IInboundData& base = t; // through the interface the communication layer uses
        // A default-constructed request already has to pass inboundCheck. The check is an EXPECT
        // because ASSERT returns without a value, which doesn't compile in a lambda that returns a
        // string.
        EXPECT_TRUE(base.inboundCheck());
        // Copied into a string while t still exists, so the result doesn't depend on the local
        // object.
        return std::string(base.rootName());
    };
    c.expectedRoot = std::move(root);
    return c;
}

// One entry per structure, with expected texts that are compared character by character, so the
// keys must stand in the order of writing. Defaults differ between structures: recvTimeOut is
// 15000 for ISAPI and 5000 for OTAP, and encodings start as "raw" in requests but empty in
// answers. The root name is the type name with a small first letter, except for CredCfgCond, which
// keeps its capital. A new structure is covered by adding an entry here; the loop in the test
// needs no change.
std::vector<StructureCase> structureCases()
{
    return {
        requestCase<IsapiPassThroughReq>(
            "IsapiPassThroughReq", "isapiPassThroughReq",
            "{\"requestUrl\":\"\",\"FileName\":\"\",\"FilePath\":\"\",\"inBuffer\":\"\","
            "\"picBuffer\":\"\",\"jsonBuffer\":\"\",\"inBufferEncoding\":\"raw\","
            "\"outBufferEncoding\":\"raw\",\"recvTimeOut\":15000,\"numOfMultiPart\":0,"
            "\"forceEncrypt\":false,\"operateType\":\"\",\"contentType\":\"\"}",
            "{\"requestUrl\":\"u\",\"FileName\":\"f\",\"FilePath\":\"p\",\"inBuffer\":\"i\","
            "\"picBuffer\":\"c\",\"jsonBuffer\":\"j\",\"inBufferEncoding\":\"e1\","
            "\"outBufferEncoding\":\"e2\",\"recvTimeOut\":-1,\"numOfMultiPart\":3,"
            "\"forceEncrypt\":true,\"operateType\":\"o\",\"contentType\":\"t\"}"),
        answerCase<IsapiPassThroughRsp>("IsapiPassThroughRsp",
                                        "{\"outBuffer\":\"\",\"statusBuffer\":\"\"}",
                                        "{\"outBuffer\":\"o\",\"statusBuffer\":\"s\"}"),
        answerCase<IsapiPassThroughRspData>(
            "IsapiPassThroughRspData",
            "{\"isapiPassThroughRsp\":{\"outBuffer\":\"\",\"statusBuffer\":\"\"}}",
            "{\"isapiPassThroughRsp\":{\"outBuffer\":\"o\",\"statusBuffer\":\"s\"}}"),
        requestCase<NetsdkPassThroughReq>(
            "NetsdkPassThroughReq", "netsdkPassThroughReq",
            "{\"func\":\"\",\"command\":0,\"resourceNo\":0,\"count\":0,\"outBufferLen\":0,"
            "\"condBuffer\":\"\",\"condBufferEncoding\":\"raw\",\"inBuffer\":\"\","
            "\"inBufferEncoding\":\"raw\"}",
            "{\"func\":\"f\",\"command\":1,\"resourceNo\":2,\"count\":3,\"outBufferLen\":4,"
            "\"condBuffer\":\"c\",\"condBufferEncoding\":\"b64\",\"inBuffer\":\"i\","
            "\"inBufferEncoding\":\"b64\"}"),
        answerCase<NetsdkPassThroughRsp>(
            "NetsdkPassThroughRsp",
            "{\"outBuffer\":\"\",\"outBufferEncoding\":\"\",\"statusBuffer\":\"\","
            "\"statusBufferEncoding\":\"\"}",
            "{\"outBuffer\":\"o\",\"outBufferEncoding\":\"raw\",\"statusBuffer\":\"s\","
            "\"statusBufferEncoding\":\"raw\"}"),
        answerCase<NetsdkPassThroughRspData>(
            "NetsdkPassThroughRspData",
            "{\"netsdkPassThroughRsp\":{\"outBuffer\":\"\",\"outBufferEncoding\":\"\","
            "\"statusBuffer\":\"\",\"statusBufferEncoding\":\"\"}}",
            "{\"netsdkPassThroughRsp\":{\"outBuffer\":\"o\",\"outBufferEncoding\":\"raw\","
            "\"statusBuffer\":\"s\",\"statusBufferEncoding\":\"raw\"}}"),
        requestCase<BatchSendData>("BatchSendData", "batchSendData",
                                   "{\"id\":\"\",\"inBuffer\":\"\",\"inBufferEncoding\":\"raw\"}",
                                   "{\"id\":\"1\",\"inBuffer\":\"i\",\"inBufferEncoding\":\"x\"}"),
        requestCase<BatchPassThroughReq>(
            "BatchPassThroughReq", "batchPassThroughReq",
            "{\"guid\":\"\",\"flagGuid\":\"\",\"cancel\":false,\"getPreviousData\":false,"
            "\"command\":0,\"hasNext\":false,\"condBuffer\":\"\",\"condBufferEncoding\":\"raw\","
            "\"maxResultNum\":0,\"batchSendDataList\":[]}",
            "{\"guid\":\"g\",\"flagGuid\":\"fg\",\"cancel\":true,\"getPreviousData\":true,"
            "\"command\":7,\"hasNext\":true,\"condBuffer\":\"c\",\"condBufferEncoding\":\"x\","
            "\"maxResultNum\":9,\"batchSendDataList\":[{\"id\":\"1\",\"inBuffer\":\"a\","
            "\"inBufferEncoding\":\"raw\"},{\"id\":\"2\",\"inBuffer\":\"b\","
            "\"inBufferEncoding\":\"raw\"}]}"),
        answerCase<BatchReturnData>(
            "BatchReturnData",
            "{\"id\":\"\",\"code\":\"0-0\",\"outBuffer\":\"\",\"outBufferEncoding\":\"\","
            "\"statusBuffer\":\"\",\"statusBufferEncoding\":\"\"}",
            "{\"id\":\"1\",\"code\":\"17-3\",\"outBuffer\":\"o\",\"outBufferEncoding\":\"raw\","
            "\"statusBuffer\":\"s\",\"statusBufferEncoding\":\"raw\"}"),
        answerCase<BatchPassThroughRsp>(
            "BatchPassThroughRsp", "{\"guid\":\"\",\"isFinish\":false,\"batchReturnDataList\":[]}",
            "{\"guid\":\"g\",\"isFinish\":true,\"batchReturnDataList\":[{\"id\":\"1\","
            "\"code\":\"0-0\",\"outBuffer\":\"o\",\"outBufferEncoding\":\"\",\"statusBuffer\":\"\","
            "\"statusBufferEncoding\":\"\"}]}"),
        answerCase<BatchPassThroughRspData>(
            "BatchPassThroughRspData",
            "{\"batchPassThroughRsp\":{\"guid\":\"\",\"isFinish\":false,"
            "\"batchReturnDataList\":[]}}",
            "{\"batchPassThroughRsp\":{\"guid\":\"g\",\"isFinish\":true,"
            "\"batchReturnDataList\":[]}}"),
        requestCase<CredCfgCond>("CredCfgCond", "CredCfgCond",
                                 "{\"totalNum\":0,\"enableCardReader\":\"\"}",
                                 "{\"totalNum\":5,\"enableCardReader\":\"true\"}"),
        requestCase<DagPassThroughReq>("DagPassThroughReq", "dagPassThroughReq",
                                       "{\"command\":0,\"condBuffer\":\"\",\"inBuffer\":\"\"}",
                                       "{\"command\":2,\"condBuffer\":\"c\",\"inBuffer\":\"i\"}"),
        answerCase<DagPassThroughRsp>("DagPassThroughRsp",
                                      "{\"outBuffer\":\"\",\"statusBuffer\":\"\"}",
                                      "{\"outBuffer\":\"o\",\"statusBuffer\":\"s\"}"),
        answerCase<DagPassThroughRspData>(
            "DagPassThroughRspData",
            "{\"dagPassThroughRsp\":{\"outBuffer\":\"\",\"statusBuffer\":\"\"}}",
            "{\"dagPassThroughRsp\":{\"outBuffer\":\"o\",\"statusBuffer\":\"s\"}}"),
        requestCase<OtapPassThroughReq>(
            "OtapPassThroughReq", "otapPassThroughReq",
            "{\"requestUrl\":\"\",\"inBuffer\":\"\",\"recvTimeOut\":5000,\"operType\":\"\","
            "\"childID\":\"global\",\"localIndex\":\"0\",\"resType\":\"global\",\"domain\":\"\","
            "\"identifier\":\"\"}",
            "{\"requestUrl\":\"u\",\"inBuffer\":\"i\",\"recvTimeOut\":1,\"operType\":\"o\","
            "\"childID\":\"c\",\"localIndex\":\"3\",\"resType\":\"r\",\"domain\":\"d\","
            "\"identifier\":\"id\"}"),
        answerCase<OtapPassThroughRsp>("OtapPassThroughRsp", "{\"outBuffer\":\"\"}",
                                       "{\"outBuffer\":\"o\"}"),
        answerCase<OtapPassThroughRspData>("OtapPassThroughRspData",
                                           "{\"otapPassThroughRsp\":{\"outBuffer\":\"\"}}",
                                           "{\"otapPassThroughRsp\":{\"outBuffer\":\"o\"}}"),
        requestCase<SdkPassThrough>(
            "SdkPassThrough", "sdkPassThrough",
            "{\"func\":\"\",\"commandType\":0,\"channelNo\":0,\"inBufferBase64\":\"\"}",
            "{\"func\":\"f\",\"commandType\":1,\"channelNo\":2,\"inBufferBase64\":\"QQ==\"}"),
        answerCase<SdkPassThroughResponse>("SdkPassThroughResponse", "{\"outBufferBase64\":\"\"}",
                                           "{\"outBufferBase64\":\"QQ==\"}"),
        answerCase<SdkPassThroughResponseData>(
            "SdkPassThroughResponseData", "{\"sdkPassThroughResponse\":{\"outBufferBase64\":\"\"}}",
            "{\"sdkPassThroughResponse\":{\"outBufferBase64\":\"QQ==\"}}"),
    };
}

// Each structure is written from its defaults, then read and written with the filled text. A key
// that is written but not read would come back with its default and break the second comparison
// wherever the filled value differs from it. A changed key order breaks both.
TEST(Structures, DefaultsKeyOrderRootNamesAndRoundTrips)
{
    for (const StructureCase& c : structureCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.writeDefault(), c.defaultText);
        EXPECT_EQ(c.roundTrip(c.filledText), c.filledText);
        // Reading the default text back changes nothing either.
        EXPECT_EQ(c.roundTrip(c.defaultText), c.defaultText);
        // An empty std::function converts to false, and calling it would throw, so answers have to
        // be skipped here.
        if (c.rootName) {
            EXPECT_EQ(c.rootName(), c.expectedRoot);
        }
    }
}

// localTag and localText are members of the request but not part of its JSON. The input offers
// both, and the read must neither take them over nor record them.
TEST(Structures, OtapOwnerFieldsStayOutOfTheJsonForm)
{
    OtapPassThroughReq req(
        parse("{\"localTag\":\"x\",\"localText\":\"y\",\"localIndex\":3}").get());
    EXPECT_EQ(req.localTag, "dcmPassThrough");
    EXPECT_EQ(req.localText, "");
    // The default is "0", so the empty result shows that the field was overwritten: a number isn't
    // turned into the text "3", and the default doesn't survive either.
    EXPECT_EQ(req.localIndex, ""); // a number read into a string field
    EXPECT_FALSE(req.isParsed("localTag"));
    // Given a value first, so that its absence below can't be put down to the field being empty.
    req.localText = "owner";
    const std::vector<std::string> keys = jsontest::keysOf(req.toJSON());
    // The nine keys are those of the structure's default text. The count also catches an owner
    // field written under some other name.
    EXPECT_EQ(keys.size(), 9u);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "localTag"), 0);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "localText"), 0);
}

// A second read without the list empties it, while isFinish, equally absent, keeps its value. Code
// that reads several answers into one object therefore has to take the elements out before the
// next read.
TEST(Structures, BatchAnswerWithoutListKeepsScalars)
{
    BatchPassThroughRsp rsp(
        parse("{\"guid\":\"g\",\"isFinish\":true,\"batchReturnDataList\":[{\"id\":\"1\"}]}").get());
    // Makes sure there is an element to lose; otherwise the check for an empty list below would
    // prove nothing.
    ASSERT_EQ(rsp.batchReturnDataList.size(), 1u);
    rsp.fromJSON(parse("{\"GUID\":\"h\"}").get());
    EXPECT_TRUE(rsp.batchReturnDataList.empty());
    EXPECT_EQ(rsp.guid, "h");
    EXPECT_TRUE(rsp.isFinish);
}

// The number 12 isn't turned into the text "12", and the earlier "QQ==" doesn't stay either. The
// preset value is needed to tell an emptied field from one that was never touched.
TEST(Structures, SdkBufferFromNumberIsEmpty)
{
    SdkPassThrough req;
    req.inBufferBase64 = "QQ==";
    req.fromJSON(parse("{\"inBufferBase64\":12}").get());
    EXPECT_EQ(req.inBufferBase64, "");
}

} // namespace
