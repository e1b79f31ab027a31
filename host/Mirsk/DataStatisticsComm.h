// The client's communication layer: ISAPI pass-through requests to an analysis device over libcurl.
#pragma once

#include <atomic>
#include <string>

namespace Drumvel {
class CDeviceRegistry;
struct DeviceEntry;
} // namespace Drumvel

namespace Mirsk {

// A 2xx answer of the device.
struct PassThroughResult
{
    long httpStatus = 0;
    std::string statusLine; // "HTTP/1.1 200 OK"
    std::string body;
};

// Every call is blocking and may run on any thread at the same time as others. A registered device
// has a session, looked up once per request: its connections are kept alive between requests
// (each request running at the same time has its own, a few are kept idle per device, and one idle
// for a minute is not used again), https connections resume the device's TLS sessions, and its
// last digest challenge is answered at once while its nonce lasts. A change of the device's URL,
// user, CA file or pinned certificate starts a new session: nothing made under the old settings is
// used again. libcurl's global state is set up once, when the library is loaded (before the client
// starts threads), and again guarded by std::call_once in the first call for a library loaded
// late.
//
// On false, Vorlek::Error::GetLastError() on the calling thread holds the pair of the device
// protocol (ErrorPairs.h names them):
//   1-<libcurl code>  transport (7 refused, 28 timed out, 35/60 TLS, 52 empty answer, 56 broken,
//                     ...)
//   2-<HTTP status>   a non-2xx answer without a device status body
//   3-<code>          a non-2xx answer with a device status body: its errorCode, else its
//                     statusCode
//   4-<refusal>       nothing sent, or the answer dropped: 4-1 unknown device GUID, 4-2 malformed
//                     request line, 4-3 answer above 64 MiB, 4-4 device offline, 4-5 unreadable
//                     answer, 4-6 cancelled, 4-7..4-10 a digest challenge that is not answered,
//                     4-11 a user name with control characters, 4-12 a login is needed and no
//                     password is known, 4-13 the password was refused before (not sent again),
//                     4-14 the device shows another certificate than the one trusted for it
// A certificate that is not trusted is 1-60; Mirsk::lastCertificate() (Trust.h) then says why.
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
    // is not empty. The body goes with every attempt, also the first one, which a device that does
    // not challenge answers; the device's last challenge is answered at once while its nonce lasts.
    // `cancel` (may be null) set from any thread ends the request within about 50 ms with 4-6,
    // its connection closed; so does abortAll().
    static bool passThrough(const std::string& deviceGuid, const std::string& requestLine,
                            const std::string& body, int recvTimeOutMs, PassThroughResult& out,
                            const std::atomic<bool>* cancel = nullptr);

    // The password rules: nothing is sent with a password the device refused (4-13) until the
    // registry has another one; without a password a device is asked once without credentials,
    // and once it asked for a login nothing more is sent (4-12). A password the device has not
    // accepted yet goes out in one request at a time per device, answering a challenge of that
    // request, so a wrong one costs the device one refused login.

    // The same request to a device that need not be registered (a test of fields not saved yet):
    // its URL, user, caFile and pinnedSha256 as given, `password` ("" = none). Nothing is kept:
    // no connection, TLS session, challenge or password state.
    static bool passThroughTo(const Drumvel::DeviceEntry& device, const std::string& password,
                              const std::string& requestLine, const std::string& body,
                              int recvTimeOutMs, PassThroughResult& out,
                              const std::atomic<bool>* cancel = nullptr);

    // The pass-through over the message structures (any types with requestUrl, inBuffer,
    // recvTimeOut and isapiPassThroughRsp.outBuffer/statusBuffer). On false rspData is left as it
    // was.
    template <class RspData, class Req>
    static bool isapiRequest(const std::string& device, RspData& rspData, const Req& req,
                             const std::atomic<bool>* cancel = nullptr)
    {
        PassThroughResult out;
        if (!passThrough(device, req.requestUrl, req.inBuffer, static_cast<int>(req.recvTimeOut),
                         out, cancel))
            return false;
        rspData.isapiPassThroughRsp.outBuffer = std::move(out.body);
        rspData.isapiPassThroughRsp.statusBuffer = std::move(out.statusLine);
        return true;
    }

    // true: every running and later request ends at once with 4-6 (the client quitting: nothing
    // may keep it waiting for a device); false lets requests run again.
    static void abortAll(bool abort = true);

    // Closes the connections kept alive for every device (what the devices' sessions know of
    // their challenges stays): the next request of each connects anew.
    static void closeConnections();

    // The registry that devices are looked up in (tests); nullptr or never set: Instance().
    static void setRegistry(Drumvel::CDeviceRegistry* registry);
    // The registry requests look devices up in (the one set, else Instance()).
    static Drumvel::CDeviceRegistry& deviceRegistry();
};

} // namespace Mirsk
