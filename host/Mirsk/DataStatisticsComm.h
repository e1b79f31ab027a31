// The client's communication layer: ISAPI pass-through requests to an analysis device over libcurl.
#pragma once

#include <string>

namespace Drumvel {
class CDeviceRegistry;
}

namespace Mirsk {

// A 2xx answer of the device.
struct PassThroughResult
{
    long httpStatus = 0;
    std::string statusLine; // "HTTP/1.1 200 OK"
    std::string body;
};

// Every call is blocking, uses its own libcurl handle and may run on any thread at the same time as
// others. libcurl's global state is set up once, when the library is loaded (before the client
// starts threads), and again guarded by std::call_once in the first call for a library loaded late.
//
// On false, Vorlek::Error::GetLastError() on the calling thread holds the pair of the device
// protocol:
//   1-<libcurl code>  transport (7 refused, 28 timed out, 35/60 TLS, 52 empty answer, 56 broken,
//   ...) 2-<HTTP status>   a non-2xx answer without a device status body 3-<code>          a
//   non-2xx answer with a device status body: its errorCode, else its statusCode 4-1 unknown device
//   GUID, 4-2 malformed request line, 4-3 answer above 64 MiB, 4-4 device offline
// The second number of a failure is never 0. Each failure is logged once, never with the password,
// the digest header or more of a body than a short excerpt.
class CDataStatisticsComm
{
public:
    static constexpr long kMaxAnswerBytes = 64L * 1024 * 1024;
    static constexpr int kDefaultTimeOutMs = 30000; // used when recvTimeOutMs <= 0
    static constexpr int kConnectTimeOutMs = 3000;

    // requestLine is "METHOD SP path-and-query CRLF" (the CRLF may be left out); METHOD is GET,
    // POST, PUT or DELETE; the path starts with '/' and holds no blank, CR, LF, control or
    // non-ASCII byte. The request goes to the base URL of the device found by GUID in the registry,
    // with digest authentication, TLS verification on, and Content-Type: application/json when body
    // is not empty.
    static bool passThrough(const std::string& deviceGuid, const std::string& requestLine,
                            const std::string& body, int recvTimeOutMs, PassThroughResult& out);

    // The pass-through over the message structures (any types with requestUrl, inBuffer,
    // recvTimeOut and isapiPassThroughRsp.outBuffer/statusBuffer). On false rspData is left as it
    // was.
    template <class RspData, class Req>
    static bool isapiRequest(const std::string& device, RspData& rspData, const Req& req)
    {
        PassThroughResult out;
        if (!passThrough(device, req.requestUrl, req.inBuffer, static_cast<int>(req.recvTimeOut),
                         out))
            return false;
        rspData.isapiPassThroughRsp.outBuffer = std::move(out.body);
        rspData.isapiPassThroughRsp.statusBuffer = std::move(out.statusLine);
        return true;
    }

    // The registry that devices are looked up in (tests); nullptr or never set: Instance().
    static void setRegistry(Drumvel::CDeviceRegistry* registry);
};

} // namespace Mirsk
