// The simulator under abuse: request heads over the limits, a trickle against the deadline, more
// connections than the cap, a flood of headers against the real process's memory, and 300 slow
// connections beside a normal client.
#include "EventStore.h"
#include "Server.h"
#include "SimulatorProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const std::string kCaps = "/ISAPI/SDT/Management/analysisResult/capabilities?format=json";

int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends what the peer takes within `ms`; false when it stopped taking (closed or reset).
bool sendSome(int fd, const std::string& data, int ms = 2000)
{
    size_t sent = 0;
    const auto until = Clock::now() + milliseconds(ms);
    while (sent < data.size() && Clock::now() < until) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// What arrives until the peer closes, at most `ms`; `closed` says whether it did.
std::string readUntilClosed(int fd, bool& closed, int ms = 5000)
{
    std::string text;
    closed = false;
    const auto until = Clock::now() + milliseconds(ms);
    while (Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            closed = true; // an orderly close or a reset: the connection is over
            break;
        }
        text.append(buf, static_cast<size_t>(n));
    }
    return text;
}

// A simulator inside the test, with limits small enough to reach quickly.
class GuardedSim : public ::testing::Test
{
protected:
    void start(devicesim::ConnectionLimits limits)
    {
        dir = std::filesystem::temp_directory_path() /
              ("eventdash-limits-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        std::string error;
        ASSERT_TRUE(store.open((dir / "events.db").string(), &error)) << error;
        devicesim::ServerOptions options;
        options.password = "limits-test";
        options.noChallenge = true; // a normal request needs no digest round here
        options.eventTypes = {"linedetection"};
        options.limits = limits;
        server = std::make_unique<devicesim::DeviceServer>(options, store);
        port = server->bind();
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server->run(); });
    }
    void TearDown() override
    {
        if (server) {
            server->stop();
            thread.join();
        }
        server.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // One GET on a fresh connection; the status line of its answer ("" when none came).
    std::string normalRequest(int ms = 2000)
    {
        const int fd = connectTo(port);
        if (fd < 0)
            return std::string();
        sendSome(fd, "GET " + kCaps + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        bool closed = false;
        const std::string answer = readUntilClosed(fd, closed, ms);
        ::close(fd);
        return answer.substr(0, answer.find("\r\n"));
    }

    std::filesystem::path dir;
    devicesim::EventStore store;
    std::unique_ptr<devicesim::DeviceServer> server;
    std::thread thread;
    int port = 0;
};

} // namespace

TEST_F(GuardedSim, HeadsOverTheLimitsGet431AndTheConnectionClosed)
{
    start(devicesim::ConnectionLimits());
    struct Case
    {
        const char* name;
        std::string head;
        const char* status;
    };
    std::string manyLines = "GET " + kCaps + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (int i = 0; i < 120; ++i)
        manyLines += "X-Line-" + std::to_string(i) + ": 1\r\n";
    const std::vector<Case> cases = {
        {"120 short header lines", manyLines + "\r\n", "HTTP/1.1 431"},
        {"one 20 KiB header", "GET " + kCaps + " HTTP/1.1\r\nX-Big: " + std::string(20 << 10, 'a') +
                                  "\r\n\r\n",
         "HTTP/1.1 431"},
        {"a 20 KiB request line", "GET /" + std::string(20 << 10, 'a') + " HTTP/1.1\r\n\r\n",
         "HTTP/1.1 431"},
        {"99 lines in 16 KiB are fine", "GET " + kCaps + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                            [] {
                                                std::string s;
                                                for (int i = 0; i < 97; ++i)
                                                    s += "X-" + std::to_string(i) + ": " +
                                                         std::string(100, 'b') + "\r\n";
                                                return s;
                                            }() + "Connection: close\r\n\r\n",
         "HTTP/1.1 200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = connectTo(port);
        ASSERT_GE(fd, 0);
        sendSome(fd, c.head);
        bool closed = false;
        const std::string answer = readUntilClosed(fd, closed);
        ::close(fd);
        EXPECT_EQ(answer.substr(0, 12), c.status) << answer.substr(0, 200);
        EXPECT_TRUE(closed);
    }
    EXPECT_EQ(normalRequest(), "HTTP/1.1 200 OK");
}

// A byte every 20 ms keeps a read time-out from ever running out; the deadline counts from the
// request's first byte and does not move.
TEST_F(GuardedSim, ATrickleCannotExtendTheRequestDeadline)
{
    devicesim::ConnectionLimits limits;
    limits.requestDeadline = milliseconds(300);
    start(limits);
    const int fd = connectTo(port);
    ASSERT_GE(fd, 0);
    const std::string head = "GET " + kCaps + " HTTP/1.1\r\nX-Slow: ";
    int sent = 0;
    bool open = true;
    // Bounded: 250 bytes take 5 s; the deadline must end it long before.
    for (; sent < 250 && open; ++sent) {
        const char byte = sent < static_cast<int>(head.size()) ? head[static_cast<size_t>(sent)] : 'x';
        open = ::send(fd, &byte, 1, MSG_NOSIGNAL) == 1;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0)
            break; // the answer came
    }
    bool closed = false;
    const std::string answer = readUntilClosed(fd, closed);
    ::close(fd);
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 408") << answer;
    EXPECT_TRUE(closed);
    // 300 ms of 20 ms steps is 15 bytes; a deadline restarted by every byte would take all 250.
    EXPECT_LT(sent, 120) << "bytes accepted before the deadline ended the request";
}

// At the cap, a new connection closes the one that has waited longest without a request in
// service, and is served.
TEST_F(GuardedSim, AtTheCapTheOldestSlowConnectionIsShed)
{
    devicesim::ConnectionLimits limits;
    limits.maxConnections = 8;
    start(limits);
    std::vector<int> slow;
    for (int i = 0; i < 8; ++i) {
        const int fd = connectTo(port);
        ASSERT_GE(fd, 0);
        sendSome(fd, "GET " + kCaps + " HTTP/1.1\r\nX-Slow: ");
        slow.push_back(fd);
        // Admitted before the next one connects (bounded wait): a definite order of age.
        for (int n = 0; n < 500 && server->openConnections() < slow.size(); ++n)
            std::this_thread::sleep_for(milliseconds(10));
        ASSERT_EQ(server->openConnections(), slow.size());
    }

    EXPECT_EQ(normalRequest(), "HTTP/1.1 200 OK");
    bool closed = false;
    readUntilClosed(slow.front(), closed, 2000);
    EXPECT_TRUE(closed) << "the oldest slow connection is the one shed";
    pollfd p{slow.back(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "the newest slow connection stays open";
    for (int fd : slow)
        ::close(fd);
}

namespace {

long rssKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

} // namespace

// Four connections sending header lines without end: each is cut off with 431 and closed, and the
// real simulator process grows by far less than 50 MB.
TEST(SimLimits, HeaderFloodIsCutOffWithoutMemoryGrowth)
{
    SimulatorProcess sim;
    ASSERT_TRUE(sim.isRunning()) << sim.startError();
    const long before = rssKiB(sim.pid());
    ASSERT_GT(before, 0);

    std::vector<std::thread> floods;
    std::atomic<int> cutOff{0};
    for (int i = 0; i < 4; ++i) {
        floods.emplace_back([&sim, &cutOff] {
            const int fd = connectTo(sim.port());
            if (fd < 0)
                return;
            std::string lines = "GET " + kCaps + " HTTP/1.1\r\n";
            for (int n = 0; n < 1000; ++n)
                lines += "X-Flood: " + std::string(50, 'f') + "\r\n";
            // Up to 64 MiB, until the simulator stops taking them.
            for (size_t total = 0; total < (64u << 20); total += lines.size())
                if (!sendSome(fd, lines, 500))
                    break;
            bool closed = false;
            const std::string answer = readUntilClosed(fd, closed);
            if (answer.rfind("HTTP/1.1 431", 0) == 0 && closed)
                ++cutOff;
            ::close(fd);
        });
    }
    for (auto& t : floods)
        t.join();
    EXPECT_EQ(cutOff.load(), 4);
    const long after = rssKiB(sim.pid());
    EXPECT_LT(after - before, 50 * 1024) << "RSS grew from " << before << " KiB to " << after;
    EXPECT_EQ(sim.request("GET", kCaps).status, 200);
}

// 300 connections that send their heads a byte at a time (more than the cap of 256) beside a
// normal client: every normal request is answered within 2 s.
TEST(SimLimits, ThreeHundredSlowConnectionsDoNotStopANormalRequest)
{
    SimulatorProcess sim;
    ASSERT_TRUE(sim.isRunning()) << sim.startError();
    std::vector<int> slow;
    for (int i = 0; i < 300; ++i) {
        const int fd = connectTo(sim.port());
        ASSERT_GE(fd, 0) << "connection " << i;
        sendSome(fd, "POST /ISAPI/SDT/Management/analysisResult/countByTask HTTP/1.1\r\n");
        slow.push_back(fd);
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        // A byte per connection every 200 ms (bounded by the test's own end).
        for (int round = 0; round < 200 && !done; ++round) {
            for (int fd : slow)
                ::send(fd, "X", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(milliseconds(200));
        }
    });
    int answered = 0;
    for (int i = 0; i < 5; ++i) {
        const SimHttpResult r = sim.request("GET", kCaps, std::string(), 2000);
        if (r.status == 200)
            ++answered;
        else
            ADD_FAILURE() << "request " << i << ": status " << r.status << ", curl " << r.curlCode;
    }
    done = true;
    trickle.join();
    for (int fd : slow)
        ::close(fd);
    EXPECT_EQ(answered, 5);
}

namespace {

// One request on a fresh connection without credentials; the status line of the answer.
std::string statusWithoutCredentials(int port, const std::string& method, const std::string& target)
{
    const int fd = connectTo(port);
    if (fd < 0)
        return std::string();
    sendSome(fd, method + " " + target +
                     " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
    bool closed = false;
    const std::string answer = readUntilClosed(fd, closed);
    ::close(fd);
    return answer.substr(0, answer.find("\r\n"));
}

} // namespace

// A device that does not challenge still guards the control requests: they change faults and the
// password.
TEST(SimLimits, NoChallengeStillGuardsTheControlRequests)
{
    SimulatorOptions options;
    options.generate = "days=1,tasks=2,seed=1";
    options.extraArgs = {"--no-challenge"};
    SimulatorProcess sim(options);
    ASSERT_TRUE(sim.isRunning()) << sim.startError();
    const struct
    {
        const char* method;
        std::string target;
        const char* status;
    } cases[] = {
        {"GET", kCaps, "HTTP/1.1 200 OK"},
        {"POST", "/control/reset", "HTTP/1.1 401 Unauthorized"},
        {"POST", "/control/fault", "HTTP/1.1 401 Unauthorized"},
        {"POST", "/control/password", "HTTP/1.1 401 Unauthorized"},
        {"GET", "/control/stats", "HTTP/1.1 401 Unauthorized"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(statusWithoutCredentials(sim.port(), c.method, c.target), c.status);
    }
    EXPECT_TRUE(sim.reset()) << "with credentials they answer";
}

// Paths are logged percent-decoded: a line break or a terminal escape in one is written escaped,
// so no line of the log can be forged.
TEST(SimLimits, AccessLogEscapesControlCharacters)
{
    SimulatorOptions options;
    options.generate = "days=1,tasks=2,seed=1";
    SimulatorProcess sim(options);
    ASSERT_TRUE(sim.isRunning()) << sim.startError();
    const std::string forged = "eventdash-devicesim: GET /forged -> 200";
    EXPECT_FALSE(statusWithoutCredentials(sim.port(), "GET",
                                          "/x%0A" "eventdash-devicesim:%20GET%20/forged%20-%3E%20200"
                                          "%1B%5B2J")
                     .empty());
    std::string log;
    for (int i = 0; i < 200 && log.find("/x") == std::string::npos; ++i) {
        std::this_thread::sleep_for(milliseconds(10));
        log = sim.stderrText();
    }
    EXPECT_NE(log.find("GET /x\\x0Aeventdash-devicesim: GET /forged -> 200\\x1B[2J -> "),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("\n" + forged + "\n"), std::string::npos) << log;
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << "no escape reaches the terminal";
}
