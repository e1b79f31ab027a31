// A real X server for tests: Xvfb on a display it picks itself, stopped by its pid.
#pragma once

#include "ChildProcess.h"

#include <QString>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

extern char** environ;

// One Xvfb, started on a free display number and killed by its pid when the test ends (or with the
// test's thread, should the test abort).
class XvfbServer
{
public:
    ~XvfbServer() { stop(); }

    // Xvfb claims the first free display itself (its lock file is taken atomically, so tests that
    // start servers at once never share one) and writes the number to -displayfd once clients can
    // connect.
    bool start(const QString& exe, const QString& screen = QStringLiteral("1280x800x24"))
    {
        stop();
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        const std::vector<std::string> argv = {
            exe.toStdString(),   "-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
            screen.toStdString()};
        std::vector<std::string> env;
        for (char** e = environ; e && *e; ++e)
            env.emplace_back(*e);
        ChildStream out;
        out.fd = fds[1];
        std::string error;
        m_pid = spawnTiedChild(argv, env, ChildStream(), out, ChildStream(), &error);
        close(fds[1]);
        if (m_pid <= 0) {
            close(fds[0]);
            return false;
        }
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (line.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0)
                break;
            pollfd p{fds[0], POLLIN, 0};
            const int r = poll(&p, 1, static_cast<int>(left));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            char buf[32];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // the server ended without a display
            line.append(buf, static_cast<size_t>(n));
        }
        close(fds[0]);
        bool ok = false;
        const int display = QString::fromStdString(line).trimmed().toInt(&ok);
        if (line.find('\n') == std::string::npos || !ok || display < 0) {
            stop();
            return false;
        }
        m_display = display;
        return true;
    }

    void stop()
    {
        if (m_pid > 0)
            terminateChild(m_pid);
        m_pid = -1;
        m_display = -1;
    }

    QString display() const { return QStringLiteral(":%1").arg(m_display); }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_display = -1;
};
