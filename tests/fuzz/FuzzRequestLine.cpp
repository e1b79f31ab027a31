// Fuzzes Mirsk's request-line splitter: what it accepts is exactly one safe request line.
#include "FuzzSupport.h"

#include "Mirsk/RequestLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string line = fuzz::text(data, size);
    std::string method, path;
    if (!Mirsk::splitRequestLine(line, method, path))
        return 0;
    FUZZ_CHECK(method == "GET" || method == "POST" || method == "PUT" || method == "DELETE");
    FUZZ_CHECK(!path.empty() && path[0] == '/');
    for (unsigned char c : path)
        FUZZ_CHECK(c > 0x20 && c < 0x7f); // nothing that could end the line or start a header
    // Nothing was dropped or added but the optional trailing CRLF.
    const std::string joined = method + " " + path;
    FUZZ_CHECK(line == joined || line == joined + "\r\n");
    return 0;
}
