// HTTP side of the simulated device on cpp-httplib: routing, authentication, answers and faults.
#include "Server.h"

#include "Connection.h"
#include "Requests.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <rapidjson/document.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace devicesim {

namespace {

// Digest hashes cover the realm, so a change here invalidates every hash a client computed with
// the old text.
const char* const kRealm = "eventdash-devicesim";
// Ends with a slash, so a kind's name can be appended directly. route() builds the patterns from
// it and authenticate() compares it as a prefix.
const char* const kBase = "/ISAPI/SDT/Management/analysisResult/";
const char* const kJson = "application/json";

std::mutex g_logMutex;

// Paths are percent-decoded: a CR, LF or terminal escape in one must not forge a line of the log
// or reach the terminal as it is.
std::string escapedForLog(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a byte of 0x80 or above would be negative and pass the test for
        // control characters; the cast keeps UTF-8 text out of the escaping.
        const auto u = static_cast<unsigned char>(c);
        // The backslash is escaped too, so a path that literally contains \x0A stays
        // distinguishable from an escaped line feed. A line feed becomes \x0A and a backslash
        // \x5C; the buffer of 5 holds those four characters and the terminator.
        if (u < 0x20 || u == 0x7F || c == '\\') {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// Called from the server's worker threads, so the mutex keeps lines whole. Escaping happens before
// the lock is taken, which keeps the locked part down to the write.
void logLine(const std::string& text)
{
    const std::string line = escapedForLog(text);
    std::lock_guard<std::mutex> lock(g_logMutex);
    std::fprintf(stderr, "eventdash-devicesim: %s\n", line.c_str());
}

// The server's TLS context from a PEM certificate (chain) and key; null when they do not load.
SSL_CTX* makeTlsContext(const std::string& certFile, const std::string& keyFile)
{
    // The caller owns the returned context. DeviceServer keeps it in m_tls, whose deleter frees
    // it; the failure path below has to free it here.
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx)
        return nullptr;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
    // The order matters: the last call compares the key with the certificate, so both must be
    // loaded by then. The chain file has to start with the server's own certificate, followed by
    // any intermediates.
    if (SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(ctx) != 1) {
        SSL_CTX_free(ctx);
        return nullptr;
    }
    return ctx;
}

// Status body of an HTTP status chosen by a fault or by the server itself.
std::string statusBodyFor(int httpStatus, const std::string& url, int64_t errorCode,
                          const std::string& msg)
{
    // Every status from 500 up shares one body with code 6. All others get code 4 and differ in
    // the sub status, with the default covering statuses such as 302 or 409 that a fault may
    // choose.
    if (httpStatus >= 500)
        return statusBody(url, 6, "Invalid Content", "deviceError", errorCode, msg);
    switch (httpStatus) {
    case 400:
        return statusBody(url, 4, "Invalid Operation", "badParameters", errorCode, msg);
    case 401:
        return statusBody(url, 4, "Invalid Operation", "unauthorized", errorCode, msg);
    case 403:
        return statusBody(url, 4, "Invalid Operation", "notAllowed", errorCode, msg);
    case 404:
        return statusBody(url, 4, "Invalid Operation", "notSupport", errorCode, msg);
    case 413:
        return statusBody(url, 4, "Invalid Operation", "messageTooLarge", errorCode, msg);
    default:
        return statusBody(url, 4, "Invalid Operation", "invalidOperation", errorCode, msg);
    }
}

// The buffer starts zeroed, so an address family other than IPv4 or IPv6 yields empty text and
// port -1. Ports are converted from network to host order, ready for comparison with those of a
// request.
std::string addressText(const sockaddr_storage& a, int* port)
{
    char buf[INET6_ADDRSTRLEN] = {0};
    if (a.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&a);
        inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf);
        *port = ntohs(in->sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&a);
        inet_ntop(AF_INET6, &in6->sin6_addr, buf, sizeof buf);
        *port = ntohs(in6->sin6_port);
    } else {
        *port = -1;
    }
    return buf;
}

} // namespace

namespace {

// What a request kind's handler has to answer with.
struct AnswerContext
{
    // Holds references only, so it must not outlive the call; handleRequest builds one per request
    // from the server's own members.
    EventStore& store;
    const std::vector<std::string>& eventTypes;
};

// One request kind of the device: how it is asked for, how its body is read and how it is answered.
// Faults, stats, authentication and the log find every kind here.
struct RequestKind
{
    const char* method; // "GET" (no body) or "POST"
    const char* name;   // the path below kBase, and the kind's name in faults, stats and the log
    // The period of the request's body (a 400 naming the field when !ok); null: no body is read.
    PeriodRequest (*read)(const std::string& body);
    // The answer's body; false with the reason when the store fails (a 500).
    bool (*answer)(const AnswerContext& context, const PeriodRequest& period, std::string& body,
                   std::string* error);
};

// Ignores the period and never asks the store, so this kind still answers when the counting
// queries would fail.
bool answerCapabilities(const AnswerContext& c, const PeriodRequest&, std::string& body,
                        std::string*)
{
    body = capabilitiesBody(c.eventTypes);
    return true;
}

bool answerCountByTime(const AnswerContext& c, const PeriodRequest& p, std::string& body,
                       std::string* error)
{
    std::vector<DayBucket> buckets;
    const bool ok = c.store.countByTime(p.start, p.end, buckets, error, p.span);
    // The body is built even when the query failed. That does no harm, because handleRequest
    // replaces it with a status body on false; the same holds for the two functions below.
    body = countByTimeBody(buckets, p.span);
    return ok;
}

bool answerCountByEventType(const AnswerContext& c, const PeriodRequest& p, std::string& body,
                            std::string* error)
{
    TypeCounts counts;
    const bool ok = c.store.countByEventType(p.start, p.end, counts, error);
    body = countByEventTypeBody(counts);
    return ok;
}

bool answerCountByTask(const AnswerContext& c, const PeriodRequest& p, std::string& body,
                       std::string* error)
{
    std::vector<TaskCounts> tasks;
    const bool ok = c.store.countByTask(p.start, p.end, tasks, error);
    body = countByTaskBody(tasks);
    return ok;
}

// The position of an entry is its endpoint number: m_served and m_faults are indexed by it and the
// stats list the kinds in this order. Both vectors take their size from the table, and route()
// registers each entry, so a new kind needs only a line here and its functions.
const RequestKind kRequestKinds[] = {
    {"GET", "capabilities", nullptr, answerCapabilities},
    {"POST", "countByTime",
     [](const std::string& b) { return parsePeriodRequest(b, "CountByTimeCond", true); },
     answerCountByTime},
    {"POST", "countByEventType",
     [](const std::string& b) { return parsePeriodRequest(b, "CountByEventTypeCond", false); },
     answerCountByEventType},
    {"POST", "countByTask",
     [](const std::string& b) { return parsePeriodRequest(b, "CountByTaskCond", false); },
     answerCountByTask},
};

constexpr size_t requestKindCount()
{
    return sizeof kRequestKinds / sizeof kRequestKinds[0];
}

} // namespace

// Any number outside the table gives empty text, including the -1 that parseFaultRequest uses for
// all kinds.
const char* endpointName(int endpoint)
{
    return endpoint >= 0 && static_cast<size_t>(endpoint) < requestKindCount()
               ? kRequestKinds[endpoint].name
               : "";
}

// On success endpoint is an index into kRequestKinds, or -1 for all of them when the member is
// missing or "*". On failure error gets the name of the offending field, which the caller passes
// on to badParametersBody, and endpoint and fault may be half filled, so they must be thrown away.
bool parseFaultRequest(const std::string& body, int& endpoint, Fault& fault, std::string* error)
{
    auto fail = [&](const char* what) {
        if (error)
            *error = what;
        return false;
    };
    rapidjson::Document doc;
    doc.Parse(body.data(), body.size());
    if (doc.HasParseError() || !doc.IsObject())
        return fail("body");
    endpoint = -1;
    fault = Fault();
    const auto ep = doc.FindMember("endpoint");
    if (ep != doc.MemberEnd()) {
        if (!ep->value.IsString())
            return fail("endpoint");
        const std::string name = ep->value.GetString();
        if (name != "*") {
            // Marks a name not found yet, kept apart from -1, so that a misspelt kind is refused
            // instead of being applied to all of them.
            endpoint = -2;
            for (size_t i = 0; i < requestKindCount(); ++i)
                if (name == kRequestKinds[i].name)
                    endpoint = static_cast<int>(i);
            if (endpoint == -2)
                return fail("endpoint");
        }
    }
    // A missing member is fine and leaves the default in place; only a wrong type or a value
    // outside lo to hi fails. IsInt also refuses numbers written with a fraction, such as 5.0.
    auto intField = [&](const char* name, int lo, int hi, int& out) {
        const auto m = doc.FindMember(name);
        if (m == doc.MemberEnd())
            return true;
        if (!m->value.IsInt() || m->value.GetInt() < lo || m->value.GetInt() > hi)
            return false;
        out = m->value.GetInt();
        return true;
    };
    auto boolField = [&](const char* name, bool& out) {
        const auto m = doc.FindMember(name);
        if (m == doc.MemberEnd())
            return true;
        if (!m->value.IsBool())
            return false;
        out = m->value.GetBool();
        return true;
    };
    // A delay beyond ten minutes is a typo, not a test.
    if (!intField("delayMs", 0, 600000, fault.delayMs))
        return fail("delayMs");
    // 0 means the status is not overridden. 1 to 199 are refused, which leaves 200 to 599 as
    // statuses a fault can set.
    if (!intField("status", 0, 599, fault.status) || (fault.status != 0 && fault.status < 200))
        return fail("status");
    if (!boolField("withStatusBody", fault.withStatusBody))
        return fail("withStatusBody");
    if (!boolField("drop", fault.drop))
        return fail("drop");
    if (!boolField("reset", fault.reset))
        return fail("reset");
    const auto ec = doc.FindMember("errorCode");
    if (ec != doc.MemberEnd()) {
        // Read as 64 bits, matching the errorCode parameter of statusBody.
        if (!ec->value.IsInt64())
            return fail("errorCode");
        fault.errorCode = ec->value.GetInt64();
    }
    const auto b = doc.FindMember("body");
    if (b != doc.MemberEnd()) {
        if (!b->value.IsString())
            return fail("body");
        const std::string mode = b->value.GetString();
        if (mode == "normal")
            fault.body = BodyMode::Normal;
        else if (mode == "malformed")
            fault.body = BodyMode::Malformed;
        else if (mode == "truncated")
            fault.body = BodyMode::Truncated;
        else if (mode == "oversize")
            fault.body = BodyMode::Oversize;
        else if (mode == "custom")
            fault.body = BodyMode::Custom;
        else
            return fail("body");
    }
    const auto ch = doc.FindMember("challenges");
    if (ch != doc.MemberEnd()) {
        if (!ch->value.IsArray())
            return fail("challenges");
        // Each string becomes one WWW-Authenticate header in authenticate(), in place of the real
        // challenges. An empty one is refused, while an empty array is accepted and means no
        // override.
        for (const auto& v : ch->value.GetArray()) {
            if (!v.IsString() || v.GetStringLength() == 0)
                return fail("challenges");
            fault.challenges.emplace_back(v.GetString(), v.GetStringLength());
        }
    }
    const auto cb = doc.FindMember("customBody");
    if (cb != doc.MemberEnd()) {
        if (!cb->value.IsString())
            return fail("customBody");
        fault.customBody.assign(cb->value.GetString(), cb->value.GetStringLength());
    }
    return true;
}

// Members are initialised in the order the class declares them, not the order written here. That
// order has to keep m_options ahead of m_auth and m_tls, and m_tls ahead of m_server, which
// receives the bare context pointer. A certificate that fails to load leaves m_tls null, which
// isValid() reports.
DeviceServer::DeviceServer(ServerOptions options, EventStore& store)
    : m_options(std::move(options)), m_store(store),
      m_auth(kRealm, m_options.user, m_options.password),
      m_tls(m_options.tlsCertFile.empty()
                ? nullptr
                : makeTlsContext(m_options.tlsCertFile, m_options.tlsKeyFile)),
      m_server(std::make_unique<GuardedServer>(m_options.limits, m_tls.get(), m_stopping)),
      m_served(requestKindCount()), m_faults(requestKindCount())
{
    // The password lives in the authenticator only.
    std::fill(m_options.password.begin(), m_options.password.end(), '\0');
    m_options.password.clear();
    for (auto& n : m_served)
        n = 0;
    // Time-outs, the size of a request head and the number of connections are the guarded
    // server's own (Connection.h); the body's limit is cpp-httplib's.
    m_server->set_keep_alive_max_count(100);
    // The same limit is applied again while a POST body is read in route(), so both refusals start
    // at the same size.
    m_server->set_payload_max_length(kMaxRequestBody);
    route();
}

DeviceServer::~DeviceServer() = default;

void DeviceServer::TlsContextDeleter::operator()(SSL_CTX* ctx) const
{
    SSL_CTX_free(ctx);
}

// Without a certificate file the server speaks plain HTTP and is valid. With one, it is valid only
// if the context loaded; the constructor itself does not signal that failure.
bool DeviceServer::isValid() const
{
    return m_options.tlsCertFile.empty() || m_tls != nullptr;
}

size_t DeviceServer::openConnections() const
{
    return m_server->openConnections();
}

// Returns the port actually bound, or -1 on failure. Port 0 lets the system choose one, so callers
// have to use the returned value and not the configured one.
int DeviceServer::bind()
{
    const int port =
        m_options.port == 0
            ? m_server->bind_to_any_port(m_options.host)
            : (m_server->bind_to_port(m_options.host, m_options.port) ? m_options.port : -1);
    if (port > 0)
        m_server->widenBacklog();
    return port;
}

// Needs a successful bind() first and blocks until the server ends. The state stays Starting for
// the whole time it serves and becomes Ended even when listening fails; without that, stop() could
// wait forever for a server that never runs.
bool DeviceServer::run()
{
    m_runState = RunState::Starting;
    // A stop that arrived before this call is honoured by not listening at all, and it counts as a
    // success.
    const bool ok = m_stopping || m_server->listen_after_bind();
    m_runState = RunState::Ended;
    return ok;
}

void DeviceServer::stop()
{
    // Set before the wait, so that a run() starting now sees it and delays and streamed answers
    // give up.
    m_stopping = true;
    // httplib's stop() does nothing before its accept loop runs; a stop in that moment (SIGTERM
    // right after the port was printed) would be lost and the simulator would serve on.
    while (m_runState == RunState::Starting && !m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    m_server->stop();
}

// Returns true when the full time has passed and false when a stop cut it short. The time is
// checked every 20 ms, so a delay of 50 ms takes three steps and lasts about 60 ms.
bool DeviceServer::sleepFor(int ms)
{
    // Small steps, so that a stop does not wait for a long delay to run out.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (m_stopping)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !m_stopping;
}

// Returns -1 when no socket matches. The descriptor still belongs to cpp-httplib, so callers may
// shut it down or change it but must not close it.
int DeviceServer::socketOf(const httplib::Request& req)
{
    // Found by its address pair among the process's open sockets.
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int found = -1;
    while (dirent* e = readdir(dir)) {
        // The entries "." and ".." turn into 0 here and are skipped together with the three
        // standard streams.
        const int fd = std::atoi(e->d_name);
        if (fd <= 2)
            continue;
        struct stat st
        {
        };
        if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
            continue;
        sockaddr_storage local{}, peer{};
        socklen_t ll = sizeof local, pl = sizeof peer;
        // A listening socket has no peer, so getpeername fails on it and it is passed over.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &ll) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &pl) != 0)
            continue;
        int lp = -1, pp = -1;
        const std::string la = addressText(local, &lp), pa = addressText(peer, &pp);
        // Both ends are compared. The client's port alone is not enough, since the same number can
        // be in use from another address or towards another local port.
        if (lp == req.local_port && pp == req.remote_port && pa == req.remote_addr &&
            la == req.local_addr) {
            found = fd;
            break;
        }
    }
    closedir(dir);
    return found;
}

void DeviceServer::dropConnection(const httplib::Request& req)
{
    // The client sees the connection end before any byte of an answer.
    const int fd = socketOf(req);
    // Shuts the socket down without closing it. If the descriptor were closed here, its number
    // could be reused by a new connection before cpp-httplib closes it as its own.
    if (fd >= 0)
        shutdown(fd, SHUT_RDWR);
}

// Returns true when the handler may run. On false the 401 is already complete in res, and the
// caller must not add to it.
bool DeviceServer::authenticate(const httplib::Request& req, httplib::Response& res)
{
    // Injected challenges come before any look at the credentials, so even a correct login gets a
    // 401 while such a fault is set. They apply only to the request kinds; the control paths stay
    // reachable, so the fault can be removed again.
    if (req.path.compare(0, std::strlen(kBase), kBase) == 0) {
        std::lock_guard<std::mutex> lock(m_faultMutex);
        for (size_t i = 0; i < m_faults.size(); ++i) {
            const Fault& fault = m_faults[i];
            if (req.path == std::string(kBase) + kRequestKinds[i].name &&
                !fault.challenges.empty()) {
                res.status = 401;
                for (const auto& c : fault.challenges)
                    res.headers.emplace("WWW-Authenticate", c);
                res.body.clear();
                return false;
            }
        }
    }
    // With noChallenge only requests that carry no credentials pass unchecked. A client that sends
    // an Authorization header still has it verified.
    const std::string authorization = req.get_header_value("Authorization");
    // The control endpoints change the device (faults, password): never without credentials.
    if (m_options.noChallenge && authorization.empty() && req.path.rfind("/control/", 0) != 0)
        return true;
    bool wrongCredentials = false;
    // The target is used instead of the path because a digest covers the URI as the client sent
    // it, undecoded and with its query.
    const auto result = m_auth.check(req.method, req.target, authorization, &wrongCredentials);
    if (wrongCredentials)
        ++m_failedLogins;
    if (result == DigestAuth::Result::Ok)
        return true;
    res.status = 401;
    // The stale flag tells the client that its nonce has expired but its password may still be
    // right, so it can retry with the new nonce without asking the user.
    for (const auto& c : m_auth.challenges(result == DigestAuth::Result::Stale))
        res.headers.emplace("WWW-Authenticate", c);
    res.body.clear();
    return false;
}

// Runs after authentication. Faults act in a fixed order: delay, drop, a status outside 2xx, a
// custom body, an oversize body; each of these except a completed delay ends the request. Only the
// normal answer further down can be given a 2xx status, spoilt or reset, so reset has no effect
// together with, say, a custom body.
void DeviceServer::handleRequest(size_t endpoint, const httplib::Request& req,
                                 httplib::Response& res)
{
    const RequestKind& kind = kRequestKinds[endpoint];
    Fault fault;
    {
        // Takes a copy, so the lock is not held during a delay or a query, and a fault changed
        // meanwhile affects only later requests.
        std::lock_guard<std::mutex> lock(m_faultMutex);
        fault = m_faults[endpoint];
    }
    // Counts requests that got past authentication, including those a fault goes on to drop or
    // refuse.
    ++m_served[endpoint];
    // Counts this request as in service until the function returns by whichever path. Streamed
    // bodies are produced after that, so their sending is not included.
    struct InService
    {
        std::atomic<int>& now;
        explicit InService(std::atomic<int>& n, std::atomic<int>& peak) : now(n)
        {
            const int mine = ++now;
            int seen = peak.load();
            // Raises the peak without a lock. If the peak is 3, this request is the 5th and
            // another thread stores 4 first, the exchange fails, seen becomes 4 and the retry
            // stores 5; had the other stored 6, the loop would end.
            while (mine > seen && !peak.compare_exchange_weak(seen, mine)) {
            }
        }
        ~InService() { --now; }
    } inService(m_inService, m_peakInService);

    // A delay cut short by a stop is answered with 503, and the connection is closed so that
    // keep-alive does not hold up the shutdown.
    if (fault.delayMs > 0 && !sleepFor(fault.delayMs)) {
        res.status = 503;
        res.set_header("Connection", "close");
        return;
    }
    if (fault.drop) {
        dropConnection(req);
        res.status = 500;
        res.set_header("Connection", "close");
        return;
    }
    // A 2xx status does not end the request here: the normal answer is still computed and the
    // status is put on it at the end.
    if (fault.status != 0 && (fault.status < 200 || fault.status >= 300)) {
        res.status = fault.status;
        if (fault.withStatusBody)
            res.set_content(statusBodyFor(fault.status, req.target, fault.errorCode, "fault"),
                            kJson);
        return;
    }
    if (fault.body == BodyMode::Custom) {
        res.status = fault.status != 0 ? fault.status : 200;
        res.set_content(fault.customBody, kJson);
        return;
    }
    if (fault.body == BodyMode::Oversize) {
        res.status = fault.status != 0 ? fault.status : 200;
        // More than 64 MiB of well-formed entries, streamed without a length.
        auto sent = std::make_shared<size_t>(0);
        // 64 MiB plus 256 KiB, 67371008 bytes in total, so the body ends clearly above 64 MiB and
        // not right at it.
        static constexpr size_t kOversizeBytes = (64u << 20) + (256u << 10);
        // Called repeatedly until done. The first chunk opens the document, each chunk adds whole
        // entries up to at least 64 KiB, and sent carries the total between calls in shared
        // memory, because the provider runs after this function has returned. Returning false on a
        // stop abandons the transfer.
        res.set_chunked_content_provider(kJson, [this, sent](size_t, httplib::DataSink& sink) {
            if (m_stopping)
                return false;
            std::string chunk;
            if (*sent == 0)
                chunk = "{\"CountByTimeResult\":{\"timeSpanType\":\"day\",\"results\":[";
            while (chunk.size() < (64u << 10))
                chunk +=
                    "{\"time\":\"2024-03-01T00:00:00Z\",\"eventCount\":[{\"eventType\":\"linedetection\",\"count\":1}]},";
            if (!sink.write(chunk.data(), chunk.size()))
                return false;
            *sent += chunk.size();
            if (*sent >= kOversizeBytes) {
                // Every entry before this ends with a comma, so the tail supplies a last entry
                // without one and then closes the array and both objects, which keeps the JSON
                // valid.
                const char tail[] = "{\"time\":\"2024-03-02T00:00:00Z\",\"eventCount\":[]}]}}";
                sink.write(tail, sizeof tail - 1);
                sink.done();
            }
            return true;
        });
        return;
    }

    // The normal answer; malformed and truncated modes then spoil it.
    std::string answer;
    int status = 200;
    std::string error;
    // A kind without a reader gets a period that is already ok, with zero times that its answer
    // function ignores.
    const PeriodRequest p =
        kind.read ? kind.read(req.body) : PeriodRequest{true, 0, 0, {}, TimeSpan::Day};
    if (!p.ok) {
        status = 400;
        answer = badParametersBody(req.target, p.badField);
    } else if (!kind.answer({m_store, m_options.eventTypes}, p, answer, &error)) {
        logLine("query failed: " + error);
        // A store that is still preparing is a passing state: the client gets 503 with a hint to
        // retry after 5 seconds, while other failures give 500. The details go to the log only,
        // and the body carries just a general word.
        const bool preparing = error == kPreparingError;
        status = preparing ? 503 : 500;
        answer = statusBodyFor(status, req.target, 0, preparing ? "preparing" : "database");
        if (preparing)
            res.set_header("Retry-After", "5");
    }
    // Only 0 or a 2xx status can be left here. It replaces even a 400 or 500 found above, while
    // the body keeps describing that error.
    if (fault.status != 0)
        status = fault.status;
    if (fault.body == BodyMode::Malformed) {
        // Breaks the syntax at the first separator and keeps the length: {"CountByTimeResult":{
        // becomes {"CountByTimeResult";{.
        const auto colon = answer.find(':');
        if (colon != std::string::npos)
            answer[colon] = ';';
        else
            answer += "{";
    } else if (fault.body == BodyMode::Truncated) {
        answer.resize(answer.size() / 2);
    }
    res.status = status;
    if (fault.reset) {
        // The status line, the headers and half of the body go out; then the connection is
        // aborted with a reset (connect with AF_UNSPEC does that to a TCP socket), as a device
        // or a network that fails part-way through an answer does. The descriptor stays
        // cpp-httplib's to close.
        auto body = std::make_shared<std::string>(answer.substr(0, answer.size() / 2));
        // The full length is announced but only half is written: of a 200 byte answer 100 bytes go
        // out, so the client can tell that the rest is missing.
        res.set_content_provider(
            answer.size(), kJson,
            [body, req = &req](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset == 0 && !sink.write(body->data(), body->size()))
                    return false;
                // Has to come before the abort, which discards whatever is still waiting to be
                // sent.
                GuardedServer::flushCurrentAnswer();
                const int fd = socketOf(*req);
                if (fd >= 0) {
                    // Lingering switched on with a time of zero makes the socket drop unsent data
                    // and send a reset when it is closed, instead of an orderly end.
                    const linger abort{1, 0};
                    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
                    sockaddr unspecified{};
                    unspecified.sa_family = AF_UNSPEC;
                    connect(fd, &unspecified, sizeof unspecified);
                }
                return false;
            });
        return;
    }
    res.set_content(answer, kJson);
}

// Registers all handlers. cpp-httplib takes the first pattern that matches in order of
// registration, so the real paths have to come before the catch-all ones at the end.
void DeviceServer::route()
{
    using httplib::ContentReader;
    using httplib::Request;
    using httplib::Response;
    httplib::Server& s = *m_server;

    // Every POST is served twice over: with a body (read here, capped) and without one.
    auto post = [this, &s](const std::string& pattern,
                           std::function<void(const Request&, Response&)> handler) {
        s.Post(pattern,
               [this, handler](const Request& req, Response& res, const ContentReader& reader) {
                   std::string body;
                   bool tooLarge = false;
                   reader([&](const char* data, size_t n) {
                       // Checked before appending, so the collected body never exceeds the limit,
                       // even when the client sends chunks and announces no length.
                       if (body.size() + n > kMaxRequestBody) {
                           tooLarge = true;
                           return false;
                       }
                       body.append(data, n);
                       return true;
                   });
                   // Authentication comes after the body has been read, so that its bytes are not
                   // left on the connection to be taken for the next request.
                   if (!authenticate(req, res)) {
                       // A client that sent its body before the challenge starts afresh.
                       if (!body.empty() || tooLarge)
                           res.set_header("Connection", "close");
                       return;
                   }
                   // The limit can be hit in two places: in the callback above, or in cpp-httplib,
                   // which sets 413 itself when its own limit refuses the body.
                   if (tooLarge || res.status == 413 || body.size() > kMaxRequestBody) {
                       res.status = 413;
                       res.set_header("Connection", "close");
                       res.set_content(statusBodyFor(413, req.target, 0, "body"), kJson);
                       return;
                   }
                   // -1 is the value cpp-httplib gives a response before anything sets a status. A
                   // successful authenticate() leaves it alone, so another value here comes from
                   // the failed read.
                   if (res.status != -1) {
                       res.status = 400; // the body itself could not be read (broken chunks)
                       res.set_header("Connection", "close");
                       return;
                   }
                   Request copy = req;
                   copy.body = std::move(body);
                   handler(copy, res);
               });
        s.Post(pattern, [this, handler](const Request& req, Response& res) {
            if (authenticate(req, res))
                handler(req, res);
        });
    };
    auto get = [this, &s](const std::string& pattern,
                          std::function<void(const Request&, Response&)> handler) {
        s.Get(pattern, [this, handler](const Request& req, Response& res) {
            if (authenticate(req, res))
                handler(req, res);
        });
    };

    for (size_t i = 0; i < requestKindCount(); ++i) {
        const std::string path = std::string(kBase) + kRequestKinds[i].name;
        // The index is captured by value, because the handler runs long after this loop has ended.
        auto handler = [this, i](const Request& req, Response& res) { handleRequest(i, req, res); };
        if (std::strcmp(kRequestKinds[i].method, "GET") == 0)
            get(path, handler);
        else
            post(path, handler);
    }

    post("/control/fault", [this](const Request& req, Response& res) {
        int endpoint = -1;
        Fault fault;
        std::string field;
        if (!parseFaultRequest(req.body, endpoint, fault, &field)) {
            res.status = 400;
            res.set_content(badParametersBody(req.target, field), kJson);
            return;
        }
        std::lock_guard<std::mutex> lock(m_faultMutex);
        // The new fault replaces the old one entirely and is not merged with it: sending only
        // delayMs after an earlier status of 500 leaves just the delay. Kinds that were not named
        // keep what they had.
        for (size_t i = 0; i < m_faults.size(); ++i)
            if (endpoint == -1 || static_cast<size_t>(endpoint) == i)
                m_faults[i] = fault;
        res.status = 204;
    });
    post("/control/reset", [this](const Request&, Response& res) {
        std::lock_guard<std::mutex> lock(m_faultMutex);
        for (auto& f : m_faults)
            f = Fault();
        // The peak restarts from the requests being served right now, not from zero, so it cannot
        // fall below the current number. The served and failed login counters are not reset.
        m_peakInService = m_inService.load();
        res.status = 204;
    });
    post("/control/password", [this](const Request& req, Response& res) {
        rapidjson::Document doc;
        doc.Parse(req.body.data(), req.body.size());
        // The order of the tests matters: RapidJSON's operator[] requires the member to exist, so
        // HasMember has to come first. An empty password is refused.
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("password") ||
            !doc["password"].IsString() || doc["password"].GetStringLength() == 0) {
            res.status = 400;
            res.set_content(badParametersBody(req.target, "password"), kJson);
            return;
        }
        m_auth.setPassword(
            std::string(doc["password"].GetString(), doc["password"].GetStringLength()));
        logLine("password changed");
        res.status = 204;
    });
    get("/control/stats", [this](const Request&, Response& res) {
        // Put together by hand without escaping, which works because the names are plain letters
        // from the table and the rest are numbers. The counters are read one after another, so
        // under load the figures may stem from slightly different moments.
        std::string body = "{";
        for (size_t i = 0; i < m_served.size(); ++i) {
            if (i)
                body += ",";
            body += "\"" + std::string(kRequestKinds[i].name) +
                    "\":" + std::to_string(m_served[i].load());
        }
        body += ",\"failedLogins\":" + std::to_string(m_failedLogins.load());
        body += ",\"connections\":" + std::to_string(m_server->acceptedConnections());
        body += ",\"tlsResumed\":" + std::to_string(m_server->resumedTlsSessions());
        body += ",\"inService\":" + std::to_string(m_inService.load());
        body += ",\"peakInService\":" + std::to_string(m_peakInService.load()) + "}";
        res.set_content(body, kJson);
    });

    // Anything else: authenticated first, like every real path, then not found.
    auto notFound = [](const Request& req, Response& res) {
        res.status = 404;
        res.set_content(statusBodyFor(404, req.target, 0, "path"), kJson);
    };
    get(".*", notFound);
    post(".*", notFound);
    // PUT and DELETE have no real paths here, so one catch-all each is enough; unknown paths still
    // ask for a login before revealing that they do not exist.
    s.Put(".*", [this, notFound](const Request& req, Response& res) {
        if (authenticate(req, res))
            notFound(req, res);
    });
    s.Delete(".*", [this, notFound](const Request& req, Response& res) {
        if (authenticate(req, res))
            notFound(req, res);
    });

    // The server's own refusals (a body over the limit) get the device status body; every route
    // sets its own 404 body, and an injected fault without one must stay without one.
    s.set_error_handler([](const Request& req, Response& res) {
        if (res.body.empty() && res.status == 413)
            res.set_content(statusBodyFor(res.status, req.target, 0, "body"), kJson);
    });
    // Turns an exception thrown by a handler into a 500 with the device's status body. The client
    // learns only the word "exception", not the message.
    s.set_exception_handler([](const Request& req, Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content(statusBodyFor(500, req.target, 0, "exception"), kJson);
    });
    // Method, path and status only: never a header, so never credentials.
    s.set_logger([](const Request& req, const Response& res) {
        if (refusedByGuard())
            return; // logged by the guard with its own status
        // The path leaves out the query, and logLine escapes control characters that decoding may
        // have put into it.
        logLine(req.method + " " + req.path + " -> " + std::to_string(res.status));
    });
}

} // namespace devicesim
