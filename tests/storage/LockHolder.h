// A child process that holds an exclusive lock on an SQLite file, as a second client would.
#pragma once

#include <sqlite3.h>

#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// The child is the sqlite3 shell on the file: it runs BEGIN EXCLUSIVE, says so on its output,
// then keeps the lock for `holdMs` milliseconds, or (holdMs < 0) until release() is called. It is
// a program of its own (fork, then exec): a forked copy of this multi-threaded test process could
// inherit SQLite's memory mutex locked by another thread and wait on it forever.
class LockHolder
{
public:
    LockHolder(const std::string& dbPath, int holdMs) : m_holdMs(holdMs)
    {
        int input[2];
        int output[2];
        if (::pipe(input) != 0 || ::pipe(output) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            ::close(input[0]);
            ::close(input[1]);
            ::close(output[0]);
            ::close(output[1]);
            ::execlp("sqlite3", "sqlite3", "-batch", "-bail", dbPath.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        m_releaseFd = input[1];
        std::string script = "BEGIN EXCLUSIVE;\nSELECT 'L';\n";
        if (holdMs >= 0)
            script += ".shell sleep " + std::to_string(holdMs / 1000.0) + "\nCOMMIT;\n.quit\n";
        (void)!::write(m_releaseFd, script.data(), script.size());
        if (holdMs >= 0) {
            ::close(m_releaseFd);
            m_releaseFd = -1;
        }
        char status = 0;
        m_locked = ::read(output[0], &status, 1) == 1 && status == 'L';
        ::close(output[0]);
    }
    ~LockHolder() { wait(); }

    bool locked() const { return m_locked; }
    void release()
    {
        if (m_releaseFd >= 0) {
            const char done[] = "COMMIT;\n.quit\n";
            if (m_locked) // a shell that failed has ended: no write into a closed pipe
                (void)!::write(m_releaseFd, done, sizeof done - 1);
            ::close(m_releaseFd);
            m_releaseFd = -1;
        }
    }
    // true when the child ended normally.
    bool wait()
    {
        release();
        if (m_pid <= 0)
            return false;
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    int m_holdMs = 0;
    pid_t m_pid = -1;
    int m_releaseFd = -1;
    bool m_locked = false;
};
