// Test fixture: fork and exec with the child tied to the life of its starter (PR_SET_PDEATHSIG).
#include "ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<char*> cStrings(const std::vector<std::string>& v)
{
    std::vector<char*> out;
    for (const auto& s : v)
        out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

// In the child between fork and exec: only async-signal-safe calls. Writes errno to reportFd and
// exits when something fails.
[[noreturn]] void failInChild(int reportFd)
{
    const int code = errno;
    [[maybe_unused]] const ssize_t n = write(reportFd, &code, sizeof code);
    _exit(127);
}

void placeStream(int target, const ChildStream& stream, int flags, int reportFd)
{
    int fd = stream.fd;
    if (fd < 0) {
        fd = open(stream.path.c_str(), flags | O_CLOEXEC, 0600);
        if (fd < 0)
            failInChild(reportFd);
    }
    // dup2 onto itself would keep O_CLOEXEC; a descriptor already in place only loses the flag.
    if (fd == target) {
        if (fcntl(fd, F_SETFD, 0) != 0)
            failInChild(reportFd);
    } else if (dup2(fd, target) < 0) {
        failInChild(reportFd);
    }
}

} // namespace

pid_t spawnTiedChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const ChildStream& in, const ChildStream& out, const ChildStream& err,
                     std::string* error)
{
    if (argv.empty()) {
        if (error)
            *error = "no program to start";
        return -1;
    }
    std::vector<char*> cArgv = cStrings(argv);
    std::vector<char*> cEnv = cStrings(env);
    // The child reports a failed exec through this pipe; it closes unread on success.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        if (error)
            *error = std::string("pipe: ") + std::strerror(errno);
        return -1;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        const int code = errno;
        close(report[0]);
        close(report[1]);
        if (error)
            *error = std::string("fork: ") + std::strerror(code);
        return -1;
    }
    if (pid == 0) {
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
            failInChild(report[1]);
        // The starter may have ended before the line above took effect.
        if (getppid() != parent)
            _exit(127);
        placeStream(0, in, O_RDONLY, report[1]);
        placeStream(1, out, O_WRONLY | O_CREAT | O_TRUNC, report[1]);
        placeStream(2, err, O_WRONLY | O_CREAT | O_TRUNC, report[1]);
        // Descriptors the test inherited without O_CLOEXEC (ctest's log and output pipes among
        // them) must not reach the child: ctest waits for every writer of its pipes to go.
        // The report pipe stays open; it closes at exec by O_CLOEXEC.
        const unsigned keep = static_cast<unsigned>(report[1]);
        const bool closed = (keep == 3 || syscall(SYS_close_range, 3U, keep - 1, 0U) == 0) &&
                            syscall(SYS_close_range, keep + 1, ~0U, 0U) == 0;
        if (!closed) {
            for (int fd = 3; fd < 65536; ++fd) {
                if (fd != report[1])
                    close(fd);
            }
        }
        struct sigaction dfl;
        std::memset(&dfl, 0, sizeof dfl);
        dfl.sa_handler = SIG_DFL;
        for (int sig : {SIGTERM, SIGINT, SIGPIPE})
            sigaction(sig, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(cArgv[0], cArgv.data(), cEnv.data());
        failInChild(report[1]);
    }
    close(report[1]);
    int code = 0;
    ssize_t n;
    do {
        n = read(report[0], &code, sizeof code);
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == static_cast<ssize_t>(sizeof code)) {
        bool ended = false;
        waitForChild(pid, 10000, &ended);
        if (error)
            *error = "cannot start " + argv[0] + ": " + std::strerror(code);
        return -1;
    }
    return pid;
}

int waitForChild(pid_t pid, int timeoutMs, bool* ended)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            *ended = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (r < 0 && errno != EINTR) {
            *ended = true;
            return -1;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            *ended = false;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int terminateChild(pid_t pid, int termWaitMs)
{
    bool ended = false;
    kill(pid, SIGTERM);
    int code = waitForChild(pid, termWaitMs, &ended);
    if (!ended) {
        kill(pid, SIGKILL);
        code = waitForChild(pid, 10000, &ended);
    }
    return code;
}
