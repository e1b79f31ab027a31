// The simulated analysis device: protocol endpoints, digest authentication and switchable faults.
#pragma once

#include "Connection.h"
#include "Digest.h"
#include "EventStore.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace devicesim {

// The device's request kinds are numbered in the order of their table (devicesim/Server.cpp).
// The name of a kind in faults, stats and the log; "" for an index out of range.
const char* endpointName(int endpoint);

enum class BodyMode
{
    Normal,
    Malformed,
    Truncated,
    Oversize,
    Custom
};

struct Fault
{
    int delayMs = 0;
    int status = 0; // 0: answer normally
    bool withStatusBody = true;
    BodyMode body = BodyMode::Normal;
    std::string customBody;
    bool drop = false;
    bool reset = false;    // half of the answer, then the connection is reset
    int64_t errorCode = 0; // errorCode of the status body a fault adds
    // Non-empty: every request to the endpoint is answered 401 with these WWW-Authenticate
    // values instead of the device's own challenges (a device with an old or forged challenge).
    std::vector<std::string> challenges;
};

// Reads a /control/fault body; the endpoint index is -1 for "*". False with a reason when invalid.
bool parseFaultRequest(const std::string& body, int& endpoint, Fault& fault, std::string* error);

struct ServerOptions
{
    std::string host = "127.0.0.1";
    int port = 0;
    std::string user = "admin";
    std::string password;
    std::vector<std::string> eventTypes;
    // Both set: serve HTTPS with this PEM certificate (chain) and private key instead of HTTP.
    std::string tlsCertFile;
    std::string tlsKeyFile;
    // A device that answers a request without credentials instead of challenging it; a request
    // that does carry them is still checked, and /control/ always needs them.
    bool noChallenge = false;
    ConnectionLimits limits;
};

class DeviceServer
{
public:
    DeviceServer(ServerOptions options, EventStore& store);
    ~DeviceServer();

    bool isValid() const; // false when the TLS certificate or key could not be loaded
    size_t openConnections() const;
    int bind();  // the bound port, or -1
    bool run();  // serves until stop(); at once when stop() came first
    void stop(); // safe from any thread, also while run() is starting

private:
    void route();
    bool authenticate(const httplib::Request& req, httplib::Response& res);
    void handleRequest(size_t endpoint, const httplib::Request& req, httplib::Response& res);
    bool sleepFor(int ms);
    // The socket of the request's connection (cpp-httplib hides it), or -1.
    static int socketOf(const httplib::Request& req);
    void dropConnection(const httplib::Request& req);

    ServerOptions m_options;
    EventStore& m_store;
    DigestAuth m_auth;
    std::atomic<bool> m_stopping{false};
    struct TlsContextDeleter
    {
        void operator()(SSL_CTX* ctx) const;
    };
    std::unique_ptr<SSL_CTX, TlsContextDeleter> m_tls; // null: plain HTTP
    std::unique_ptr<GuardedServer> m_server;
    enum class RunState
    {
        NotStarted,
        Starting,
        Ended
    };
    std::atomic<RunState> m_runState{RunState::NotStarted};
    std::vector<std::atomic<long long>> m_served; // by request kind
    // Requests whose credentials were wrong (not the first one without any, answered with a
    // challenge): what a device that locks accounts would count.
    std::atomic<long long> m_failedLogins{0};
    // Requests of the device's kinds being served now, and the most at once since the start or
    // the last reset: what shows whether a client asks devices side by side.
    std::atomic<int> m_inService{0};
    std::atomic<int> m_peakInService{0};
    std::vector<Fault> m_faults; // by request kind
    std::mutex m_faultMutex;
};

} // namespace devicesim
