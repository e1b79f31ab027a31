// The pass-through to an analysis device: request-line checks, one registry look-up per request,
// the device's session (kept-alive connections, TLS sessions, its last challenge) and the password
// rules.
#include "Mirsk/DataStatisticsComm.h"
#include "Mirsk/DigestClient.h"
#include "Mirsk/ErrorPairs.h"
#include "Mirsk/RequestLine.h"
#include "Mirsk/Trust.h"
#include "Mirsk/private/DeviceSession.h"
#include "Mirsk/private/TrustCheck.h"

#include "Drumvel/DeviceRegistry.h"
#include "Vorlek/Error.h"
#include "Vorlek/Log.h"

#include <curl/curl.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include <strings.h>

namespace Mirsk {
namespace {

using namespace Mirsk::Error;

// How long a transfer waits for its socket before it looks at its cancel flags again: the bound on
// how late a cancelled request ends.
constexpr int kCancelPollMs = 50;
// How long a cancelled request still waits for the device's verdict on a password it sent.
constexpr int kVerdictGraceMs = 1000;
// Attempts of one request: without credentials or with the device's last challenge, then the
// answers to the challenges it sends (a stale nonce is answered again).
constexpr int kMaxAttempts = 4;

std::atomic<bool> g_abortAll{false};

// A password the device has not accepted yet goes out in one request at a time per device: a
// wrong one then costs one refused login, not one per request running at that moment. The others
// wait here, then find it accepted or refused.
std::mutex g_loginMutex;
std::condition_variable g_loginDone;
std::set<std::string> g_loginsInFlight;

class CLoginGate
{
public:
    CLoginGate() = default;
    CLoginGate(const CLoginGate&) = delete;
    CLoginGate& operator=(const CLoginGate&) = delete;
    ~CLoginGate() { leave(); }
    // false: cancelled while waiting.
    bool enter(const std::string& guid, const std::atomic<bool>* cancel);
    void leave()
    {
        if (m_guid.empty())
            return;
        {
            std::lock_guard<std::mutex> lock(g_loginMutex);
            g_loginsInFlight.erase(m_guid);
        }
        g_loginDone.notify_all();
        m_guid.clear();
    }

private:
    std::string m_guid;
};

// A device that stops sending for this long is given up even when the total time-out is longer.
constexpr long kLowSpeedLimitBytes = 1;
constexpr long kLowSpeedTimeSeconds = 20;
constexpr size_t kExcerptBytes = 120;

std::atomic<Drumvel::CDeviceRegistry*> g_registry{nullptr};

std::once_flag g_curlOnce;
CURLcode g_curlInitResult = CURLE_OK;

void initCurlOnce()
{
    std::call_once(g_curlOnce, [] { g_curlInitResult = curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// curl_global_init is not safe while other threads use libcurl, so it runs while the library is
// loaded, before the client starts its threads; the call_once in every call covers a late dlopen.
struct CCurlGlobal
{
    CCurlGlobal() { initCurlOnce(); }
};
const CCurlGlobal g_curlGlobal;

Drumvel::CDeviceRegistry& registry()
{
    Drumvel::CDeviceRegistry* r = g_registry.load(std::memory_order_acquire);
    return r ? *r : Drumvel::CDeviceRegistry::Instance();
}

struct RequestLine
{
    std::string method;
    std::string path;
};

// "METHOD SP path CRLF". Anything else is refused before a byte is sent: a stray CR/LF or blank in
// the path would let a caller write extra header lines or a second request.
bool parseRequestLine(const std::string& line, RequestLine& out)
{
    std::string text = line;
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    const size_t sp = text.find(' ');
    if (sp == std::string::npos)
        return false;
    out.method = text.substr(0, sp);
    out.path = text.substr(sp + 1);
    if (out.method != "GET" && out.method != "POST" && out.method != "PUT" &&
        out.method != "DELETE")
        return false;
    if (out.path.empty() || out.path[0] != '/')
        return false;
    for (unsigned char c : out.path) {
        // Blank, CR, LF and every other control byte; non-ASCII bytes are not valid in a request
        // target.
        if (c <= 0x20 || c >= 0x7f)
            return false;
    }
    return true;
}

// A printable excerpt of a body for the log: short, one line.
std::string excerpt(const std::string& body)
{
    std::string out;
    const size_t n = std::min(body.size(), kExcerptBytes);
    out.reserve(n + 3);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(body[i]);
        out.push_back(c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '.');
    }
    if (body.size() > n)
        out += "...";
    return out;
}

// The device status body of a non-2xx answer: its errorCode when non-zero, else its statusCode.
// 0 when the body is not a device status.
int32_t deviceStatusCode(const std::string& body)
{
    if (body.empty() || body.size() > 64 * 1024)
        return 0;
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());
    if (doc.HasParseError() || !doc.IsObject())
        return 0;
    auto number = [&doc](const char* key) -> int32_t {
        auto it = doc.FindMember(key);
        if (it == doc.MemberEnd())
            return 0;
        if (it->value.IsInt())
            return it->value.GetInt();
        if (it->value.IsUint()) // codes such as 0x80000001 keep their bits
            return static_cast<int32_t>(it->value.GetUint());
        return 0;
    };
    const int32_t errorCode = number("errorCode");
    return errorCode != 0 ? errorCode : number("statusCode");
}

struct Transfer
{
    std::string body;
    std::string statusLine;
    std::vector<std::string> challenges; // WWW-Authenticate values of the last answer
    bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // MAXFILESIZE only stops answers that announce their length; a chunked answer is capped here.
    if (t->body.size() + n > static_cast<size_t>(CDataStatisticsComm::kMaxAnswerBytes)) {
        t->tooLarge = true;
        return 0; // aborts the transfer with CURLE_WRITE_ERROR
    }
    t->body.append(data, n);
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // A new status line starts each answer (the digest challenge, then the real one): keep the
    // last.
    if (n >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
        std::string line(data, n);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        t->statusLine = std::move(line);
        t->body.clear();
        t->challenges.clear();
    } else if (n > 17 && strncasecmp(data, "WWW-Authenticate:", 17) == 0) {
        std::string value(data + 17, n - 17);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n'))
            value.pop_back();
        t->challenges.push_back(std::move(value));
    }
    return n;
}

using detail::CChannel;
using detail::CDeviceSession;
using detail::CSessionPool;

struct SlistDeleter
{
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// The names callers use for libcurl's codes must be libcurl's numbers.
constexpr bool sameCode(TransportCode name, CURLcode code)
{
    return static_cast<int>(name) == static_cast<int>(code);
}
static_assert(sameCode(kFailedInit, CURLE_FAILED_INIT) &&
              sameCode(kCouldNotResolveHost, CURLE_COULDNT_RESOLVE_HOST) &&
              sameCode(kCouldNotConnect, CURLE_COULDNT_CONNECT) &&
              sameCode(kPartialAnswer, CURLE_PARTIAL_FILE) &&
              sameCode(kTimedOut, CURLE_OPERATION_TIMEDOUT) &&
              sameCode(kTlsConnectFailed, CURLE_SSL_CONNECT_ERROR) &&
              sameCode(kOldCertificateUntrusted, CURLE_OBSOLETE51) &&
              sameCode(kGotNothing, CURLE_GOT_NOTHING) &&
              sameCode(kSendFailed, CURLE_SEND_ERROR) &&
              sameCode(kReceiveFailed, CURLE_RECV_ERROR) &&
              sameCode(kTlsCertificateProblem, CURLE_SSL_CERTPROBLEM) &&
              sameCode(kCertificateUntrusted, CURLE_PEER_FAILED_VERIFICATION) &&
              sameCode(kFileSizeExceeded, CURLE_FILESIZE_EXCEEDED) &&
              sameCode(kCaFileUnreadable, CURLE_SSL_CACERT_BADFILE),
              "Mirsk::Error::TransportCode differs from libcurl's CURLcode");

bool cancelRequested(const std::atomic<bool>* cancel)
{
    return g_abortAll.load(std::memory_order_relaxed) ||
           (cancel && cancel->load(std::memory_order_relaxed));
}

bool CLoginGate::enter(const std::string& guid, const std::atomic<bool>* cancel)
{
    std::unique_lock<std::mutex> lock(g_loginMutex);
    while (g_loginsInFlight.count(guid) != 0) {
        if (cancelRequested(cancel))
            return false;
        g_loginDone.wait_for(lock, std::chrono::milliseconds(kCancelPollMs));
    }
    g_loginsInFlight.insert(guid);
    m_guid = guid;
    return true;
}

// One transfer on the multi handle (whose connection cache the next attempt reuses), looking at the
// cancel flags at least every kCancelPollMs. `cancelled` true: the transfer was dropped unfinished
// (its socket closed by the removal).
// `graceMs`: how long a cancel (not abortAll) still lets the answer come.
CURLcode perform(CURLM* multi, CURL* h, const std::atomic<bool>* cancel, bool& cancelled,
                 int graceMs = 0)
{
    cancelled = false;
    if (curl_multi_add_handle(multi, h) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    int running = 1;
    std::optional<std::chrono::steady_clock::time_point> cancelledAt;
    while (running) {
        if (cancelRequested(cancel)) {
            const auto now = std::chrono::steady_clock::now();
            if (!cancelledAt)
                cancelledAt = now;
            if (g_abortAll.load(std::memory_order_relaxed) ||
                now - *cancelledAt >= std::chrono::milliseconds(graceMs)) {
                cancelled = true;
                break;
            }
        }
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running && curl_multi_poll(multi, nullptr, 0, kCancelPollMs, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    if (!running && !cancelled) {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == h)
                result = msg->data.result;
        }
    }
    curl_multi_remove_handle(multi, h);
    return result;
}

// Overwrites a secret before its memory is given back.
void scrub(std::string& secret)
{
    volatile char* p = secret.empty() ? nullptr : &secret[0];
    for (size_t i = 0; i < secret.size(); ++i)
        p[i] = 0;
    secret.clear();
}

bool fail(const Vorlek::Error::ErrorCode& pair, const std::string& what)
{
    Vorlek::Error::SetLastError(pair);
    // The details for the log file; the caller reports the failure itself, with the same pair.
    VLOG_INFO("Mirsk: %s, Code[%d-%d]", what.c_str(), pair.first, pair.second);
    return false;
}

} // namespace

bool splitRequestLine(const std::string& requestLine, std::string& method, std::string& path)
{
    RequestLine rl;
    if (!parseRequestLine(requestLine, rl))
        return false;
    method = std::move(rl.method);
    path = std::move(rl.path);
    return true;
}

void CDataStatisticsComm::setRegistry(Drumvel::CDeviceRegistry* r)
{
    g_registry.store(r, std::memory_order_release);
}

Drumvel::CDeviceRegistry& CDataStatisticsComm::deviceRegistry()
{
    return registry();
}

void CDataStatisticsComm::abortAll(bool abort)
{
    g_abortAll.store(abort);
}

void CDataStatisticsComm::closeConnections()
{
    CSessionPool::instance().closeIdle();
}

namespace {

// Where a request goes and with which password; `registry` null: a device not registered (yet),
// whose login outcome nobody keeps.
struct Target
{
    Drumvel::DeviceEntry entry;
    Drumvel::CDeviceRegistry* registry = nullptr;
    // Null with `registry`: a fresh channel, and nothing kept after the request.
    std::shared_ptr<CDeviceSession> session;
    std::optional<std::string> password;
    uint64_t passwordVersion = 0;
    bool passwordAccepted = false; // the device took it before: its last challenge may be answered
};

enum class Login
{
    kNotAsked, // the device answered without asking for one
    kAccepted,
    kWrong,    // the device refused the password in answer to a fresh challenge
    kNeeded,   // the device asked, and no password is known
    kUnsettled // refused, but only with nonces that may have been used up meanwhile
};

bool request(Target& target, const RequestLine& rl, const std::string& body, int recvTimeOutMs,
             PassThroughResult& out, const std::atomic<bool>* cancel);

void scrubPassword(Target& target)
{
    if (target.password)
        scrub(*target.password);
    target.password.reset();
}

// What every request starts with; false, with the pair set, for a malformed request line.
bool startRequest(const std::string& requestLine, RequestLine& rl)
{
    initCurlOnce();
    setLastCertificate(CertificateInfo());
    if (parseRequestLine(requestLine, rl))
        return true;
    return fail(refusedLocally(kBadRequestLine),
                "refused a malformed request line \"" + excerpt(requestLine) + "\"");
}

} // namespace

bool CDataStatisticsComm::passThrough(const std::string& deviceGuid, const std::string& requestLine,
                                      const std::string& body, int recvTimeOutMs,
                                      PassThroughResult& out, const std::atomic<bool>* cancel)
{
    RequestLine rl;
    if (!startRequest(requestLine, rl))
        return false;

    Drumvel::CDeviceRegistry& reg = registry();
    const std::string what = rl.method + " " + rl.path + " to device " + excerpt(deviceGuid);
    if (cancelRequested(cancel))
        return fail(refusedLocally(kCancelled), what + ": cancelled before it was sent");
    // One look-up for everything the request needs; on the GUI thread it may ask the user for
    // the password, also after a refusal; elsewhere it never asks.
    std::optional<Drumvel::DeviceAccess> access = reg.access(deviceGuid);
    if (!access)
        return fail(refusedLocally(kUnknownDevice), what + ": unknown device");
    if (!access->online)
        return fail(refusedLocally(kDeviceOffline), what + ": device offline");

    Target target;
    target.entry = std::move(access->entry);
    target.registry = &reg;
    target.password = std::move(access->password);
    target.passwordVersion = access->passwordVersion;
    Drumvel::PasswordState state = access->passwordState;
    CLoginGate gate;
    if (target.password && state == Drumvel::PasswordState::kGiven) {
        if (!gate.enter(deviceGuid, cancel)) {
            scrubPassword(target);
            return fail(refusedLocally(kCancelled), what + ": cancelled");
        }
        // Another request may have settled it meanwhile: read it again.
        state = reg.passwordState(deviceGuid);
        scrubPassword(target);
        if (state != Drumvel::PasswordState::kRefused)
            target.password = reg.password(deviceGuid, target.passwordVersion);
        if (state == Drumvel::PasswordState::kAccepted)
            gate.leave();
    }
    // A password typed in after a refusal is kGiven again: kRefused means nothing may go out.
    if (state == Drumvel::PasswordState::kRefused) {
        scrubPassword(target);
        return fail(refusedLocally(kPasswordRefused),
                    what + ": not sent, the device refused this password before");
    }
    target.passwordAccepted = state == Drumvel::PasswordState::kAccepted;
    target.session = CSessionPool::instance().session(
        deviceGuid, {target.entry.baseUrl, target.entry.user, TrustSettings::of(target.entry)});
    return request(target, rl, body, recvTimeOutMs, out, cancel);
}

bool CDataStatisticsComm::passThroughTo(const Drumvel::DeviceEntry& device,
                                        const std::string& password,
                                        const std::string& requestLine, const std::string& body,
                                        int recvTimeOutMs, PassThroughResult& out,
                                        const std::atomic<bool>* cancel)
{
    RequestLine rl;
    if (!startRequest(requestLine, rl))
        return false;
    if (cancelRequested(cancel))
        return fail(refusedLocally(kCancelled), "request cancelled before it was sent");
    Target target;
    target.entry = device;
    if (!password.empty())
        target.password = password;
    return request(target, rl, body, recvTimeOutMs, out, cancel);
}

namespace {

// The channel of one request: the session's (given back at the end, its connection kept alive)
// or, without a session, one of its own that is closed at the end.
struct ChannelLease
{
    ChannelLease(std::shared_ptr<CDeviceSession> s, const TrustSettings& trust)
        : session(std::move(s))
    {
        if (session) {
            channel = session->takeChannel();
        } else {
            channel = std::make_unique<CChannel>(trust);
            if (!channel->valid())
                channel.reset();
        }
        if (channel)
            curl_easy_reset(channel->easy.get()); // nothing of an earlier request's options
    }
    ~ChannelLease()
    {
        if (!channel)
            return;
        // The handle points at this request's buffers: none of that may outlive it. The
        // connection stays in the channel's multi handle.
        curl_easy_reset(channel->easy.get());
        if (session && keep)
            session->giveBack(std::move(channel));
    }
    ChannelLease(const ChannelLease&) = delete;
    ChannelLease& operator=(const ChannelLease&) = delete;

    std::shared_ptr<CDeviceSession> session; // declared first: outlives the channel
    std::unique_ptr<CChannel> channel;
    bool keep = true;
};

bool request(Target& target, const RequestLine& rl, const std::string& body, int recvTimeOutMs,
             PassThroughResult& out, const std::atomic<bool>* cancel)
{
    const Drumvel::DeviceEntry& entry = target.entry;
    const std::string deviceGuid = entry.guid;
    const std::string what = rl.method + " " + rl.path + " to device " + excerpt(deviceGuid);
    if (g_curlInitResult != CURLE_OK)
        return fail(transportError(g_curlInitResult), what + ": libcurl could not start");

    // A device known to ask for a login is not asked without a password: the answer is known.
    DigestChallenge challenge;
    CDeviceSession* const session = target.session.get();
    bool haveChallenge = session && session->challenge(challenge);
    if (!target.password && haveChallenge)
        return fail(refusedLocally(kNoPassword), what + ": not sent, no password is known");
    // A password the device has not taken yet answers a challenge of this request only: a
    // refusal then means the password is wrong, not that a nonce was used up meanwhile.
    if (!target.passwordAccepted)
        haveChallenge = false;

    ChannelLease lease(target.session, TrustSettings::of(entry));
    if (!lease.channel)
        return fail(transportError(CURLE_FAILED_INIT), what + ": no libcurl handle");
    CURL* h = lease.channel->easy.get();
    CURLM* const multi = lease.channel->multi.get();
    CTrustCheck& trust = lease.channel->trust;

    std::string url = entry.baseUrl;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    url += rl.path;

    std::string password = target.password.value_or(std::string());
    Transfer transfer;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    const long timeOutMs = recvTimeOutMs > 0 ? recvTimeOutMs : CDataStatisticsComm::kDefaultTimeOutMs;

    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // The device protocol is HTTP/1.1; no HTTP/2 by ALPN, so the status line keeps its form.
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    // TLS sessions are resumed only among the channels of a session: one trust setting each.
    trust.apply(h, session != nullptr);
    if (session && session->share())
        curl_easy_setopt(h, CURLOPT_SHARE, session->share());
    curl_easy_setopt(h, CURLOPT_MAXAGE_CONN, CChannel::kMaxIdleSeconds);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(CDataStatisticsComm::kConnectTimeOutMs));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeOutMs);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedLimitBytes);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kLowSpeedTimeSeconds);
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(CDataStatisticsComm::kMaxAnswerBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);

    if (rl.method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (rl.method == "POST") {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
    } else {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, rl.method.c_str());
    }
    if (!body.empty() || rl.method == "POST") {
        if (rl.method == "GET")
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "GET");
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }

    // A user name with CR or LF would write headers of its own into the request.
    if (!isHeaderSafe(entry.user)) {
        scrub(password);
        return fail(refusedLocally(kBadUserName), what + ": the user name holds control characters");
    }
    // Every attempt carries the body. The first one answers the device's last challenge when the
    // password is one it took, else goes without credentials (a device that does not challenge
    // answers it); a 401 with a challenge is answered. The refusal of an answer to a challenge
    // of this very request settles it: the password is wrong. The refusal of an answer to an
    // older challenge is answered once more with the fresh one (its count may have come after a
    // later one of another request).
    Login login = Login::kNotAsked;
    bool answersFresh = false; // the challenge in hand came with an answer of this request
    std::map<std::string, uint32_t> ownCounts; // the nonce counts of a request without a session
    CURLcode rc = CURLE_OK;
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        curl_slist* headers = nullptr;
        headers = curl_slist_append(headers, "Expect:");
        headers = curl_slist_append(headers, body.empty() ? "Content-Type:"
                                                          : "Content-Type: application/json");
        const bool sentCredentials = haveChallenge && target.password;
        std::string authorization;
        if (sentCredentials) {
            // A device not kept (passThroughTo) never reuses a nonce: its count starts at 1.
            authorization = digestAuthorization(challenge, entry.user, password, rl.method,
                                                rl.path, session ? session->nextCount(challenge.nonce)
                                                                 : ++ownCounts[challenge.nonce]);
            if (authorization.empty()) { // no field may end the header early
                curl_slist_free_all(headers);
                scrub(password);
                return fail(refusedLocally(kDigestControlCharacter),
                            what + ": digest challenge with control characters");
            }
            authorization = "Authorization: " + authorization;
            headers = curl_slist_append(headers, authorization.c_str());
            scrub(authorization);
        }
        std::unique_ptr<curl_slist, SlistDeleter> headerList(headers);
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);

        // An answer to a challenge goes on a new connection: libcurl resends a request whose reused
        // connection died before the answer, and the device refuses a resent count as a replay.
        curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, attempt > 0 ? 1L : 0L);
        bool cancelled = false;
        trust.startTransfer();
        // A password not taken yet that is on its way is not dropped at once by a cancel: the
        // device may have counted it already, and without its verdict the next request (the
        // others wait at the login gate for this one) would send it again: a second refused
        // login. A device that does not answer is still given up soon.
        const bool settlesPassword = sentCredentials && !target.passwordAccepted;
        rc = perform(multi, h, cancel, cancelled, settlesPassword ? kVerdictGraceMs : 0);
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
        if (cancelled) {
            lease.keep = false; // its transfer was dropped half-way
            scrub(password);
            return fail(refusedLocally(kCancelled), what + ": cancelled");
        }
        long answered = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answered);
        // No answer says nothing about the password: a time-out must not make it accepted.
        if (!sentCredentials)
            login = Login::kNotAsked;
        else
            login = rc == CURLE_OK ? Login::kAccepted : Login::kUnsettled;
        DigestChallenge next;
        DigestRefusal refused = DigestRefusal::None;
        if (rc != CURLE_OK || answered != kUnauthorized || transfer.tooLarge) {
            if (rc == CURLE_OK && answered == kUnauthorized && sentCredentials)
                login = Login::kUnsettled;
            break;
        }
        if (!pickDigestChallenge(transfer.challenges, next, &refused)) {
            // A challenge we will not answer is the reason, not the password.
            if (refused == DigestRefusal::None) {
                if (sentCredentials)
                    login = Login::kUnsettled;
                break;
            }
            scrub(password);
            switch (refused) {
            case DigestRefusal::WithoutQop:
                return fail(refusedLocally(kDigestWithoutQop),
                            what + ": the device offers digest only without qop=auth");
            case DigestRefusal::Unsupported:
                return fail(refusedLocally(kDigestUnsupported),
                            what + ": the device offers no digest algorithm but MD5 or SHA-256");
            default:
                return fail(refusedLocally(kDigestControlCharacter),
                            what + ": digest challenge with control characters");
            }
        }
        if (session && !acceptDigestAlgorithm(deviceGuid, next.algorithm)) {
            scrub(password);
            return fail(refusedLocally(kDigestDowngrade),
                        what + ": the device offers only " + next.algorithm +
                            " after a stronger algorithm");
        }
        if (!target.password) {
            login = Login::kNeeded;
            if (session)
                session->keepChallenge(next);
            break;
        }
        if (sentCredentials && !next.stale) {
            if (answersFresh) {
                login = Login::kWrong;
                break;
            }
            login = Login::kUnsettled;
        }
        challenge = next;
        haveChallenge = true;
        answersFresh = true;
        transfer = Transfer();
    }
    scrub(password);

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (session) {
        // A nonce the device took stays in use for the next requests.
        if (haveChallenge && rc == CURLE_OK && status != kUnauthorized)
            session->keepChallenge(challenge);
        if (login == Login::kAccepted && status != kUnauthorized)
            target.registry->confirmPassword(deviceGuid, target.passwordVersion);
        else if (login == Login::kWrong)
            // Not sent again until the user gives another one: a device that locks an account
            // after a few failures must not lock the user out.
            target.registry->refusePassword(deviceGuid, target.passwordVersion);
    }
    if (cancelRequested(cancel))
        return fail(refusedLocally(kCancelled), what + ": cancelled");

    if (trust.refused()) {
        setLastCertificate(trust.certificate());
        const CertificateInfo& cert = trust.certificate();
        if (cert.problems & kCertPinChanged)
            return fail(refusedLocally(kCertificateChanged),
                        what + ": the device's certificate (SHA-256 " + cert.sha256 +
                            ") is not the one trusted for it");
        return fail(transportError(CURLE_PEER_FAILED_VERIFICATION),
                    what + ": certificate not trusted (" + cert.subject + ", SHA-256 " +
                        cert.sha256 + ")");
    }
    if (transfer.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
        return fail(refusedLocally(kAnswerTooLarge), what + ": answer larger than 64 MiB");
    if (rc != CURLE_OK) {
        const char* reason = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
        return fail(transportError(rc), what + ": " + reason);
    }
    if (status == 0) // cannot happen for HTTP; never report success or a zero pair for it
        return fail(transportError(CURLE_GOT_NOTHING), what + ": no HTTP status");
    if (login == Login::kNeeded)
        return fail(refusedLocally(kNoPassword), what + ": the device asks for a login and no "
                                                        "password is known");
    if (status < 200 || status > 299) {
        const int32_t deviceCode = deviceStatusCode(transfer.body);
        const std::string answer =
            what + ": " +
            (transfer.statusLine.empty() ? "HTTP " + std::to_string(status) : transfer.statusLine);
        if (deviceCode != 0)
            return fail(deviceStatusError(deviceCode),
                        answer + ", device status " + excerpt(transfer.body));
        return fail(httpStatusError(static_cast<int32_t>(status)), answer);
    }

    out.httpStatus = status;
    out.statusLine = transfer.statusLine.empty() ? "HTTP/1.1 " + std::to_string(status)
                                                 : std::move(transfer.statusLine);
    out.body = std::move(transfer.body);
    Vorlek::Error::ClearLastError();
    return true;
}

} // namespace

} // namespace Mirsk
