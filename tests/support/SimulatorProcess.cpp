// Test fixture: spawns eventdash-devicesim, reads its port, drives its control API over libcurl.
#include "SimulatorProcess.h"

#include "ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

// Runs the simulator executable as a child process, learns its port from the first line it prints
// and then talks HTTP to it through libcurl. Construction calls start(), which sets the temporary
// folder, password, pid, port and scheme. Requests build their URL from these and fail at once
// unless pid and port are both positive. The control calls go through request() to requestAs(),
// and a successful password change alters the credentials of later requests. runToEnd() needs no
// instance: it uses a folder of its own and shares only the spawning and file helpers.
extern char** environ;

#ifndef EVENTDASH_BINARY_DIR
#define EVENTDASH_BINARY_DIR "."
#endif

namespace {

// As a value in an environment map this asks for removal: buildEnv() drops the inherited variable
// and adds nothing in its place.
const char* const kUnset = "\x01unset";

void curlInitOnce()
{
    // Requests may come from several threads, so the first one initialises libcurl while the
    // others wait for it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string makeTempDir()
{
    std::string base = std::filesystem::temp_directory_path().string() + "/eventdash-sim-XXXXXX";
    // mkdtemp() replaces the X characters in place, so it needs a writable, null-terminated copy.
    // An empty return value tells the callers that no folder was made.
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        return std::string();
    return std::string(buf.data());
}

std::string readFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The child's environment: ours, with the given variables set or removed.
std::vector<std::string> buildEnv(const std::map<std::string, std::string>& changes)
{
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        // Inherited entries named in the changes are skipped here and added below, so a variable
        // does not appear twice: TZ=UTC with a change of TZ to CET leaves only TZ=CET.
        if (changes.count(name) == 0)
            env.push_back(entry);
    }
    for (const auto& [name, value] : changes) {
        if (value != kUnset)
            env.push_back(name + "=" + value);
    }
    return env;
}

// Starts the executable with stdin from /dev/null, stdout to outFd (or a file) and stderr to
// errPath; the child dies with the thread that started it.
pid_t spawnChild(std::vector<std::string> args, const std::map<std::string, std::string>& env,
                 int stdoutFd, const std::string& stdoutPath, const std::string& errPath,
                 std::string* error)
{
    std::vector<std::string> argv;
    argv.push_back(SimulatorProcess::executable());
    argv.insert(argv.end(), args.begin(), args.end());
    // The callers use one of the two targets: start() passes a pipe end and an empty path,
    // runToEnd() passes -1 and a file path.
    ChildStream out;
    out.fd = stdoutFd;
    out.path = stdoutPath;
    ChildStream err;
    err.path = errPath;
    return spawnTiedChild(argv, buildEnv(env), ChildStream(), out, err, error);
}

// libcurl may deliver a body in several pieces, hence the append. Returning anything but the full
// byte count would make it abort the transfer.
size_t appendBody(char* data, size_t size, size_t n, void* user)
{
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

size_t collectHeader(char* data, size_t size, size_t n, void* user)
{
    std::string line(data, size * n);
    // A new status line starts a new answer (the digest exchange has two).
    if (line.compare(0, 5, "HTTP/") == 0)
        static_cast<std::map<std::string, std::string>*>(user)->clear();
    const auto colon = line.find(':');
    // The status line and the blank line that ends the headers usually have no colon and store
    // nothing. "Content-Type: text/plain" is stored as content-type with the value text/plain;
    // splitting at the first colon keeps later ones in the value.
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        std::string value = line.substr(colon + 1);
        const auto first = value.find_first_not_of(" \t");
        const auto last = value.find_last_not_of(" \t\r\n");
        value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
        (*static_cast<std::map<std::string, std::string>*>(user))[name] = value;
    }
    return size * n;
}

} // namespace

SimulatorProcess::SimulatorProcess() : SimulatorProcess(SimulatorOptions()) {}

// A failed start does not throw; the test has to look at isRunning() and startError().
SimulatorProcess::SimulatorProcess(SimulatorOptions options) : m_options(std::move(options))
{
    start();
}

SimulatorProcess::~SimulatorProcess()
{
    // The child must be gone before its folder is removed, since its stderr file and, by default,
    // its database are in there. A database path given in the options is not removed unless it
    // lies inside that folder.
    stop();
    if (!m_tempDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_tempDir, ec);
    }
}

std::string SimulatorProcess::executable()
{
    // A variable that is set but empty counts as not set.
    if (const char* path = std::getenv("EVENTDASH_DEVICESIM"); path && *path)
        return path;
    return std::string(EVENTDASH_BINARY_DIR) + "/bin/eventdash-devicesim";
}

std::string SimulatorProcess::randomPassword()
{
    static const char alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device rd;
    std::string out;
    // The alphabet has letters and digits only, without look-alikes such as l, I, O, 0 and 1.
    // Subtracting 1 from its size keeps the terminating null out of the draw.
    for (int i = 0; i < 24; ++i)
        out.push_back(alphabet[rd() % (sizeof(alphabet) - 1)]);
    return out;
}

void SimulatorProcess::start()
{
    m_tempDir = makeTempDir();
    if (m_tempDir.empty()) {
        m_startError = "cannot create a temporary folder";
        return;
    }
    m_dbPath = m_options.dbPath.empty() ? m_tempDir + "/events.db" : m_options.dbPath;
    m_password = m_options.password.empty() ? randomPassword() : m_options.password;

    // Port 0 asks for any free port, so fixtures can run side by side; this is why the real port
    // has to be read back from stdout.
    std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--db",
                                     m_dbPath,   "--user",      m_options.user};
    if (!m_options.generate.empty())
        args.insert(args.end(), {"--generate", m_options.generate});
    if (!m_options.importCsv.empty())
        args.insert(args.end(), {"--import", m_options.importCsv});
    if (!m_options.eventTypes.empty())
        args.insert(args.end(), {"--event-types", m_options.eventTypes});
    args.insert(args.end(), m_options.extraArgs.begin(), m_options.extraArgs.end());

    std::map<std::string, std::string> env = m_options.env;
    // Set after the copy of the caller's variables, so it replaces an entry of the same name
    // there.
    env["EVENTDASH_SIM_PASSWORD"] = m_password;

    int fds[2];
    // With O_CLOEXEC the pipe ends do not leak into other children; a stray copy of the write end
    // would hold back the end-of-file when the simulator dies.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        m_startError = "pipe failed";
        return;
    }
    m_pid = spawnChild(args, env, fds[1], std::string(), m_tempDir + "/devicesim.stderr",
                       &m_startError);
    // Our copy of the write end has to go, or a child that exits early would give no end-of-file
    // and the loop below would run until the deadline.
    close(fds[1]);
    if (m_pid < 0) {
        close(fds[0]);
        return;
    }

    // The first line on stdout names the port; the database may take a while to generate.
    std::string line;
    // One deadline covers the whole wait, however many pieces the line comes in, and the steady
    // clock ignores changes of the system time.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_options.startTimeoutMs);
    bool eof = false;
    while (line.find('\n') == std::string::npos && !eof) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            break;
        pollfd p{fds[0], POLLIN, 0};
        // Waits 200 ms at most per turn, or less near the deadline: with 50 ms left it waits 50.
        const int r = poll(&p, 1, static_cast<int>(std::min<long long>(left, 200)));
        if (r < 0 && errno != EINTR)
            break;
        // poll() also returns a positive count when the child has closed its end; read() then
        // gives 0 and ends the loop.
        if (r > 0) {
            char buf[256];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n > 0)
                line.append(buf, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                eof = true;
        }
    }
    // The simulator writes nothing else to stdout; closing our end costs it nothing.
    close(fds[0]);

    // With --tls-cert the simulator serves HTTPS and says so.
    const auto nl = line.find('\n');
    for (const char* scheme : {"http", "https"}) {
        const std::string prefix = std::string("listening on ") + scheme + "://127.0.0.1:";
        if (nl != std::string::npos && line.compare(0, prefix.size(), prefix) == 0) {
            m_port = std::atoi(line.substr(prefix.size(), nl - prefix.size()).c_str());
            m_scheme = scheme;
        }
    }
    // Reached after a time-out, an early exit or an unexpected first line. The child is ended
    // before its stderr is read, so the message includes what it wrote up to then.
    if (m_port <= 0) {
        const int code = terminateChild(m_pid);
        m_pid = -1;
        m_startError = "simulator did not report its port (exit code " + std::to_string(code) +
                       "); stdout: " + line + "; stderr: " + stderrText();
    }
}

bool SimulatorProcess::isRunning() const
{
    // This reflects the stored state and does not probe the process: a child that died by itself
    // still counts as running until stop() is called.
    return m_pid > 0 && m_port > 0;
}
const std::string& SimulatorProcess::startError() const
{
    return m_startError;
}
int SimulatorProcess::port() const
{
    return m_port;
}
pid_t SimulatorProcess::pid() const
{
    return m_pid;
}
std::string SimulatorProcess::baseUrl() const
{
    return m_scheme + "://127.0.0.1:" + std::to_string(m_port);
}
std::string SimulatorProcess::password() const
{
    return m_password;
}
std::string SimulatorProcess::user() const
{
    return m_options.user;
}
std::string SimulatorProcess::dbPath() const
{
    return m_dbPath;
}
std::string SimulatorProcess::tempDir() const
{
    return m_tempDir;
}

std::string SimulatorProcess::stderrText() const
{
    // Read afresh on each call; it still works after stop(), as the folder stays until the
    // destructor.
    return m_tempDir.empty() ? std::string() : readFile(m_tempDir + "/devicesim.stderr");
}

int SimulatorProcess::stop()
{
    // Makes a second call harmless, which the destructor relies on when a test has already stopped
    // the child.
    if (m_pid <= 0)
        return -1;
    const int code = terminateChild(m_pid);
    m_pid = -1;
    m_port = 0;
    return code;
}

SimHttpResult SimulatorProcess::request(const std::string& method, const std::string& path,
                                        const std::string& body, int timeoutMs)
{
    return requestAs(m_options.user, m_password, method, path, body, timeoutMs);
}

SimHttpResult SimulatorProcess::requestAs(const std::string& user, const std::string& password,
                                          const std::string& method, const std::string& path,
                                          const std::string& body, int timeoutMs)
{
    SimHttpResult result;
    // Gives the same picture as a refused connection: status 0 and a curl code other than 0.
    if (!isRunning()) {
        result.curlCode = CURLE_COULDNT_CONNECT;
        return result;
    }
    curlInitOnce();
    CURL* curl = curl_easy_init();
    const std::string url = baseUrl() + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for time-outs, which would be unsafe with requests on
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (!m_options.controlCaFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_options.controlCaFile.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_DIGEST));
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result.headers);
    curl_slist* headers = nullptr;
    if (method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        // This option changes only the method word. CURLOPT_POST below still makes the request
        // carry a body, so a PUT is sent like a POST under another name.
        if (method != "POST")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps the pointer and does not copy the data, so the body must stay alive until
        // the transfer is done. The explicit size below allows null bytes in it.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        headers = curl_slist_append(headers, "Content-Type: application/json");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }
    result.curlCode = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    if (result.curlCode != CURLE_OK)
        result.status = 0; // what curl reports then is the challenge, not an answer
    // The list must outlive the transfer, so it is freed only now; for a GET it is null, which is
    // accepted.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

bool SimulatorProcess::setFault(const std::string& json)
{
    // A failed exchange has status 0, so it gives false just like a refusal by the simulator.
    return request("POST", "/control/fault", json).status == 204;
}

bool SimulatorProcess::reset()
{
    return request("POST", "/control/reset", "{}").status == 204;
}

bool SimulatorProcess::setPassword(const std::string& newPassword)
{
    std::string escaped;
    for (char c : newPassword) {
        // Keeps these two characters from ending or altering the JSON string: a"b becomes a\"b.
        if (c == '"' || c == '\\')
            escaped.push_back('\\');
        escaped.push_back(c);
    }
    const bool ok =
        request("POST", "/control/password", "{\"password\":\"" + escaped + "\"}").status == 204;
    // The request itself is signed with the old password. Changing the member only after a 204
    // keeps the credentials valid when the change is refused.
    if (ok)
        m_password = newPassword;
    return ok;
}

std::string SimulatorProcess::stats()
{
    SimHttpResult r = request("GET", "/control/stats");
    return r.status == 200 ? r.body : std::string();
}

long long SimulatorProcess::requestCount(const std::string& endpoint)
{
    const std::string body = stats();
    // A plain text search for the quoted name and colon, not a JSON parse: for the endpoint list,
    // "list":12, gives 12, since atoll() stops at the comma. The first match counts, and there
    // must be no space before the colon.
    const std::string key = "\"" + endpoint + "\":";
    const auto at = body.find(key);
    if (at == std::string::npos)
        return -1;
    return std::atoll(body.c_str() + at + key.size());
}

SimRunResult SimulatorProcess::runToEnd(const std::vector<std::string>& args,
                                        const std::map<std::string, std::string>& env,
                                        int timeoutMs)
{
    SimRunResult result;
    const std::string dir = makeTempDir();
    if (dir.empty())
        return result;
    std::string error;
    const pid_t pid = spawnChild(args, env, -1, dir + "/out", dir + "/err", &error);
    if (pid > 0) {
        bool ended = false;
        result.exitCode = waitForChild(pid, timeoutMs, &ended);
        // A child that outlives the time-out is ended first, so both output files are read after
        // it has stopped writing.
        if (!ended)
            terminateChild(pid);
        result.out = readFile(dir + "/out");
        result.err = readFile(dir + "/err");
    } else {
        result.err = error;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return result;
}
