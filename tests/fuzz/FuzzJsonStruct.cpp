// Fuzzes fromJSON of every message structure over cJSON's parse of the input (first byte:
// structure).
#include "FuzzLog.h"
#include "FuzzSupport.h"

#include "JSONStruct/HTTP/HTTPCommonJSONStruct.h"

#include <cjson/cJSON.h>

#include <cstring>
#include <memory>

namespace {

using namespace protocol;

std::string printed(const cJSON* node)
{
    char* text = cJSON_PrintUnformatted(node);
    FUZZ_CHECK(text != nullptr);
    std::string out(text);
    cJSON_free(text);
    return out;
}

// Ignore settings chosen by the second byte, so that writing under each mode is covered too.
void applyIgnore(SerializationIgnoreItemFeatures& s, uint8_t selector)
{
    static const char* const kKeys[] = {
        "requestUrl", "inBuffer",          "outBuffer",           "guid",
        "command",    "batchSendDataList", "isapiPassThroughRsp", ""};
    s.ignoreMode = selector % 3;
    s.ignoreItems.clear();
    for (unsigned i = 0; i < 8; ++i)
        if (selector & (1u << i))
            s.ignoreItems.push_back(kKeys[i]);
}

// Reading may keep anything, but what a structure writes must read back to the same structure:
// write → read into a fresh one → write gives the same text.
template <class T> void exercise(const cJSON* root, uint8_t selector)
{
    T first;
    applyIgnore(first, selector);
    first.fromJSON(root);
    for (const std::string& key : first.parsedItems)
        FUZZ_CHECK(!key.empty());

    cJSON* written = first.toJSON();
    FUZZ_CHECK(written != nullptr);
    FUZZ_CHECK(cJSON_IsObject(written));
    const std::string once = printed(written);

    T second;
    applyIgnore(second, selector);
    second.fromJSON(written);
    cJSON* again = second.toJSON();
    FUZZ_CHECK(again != nullptr);
    FUZZ_CHECK(printed(again) == once);

    // The constructor from a node reads the same way.
    T constructed(root);
    cJSON* fromCtor = constructed.toJSON();
    FUZZ_CHECK(fromCtor != nullptr);

    cJSON_Delete(fromCtor);
    cJSON_Delete(again);
    cJSON_Delete(written);

    // A null node does nothing.
    T untouched;
    untouched.fromJSON(nullptr);
    FUZZ_CHECK(untouched.parsedItems.empty());
}

template <class T> void exerciseInbound(const cJSON* root, uint8_t selector)
{
    exercise<T>(root, selector);
    T req(root);
    FUZZ_CHECK(req.rootName() != nullptr && std::strlen(req.rootName()) > 0);
    (void)req.inboundCheck();
}

using Exercise = void (*)(const cJSON*, uint8_t);
const Exercise kStructures[] = {
    exerciseInbound<IsapiPassThroughReq>,
    exercise<IsapiPassThroughRsp>,
    exercise<IsapiPassThroughRspData>,
    exerciseInbound<NetsdkPassThroughReq>,
    exercise<NetsdkPassThroughRsp>,
    exercise<NetsdkPassThroughRspData>,
    exerciseInbound<BatchSendData>,
    exerciseInbound<BatchPassThroughReq>,
    exercise<BatchReturnData>,
    exercise<BatchPassThroughRsp>,
    exercise<BatchPassThroughRspData>,
    exerciseInbound<CredCfgCond>,
    exerciseInbound<DagPassThroughReq>,
    exercise<DagPassThroughRsp>,
    exercise<DagPassThroughRspData>,
    exerciseInbound<OtapPassThroughReq>,
    exercise<OtapPassThroughRsp>,
    exercise<OtapPassThroughRspData>,
    exerciseInbound<SdkPassThrough>,
    exercise<SdkPassThroughResponse>,
    exercise<SdkPassThroughResponseData>,
};
constexpr size_t kStructureCount = sizeof(kStructures) / sizeof(kStructures[0]);

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quietLog();
    return 0;
}

// Input: byte 0 picks the structure, byte 1 the ignore settings, the rest is the JSON text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t which = data[0] % kStructureCount;
    const uint8_t selector = data[1];
    const std::string json = fuzz::text(data + 2, size - 2);
    cJSON* root = cJSON_ParseWithLength(json.data(), json.size());
    if (root == nullptr)
        return 0;
    kStructures[which](root, selector);
    cJSON_Delete(root);
    return 0;
}
