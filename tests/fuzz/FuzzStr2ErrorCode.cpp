// Fuzzes Str2ErrorCode: any text gives a pair, and a non-negative pair survives its own text form.
#include "FuzzLog.h"
#include "FuzzSupport.h"

#include "JSONStruct/HTTP/HTTPCommonJSONStruct.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Vorlek::Error::ErrorCode ec = protocol::Str2ErrorCode(fuzz::text(data, size));
    const std::string text = protocol::ErrorCode2Str(ec);
    FUZZ_CHECK(text.find('-') != std::string::npos);
    if (ec.first >= 0 && ec.second >= 0)
        FUZZ_CHECK(protocol::Str2ErrorCode(text) == ec);
    return 0;
}
