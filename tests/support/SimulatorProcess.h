// Test fixture: runs the real eventdash-devicesim on a free loopback port and talks to its control
// API.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

// Options of one simulator run. The defaults give 31 days of generated history, user "admin", a
// fresh random password, a temporary database and the default event types.
struct SimulatorOptions
{
    std::string generate = "days=31,tasks=40,seed=1"; // empty: no --generate
    std::string importCsv;                            // path for --import; empty: none
    std::string eventTypes;                 // --event-types a,b,c; empty: the simulator's default
    std::string user = "admin";             // --user
    std::string password;                   // empty: a random one is made
    std::string dbPath;                     // empty: <temp dir>/events.db
    std::map<std::string, std::string> env; // extra environment for the child (e.g. TZ)
    std::vector<std::string> extraArgs;     // appended to the command line
    std::string controlCaFile; // the CA file control requests trust (a simulator run with TLS)
    int startTimeoutMs = 60000;             // waiting for the "listening on" line
};

// One HTTP answer as a test sees it.
struct SimHttpResult
{
    long status = 0;  // HTTP status of the final answer; 0 when the exchange failed (curlCode != 0)
    int curlCode = 0; // libcurl result code (0 = CURLE_OK)
    std::string body;
    std::map<std::string, std::string> headers; // lower-case names; last value wins
};

// Result of a run that is expected to end by itself (refusals, imports into an unusable file).
struct SimRunResult
{
    int exitCode = -1; // -1: killed or did not end within the time-out
    std::string out;   // standard output
    std::string err;   // standard error
};

class SimulatorProcess
{
public:
    SimulatorProcess(); // default options
    explicit SimulatorProcess(SimulatorOptions options);
    ~SimulatorProcess(); // SIGTERM, then SIGKILL by pid; removes the temp dir
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    bool isRunning() const;                // started and printed its port
    const std::string& startError() const; // why it did not start (stderr of the child included)
    int port() const;
    pid_t pid() const;
    std::string baseUrl() const; // "http://127.0.0.1:PORT" ("https://..." when run with --tls-cert)
    std::string password() const; // current password (follows setPassword)
    std::string user() const;
    std::string dbPath() const;
    std::string tempDir() const;    // removed by the destructor
    std::string stderrText() const; // what the child wrote to stderr so far (kept in tempDir())

    // Control API (digest-authenticated); true when the simulator answered 204.
    bool setFault(const std::string& json);              // POST /control/fault
    bool reset();                                        // POST /control/reset
    bool setPassword(const std::string& newPassword);    // POST /control/password
    std::string stats();                                 // GET /control/stats body ("" on failure)
    long long requestCount(const std::string& endpoint); // one field of stats(); -1 on failure

    // Any request with digest authentication (user()/password() unless given); path includes the
    // query.
    SimHttpResult request(const std::string& method, const std::string& path,
                          const std::string& body = std::string(), int timeoutMs = 30000);
    SimHttpResult requestAs(const std::string& user, const std::string& password,
                            const std::string& method, const std::string& path,
                            const std::string& body = std::string(), int timeoutMs = 30000);

    // Stops the child now (SIGTERM, up to 10 s, then SIGKILL); returns its exit code or -1.
    int stop();

    // Path of the simulator executable: $EVENTDASH_DEVICESIM, else <build>/bin/eventdash-devicesim.
    static std::string executable();
    // Runs the simulator with exactly these arguments and environment additions/removals (a value
    // of
    // "\x01unset" removes the variable), waits up to timeoutMs for it to end, collects its output.
    static SimRunResult runToEnd(const std::vector<std::string>& args,
                                 const std::map<std::string, std::string>& env,
                                 int timeoutMs = 60000);
    static std::string randomPassword();

private:
    void start();

    SimulatorOptions m_options;
    std::string m_tempDir;
    std::string m_dbPath;
    std::string m_password;
    std::string m_startError;
    // Read by request() on other threads while stop() runs (a test stopping a busy simulator).
    std::atomic<pid_t> m_pid{-1};
    std::atomic<int> m_port{0};
    std::string m_scheme = "http";
};
