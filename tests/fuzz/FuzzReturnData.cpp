// Fuzzes ReturnData::Parse (cJSON envelope) with a payload structure chosen by the first byte.
#include "FuzzLog.h"
#include "FuzzSupport.h"

#include "JSONStruct/HTTP/HTTPCommonJSONStruct.h"

#include <memory>

namespace {

using namespace protocol;

std::shared_ptr<IJSONStruct> payload(uint8_t selector)
{
    switch (selector % 5) {
    case 0:
        return nullptr;
    case 1:
        return std::make_shared<IsapiPassThroughRspData>();
    case 2:
        return std::make_shared<BatchPassThroughRspData>();
    case 3:
        return std::make_shared<NetsdkPassThroughRspData>();
    default:
        return std::make_shared<SdkPassThroughResponseData>();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string json = fuzz::text(data + 1, size - 1);

    ReturnData rd(payload(data[0]));
    rd.code = Vorlek::Error::ErrorCode(7, 9);
    rd.msg = "before";
    const bool ok = rd.Parse(json);
    if (!ok) {
        // A failed parse leaves every member as it was.
        FUZZ_CHECK(rd.code == Vorlek::Error::ErrorCode(7, 9));
        FUZZ_CHECK(rd.msg == "before");
        return 0;
    }

    // What was read can always be written, and the written text parses back to the same message.
    const std::string written = rd.ToString();
    FUZZ_CHECK(!written.empty());
    ReturnData back(payload(data[0]));
    FUZZ_CHECK(back.Parse(written));
    FUZZ_CHECK(back.msg == rd.msg);
    // Str2ErrorCode drops empty pieces between '-', so only non-negative pairs keep their signs.
    if (rd.code.first >= 0 && rd.code.second >= 0)
        FUZZ_CHECK(back.code == rd.code);
    if (back.code == rd.code)
        FUZZ_CHECK(back.ToString() == written);
    return 0;
}
