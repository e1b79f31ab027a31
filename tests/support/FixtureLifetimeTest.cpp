// The helpers a test starts (simulator, X server) end with it, even when the test aborts.
#include "ChildProcess.h"
#include "SimulatorProcess.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <signal.h>
#include <unistd.h>

extern char** environ;

namespace {

const char kAbortMode[] = "--start-helpers-and-abort";

// The state letter of /proc/<pid>/stat ('S' sleeping, 'Z' zombie, ...); 0 when unreadable.
char processState(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : '\0';
}

// True once `pid` is gone (or only a zombie waiting for whoever adopted it).
bool gone(pid_t pid)
{
    if (kill(pid, 0) != 0)
        return errno == ESRCH;
    return processState(pid) == 'Z';
}

bool goneWithin(pid_t pid, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!gone(pid)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The aborting test: starts a simulator (and Xvfb when installed), writes their pids, aborts.
int startHelpersAndAbort(const char* pidFile)
{
    SimulatorProcess sim;
    if (!sim.isRunning())
        return 3;
    XvfbServer xvfb;
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (!exe.isEmpty() && !xvfb.start(exe))
        return 4;
    {
        std::ofstream out(pidFile);
        out << sim.pid() << "\n" << (exe.isEmpty() ? -1 : xvfb.pid()) << "\n";
    }
    std::abort();
}

} // namespace

TEST(FixtureLifetime, HelpersEndWhenTheirTestAborts)
{
    char dir[] = "/tmp/eventdash-lifetime-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string pidFile = std::string(dir) + "/pids";
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        env.emplace_back(*e);
    std::string error;
    const pid_t test = spawnTiedChild(
        {std::filesystem::read_symlink("/proc/self/exe").string(), kAbortMode, pidFile}, env,
        ChildStream(), ChildStream(), ChildStream(), &error);
    ASSERT_GT(test, 0) << error;
    bool ended = false;
    EXPECT_EQ(waitForChild(test, 120000, &ended), -1); // killed by SIGABRT, not an exit code
    ASSERT_TRUE(ended);

    std::ifstream in(pidFile);
    pid_t simPid = -1, xvfbPid = -1;
    in >> simPid >> xvfbPid;
    ASSERT_GT(simPid, 0) << "the aborting test did not start its helpers";
    EXPECT_TRUE(goneWithin(simPid, std::chrono::seconds(10))) << "simulator " << simPid;
    if (xvfbPid > 0) {
        EXPECT_TRUE(goneWithin(xvfbPid, std::chrono::seconds(10))) << "Xvfb " << xvfbPid;
    }
    // Never leave them behind, whatever the outcome above.
    for (pid_t pid : {simPid, xvfbPid}) {
        if (pid > 0 && !gone(pid))
            kill(pid, SIGKILL);
    }
    std::filesystem::remove_all(dir);
}

// The tie is to the starting thread, not the process: a helper started on a worker thread ends
// with that thread (so fixtures are made on the test's own thread).
TEST(FixtureLifetime, ChildOfAnEndedThreadIsKilled)
{
    pid_t pid = -1;
    std::string error;
    std::thread([&] {
        pid = spawnTiedChild({"/bin/sleep", "60"}, {}, ChildStream(), ChildStream(), ChildStream(),
                             &error);
    }).join();
    ASSERT_GT(pid, 0) << error;
    bool ended = false;
    EXPECT_EQ(waitForChild(pid, 10000, &ended), -1);
    EXPECT_TRUE(ended) << "the child outlived the thread that started it";
    if (!ended)
        terminateChild(pid);
}

// A descriptor the test holds without O_CLOEXEC (as it holds ctest's pipes) stays out of the
// child: only its three standard streams are open.
TEST(FixtureLifetime, ChildGetsOnlyItsStandardStreams)
{
    int leaked[2];
    ASSERT_EQ(pipe(leaked), 0);
    std::string error;
    const pid_t pid = spawnTiedChild({"/bin/sleep", "60"}, {}, ChildStream(), ChildStream(),
                                     ChildStream(), &error);
    ASSERT_GT(pid, 0) << error;
    // Listed once it sleeps: while the loader runs, its own files are open for a moment.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (processState(pid) != 'S' && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(processState(pid), 'S');
    std::vector<std::string> open;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
        open.push_back(entry.path().filename().string());
    std::sort(open.begin(), open.end());
    EXPECT_EQ(open, (std::vector<std::string>{"0", "1", "2"}));
    terminateChild(pid);
    close(leaked[0]);
    close(leaked[1]);
}

TEST(FixtureLifetime, StartFailureIsReported)
{
    std::string error;
    EXPECT_EQ(spawnTiedChild({"/nonexistent/program"}, {}, ChildStream(), ChildStream(),
                             ChildStream(), &error),
              -1);
    EXPECT_NE(error.find("/nonexistent/program"), std::string::npos) << error;
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], kAbortMode) == 0)
        return startHelpersAndAbort(argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
