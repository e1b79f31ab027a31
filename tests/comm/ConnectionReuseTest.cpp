// Kept-alive connections and resumed TLS sessions per device, against the real simulator, which
// counts the connections it accepted: a search's four requests share one connection, a device
// that restarts is connected to again without a failed request, a hung device still times out,
// and a change of the device's trust is never passed over by a kept connection or TLS session.
#include "Mirsk/DataStatisticsComm.h"
#include "Mirsk/ErrorPairs.h"

#include "Drumvel/DeviceRegistry.h"
#include "PassThroughRequests.h"
#include "SimulatorProcess.h"
#include "TestCertificates.h"
#include "Trelvon/BARecords.h"
#include "Vorlek/Error.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using Mirsk::CDataStatisticsComm;
using Mirsk::PassThroughResult;
using Vorlek::Error::ErrorCode;
using namespace Mirsk::Error;

namespace {

using namespace commtest;

template <class Desc> std::string lastDay()
{
    return lastDays<Desc>(1).Make();
}

std::string pairText(const ErrorCode& e)
{
    return std::to_string(e.first) + "-" + std::to_string(e.second);
}

// The four requests of a search, one after the other; "" when all succeeded, else the first
// failure's pair.
std::string search(const std::string& guid, int timeOutMs = 30000)
{
    const std::pair<const std::string*, std::string> requests[] = {
        {&kCapabilities, std::string()},
        {&kCountByTime, lastDay<Trelvon::BADescriptionByTime>()},
        {&kCountByEventType, lastDay<Trelvon::BADescriptionByEventType>()},
        {&kCountByTask, lastDay<Trelvon::BADescriptionByTask>()},
    };
    for (const auto& r : requests) {
        PassThroughResult out;
        if (!CDataStatisticsComm::passThrough(guid, *r.first, r.second, timeOutMs, out))
            return pairText(Vorlek::Error::GetLastError());
    }
    return std::string();
}

// A loopback port free at this moment, for a simulator that must come back on the same one.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

SimulatorOptions smallSimulator()
{
    SimulatorOptions options;
    options.generate = "days=2,tasks=3,seed=4";
    return options;
}

// The simulator's counts of accepted connections and of resumed TLS sessions.
struct Counts
{
    long long connections = -1;
    long long tlsResumed = -1;
    Counts operator-(const Counts& o) const
    {
        return {connections - o.connections, tlsResumed - o.tlsResumed};
    }
};

Counts countsOf(SimulatorProcess& sim)
{
    const std::string stats = sim.stats();
    auto field = [&stats](const std::string& name) -> long long {
        const std::string key = "\"" + name + "\":";
        const size_t at = stats.find(key);
        return at == std::string::npos ? -1 : std::atoll(stats.c_str() + at + key.size());
    };
    return {field("connections"), field("tlsResumed")};
}

// What the simulator counts while `work` runs. The fixture's stats requests make connections of
// their own: their share is measured first and taken off.
template <class Work> Counts countedDuring(SimulatorProcess& sim, Work work)
{
    const Counts first = countsOf(sim);
    const Counts before = countsOf(sim);
    EXPECT_GE(first.connections, 0) << sim.stats();
    const Counts ownShare = before - first;
    work();
    return (countsOf(sim) - before) - ownShare;
}

class ConnectionReuse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        registry = std::make_unique<Drumvel::CDeviceRegistry>(
            dir.filePath("devices.json").toStdString());
        CDataStatisticsComm::setRegistry(registry.get());
    }
    void TearDown() override
    {
        CDataStatisticsComm::closeConnections();
        CDataStatisticsComm::setRegistry(nullptr);
    }

    std::string add(const SimulatorProcess& sim, const std::string& caFile = "")
    {
        Drumvel::DeviceEntry e;
        e.name = "Device " + std::to_string(++m_added);
        e.baseUrl = sim.baseUrl();
        e.user = sim.user();
        e.caFile = caFile;
        std::string error;
        const std::string guid = registry->add(e, &error);
        EXPECT_FALSE(guid.empty()) << error;
        registry->setPassword(guid, sim.password());
        return guid;
    }

    QTemporaryDir dir;
    std::unique_ptr<Drumvel::CDeviceRegistry> registry;

private:
    int m_added = 0;
};

} // namespace

// Once the password is accepted and the challenge known, a search's four requests go over one
// connection, where closing the kept connection before each request costs one each; an https
// device resumes its TLS session on a new connection instead of a full handshake.
TEST_F(ConnectionReuse, FourRequestsOfASearchShareOneConnection)
{
    QTemporaryDir certDir;
    ASSERT_TRUE(certDir.isValid());
    TestCertificates certs(certDir.path().toStdString());
    ASSERT_TRUE(certs.makeAuthority("ca", "Reuse Test CA")) << certs.error();
    ASSERT_TRUE(certs.makeServer("device", "127.0.0.1", "IP:127.0.0.1", "ca")) << certs.error();

    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "https" : "http");
        SimulatorOptions options = smallSimulator();
        if (tls) {
            options.extraArgs = {"--tls-cert", certs.certificatePath("device"), "--tls-key",
                                 certs.keyPath("device")};
            options.controlCaFile = certs.certificatePath("ca");
        }
        SimulatorProcess sim(options);
        ASSERT_TRUE(sim.isRunning()) << sim.startError();
        const std::string guid = add(sim, tls ? certs.certificatePath("ca") : "");
        ASSERT_EQ(search(guid), "");
        ASSERT_EQ(registry->passwordState(guid), Drumvel::PasswordState::kAccepted);

        CDataStatisticsComm::closeConnections();
        const Counts kept = countedDuring(sim, [&] { EXPECT_EQ(search(guid), ""); });
        EXPECT_EQ(kept.connections, 1);
        if (tls)
            EXPECT_EQ(kept.tlsResumed, 1) << "the new connection made a full handshake";

        const Counts closedEachTime = countedDuring(sim, [&] {
            for (int i = 0; i < 4; ++i) {
                CDataStatisticsComm::closeConnections();
                PassThroughResult out;
                EXPECT_TRUE(CDataStatisticsComm::passThrough(guid, kCapabilities, "", 30000, out));
            }
        });
        EXPECT_EQ(closedEachTime.connections, 4);
        if (tls)
            EXPECT_EQ(closedEachTime.tlsResumed, 4);
        EXPECT_EQ(sim.requestCount("failedLogins"), 0);
    }
}

// Requests running at the same time each have a connection of their own, and as many as a device
// keeps idle (four) are not closed in between: they serve the next search without a new one.
TEST_F(ConnectionReuse, ConcurrentRequestsEachHaveTheirOwnAndLeaveThemForTheNext)
{
    SimulatorProcess sim(smallSimulator());
    ASSERT_TRUE(sim.isRunning()) << sim.startError();
    const std::string guid = add(sim);
    ASSERT_EQ(search(guid), "");

    constexpr int kThreads = 4;
    std::atomic<int> failures{0};
    const long long burst = countedDuring(sim, [&] {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                for (int round = 0; round < 3; ++round)
                    if (!search(guid).empty())
                        ++failures;
            });
        for (std::thread& t : threads)
            t.join();
    }).connections;
    EXPECT_EQ(failures.load(), 0);
    // Each thread's requests reuse its connection; a few more come from answers to a fresh
    // challenge (a device refuses a nonce count that overtook a later one of another thread, and
    // such an answer goes on a new connection).
    constexpr int kRequests = kThreads * 3 * 4;
    EXPECT_GE(burst, kThreads);
    EXPECT_LT(burst, kRequests / 2);
    EXPECT_EQ(countedDuring(sim, [&] { EXPECT_EQ(search(guid), ""); }).connections, 0);
    EXPECT_EQ(sim.requestCount("failedLogins"), 0);
}

// A device that stops and comes back on the same address: the kept connection is dead, and the
// next search connects anew and succeeds, with no failed login on the new run (whose nonces are
// not the old run's).
TEST_F(ConnectionReuse, ARestartedDeviceIsConnectedToAgainWithoutAFailedSearch)
{
    const int port = freePort();
    ASSERT_GT(port, 0);
    SimulatorOptions options = smallSimulator();
    options.password = SimulatorProcess::randomPassword();
    options.extraArgs = {"--listen", "127.0.0.1:" + std::to_string(port)};
    auto sim = std::make_unique<SimulatorProcess>(options);
    ASSERT_TRUE(sim->isRunning()) << sim->startError();
    const std::string guid = add(*sim);
    ASSERT_EQ(search(guid), "");

    sim->stop();
    sim = std::make_unique<SimulatorProcess>(options);
    ASSERT_TRUE(sim->isRunning()) << sim->startError();
    ASSERT_EQ(sim->port(), port);
    EXPECT_EQ(search(guid), "");
    EXPECT_EQ(search(guid), "");
    EXPECT_EQ(sim->requestCount("failedLogins"), 0);
    EXPECT_EQ(registry->passwordState(guid), Drumvel::PasswordState::kAccepted);
}

// A device that stops answering on a kept-alive connection is given up after the request's own
// time-out, and the next request gets through.
TEST_F(ConnectionReuse, AHungDeviceOnAKeptConnectionStillTimesOut)
{
    SimulatorProcess sim(smallSimulator());
    ASSERT_TRUE(sim.isRunning()) << sim.startError();
    const std::string guid = add(sim);
    ASSERT_EQ(search(guid), "");
    ASSERT_TRUE(sim.setFault(R"({"endpoint":"countByTime","delayMs":20000})"));

    const long long used = countedDuring(sim, [&] {
        const auto start = std::chrono::steady_clock::now();
        PassThroughResult out;
        EXPECT_FALSE(CDataStatisticsComm::passThrough(
            guid, kCountByTime, lastDay<Trelvon::BADescriptionByTime>(), 500, out));
        EXPECT_EQ(Vorlek::Error::GetLastError(), transportError(kTimedOut));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }).connections;
    EXPECT_EQ(used, 0) << "the request did not go over the kept connection";
    ASSERT_TRUE(sim.reset());
    EXPECT_EQ(search(guid), "");
}

// What the user changes about a device's trust holds for the very next request: neither the kept
// connection nor a resumed TLS session carries the old trust over.
TEST_F(ConnectionReuse, ATrustChangeIsNeverPassedOverByAKeptConnection)
{
    QTemporaryDir certDir;
    ASSERT_TRUE(certDir.isValid());
    TestCertificates certs(certDir.path().toStdString());
    ASSERT_TRUE(certs.makeAuthority("ca", "Reuse Test CA")) << certs.error();
    ASSERT_TRUE(certs.makeServer("device", "127.0.0.1", "IP:127.0.0.1", "ca")) << certs.error();
    SimulatorOptions options = smallSimulator();
    options.extraArgs = {"--tls-cert", certs.certificatePath("device"), "--tls-key",
                         certs.keyPath("device")};
    SimulatorProcess sim(options);
    ASSERT_TRUE(sim.isRunning()) << sim.startError();
    const std::string guid = add(sim, certs.certificatePath("ca"));
    ASSERT_EQ(search(guid), "");

    const std::string otherPin(64, 'a');
    struct Step
    {
        const char* what;
        std::string pin;    // "" removes it
        std::string caFile; // "" removes it
        std::string expected;
    };
    // From one pin to another, libcurl's own settings of the handle stay the same: only the
    // session's key tells the connections apart.
    const Step steps[] = {
        {"pinned to its own certificate", certs.sha256("device"), certs.certificatePath("ca"), ""},
        {"pinned to another certificate", otherPin, certs.certificatePath("ca"),
         pairText(refusedLocally(kCertificateChanged))},
        {"neither pin nor CA file", "", "", pairText(transportError(kCertificateUntrusted))},
        {"its CA file again", "", certs.certificatePath("ca"), ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(registry->pinCertificate(guid, step.pin));
        ASSERT_TRUE(registry->setCaFile(guid, step.caFile));
        EXPECT_EQ(search(guid), step.expected);
    }
}

// A device without a password is asked once without credentials; once it has asked for a login,
// the next requests are refused before anything goes out. Each request may open a connection of
// its own here, so the connections count what was sent.
TEST_F(ConnectionReuse, ADeviceThatAskedForALoginIsNotAskedAgainWithoutAPassword)
{
    SimulatorProcess sim(smallSimulator());
    ASSERT_TRUE(sim.isRunning()) << sim.startError();
    Drumvel::DeviceEntry e;
    e.name = "Without a password";
    e.baseUrl = sim.baseUrl();
    e.user = sim.user();
    std::string error;
    const std::string guid = registry->add(e, &error);
    ASSERT_FALSE(guid.empty()) << error;

    const long long sent = countedDuring(sim, [&] {
        for (int i = 0; i < 3; ++i) {
            CDataStatisticsComm::closeConnections();
            PassThroughResult out;
            EXPECT_FALSE(CDataStatisticsComm::passThrough(guid, kCountByTask,
                                                          lastDay<Trelvon::BADescriptionByTask>(),
                                                          30000, out));
            EXPECT_EQ(Vorlek::Error::GetLastError(), refusedLocally(kNoPassword));
        }
    }).connections;
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(sim.requestCount("failedLogins"), 0);
}
