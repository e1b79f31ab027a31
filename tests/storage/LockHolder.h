// A child process that holds an exclusive lock on an SQLite file, as a second client would.
#pragma once

#include <sqlite3.h>

#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// The child opens its own connection, runs BEGIN EXCLUSIVE, reports through a pipe that it holds
// the lock, then keeps it for `holdMs` milliseconds, or (holdMs < 0) until release() is called.
class LockHolder
{
public:
    LockHolder(const std::string& dbPath, int holdMs) : m_holdMs(holdMs)
    {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            sqlite3* db = nullptr;
            char status = 'x';
            if (sqlite3_open(dbPath.c_str(), &db) == SQLITE_OK &&
                sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK)
                status = 'L';
            (void)!::write(ready[1], &status, 1);
            if (holdMs >= 0) {
                ::usleep(static_cast<useconds_t>(holdMs) * 1000);
            } else {
                char c;
                (void)!::read(release[0], &c, 1);
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            ::_exit(status == 'L' ? 0 : 1);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_releaseFd = release[1];
        char status = 0;
        m_locked = ::read(ready[0], &status, 1) == 1 && status == 'L';
        ::close(ready[0]);
    }
    ~LockHolder() { wait(); }

    bool locked() const { return m_locked; }
    void release()
    {
        if (m_releaseFd >= 0) {
            if (m_holdMs < 0) // a timed holder may be gone already: no write into a closed pipe
                (void)!::write(m_releaseFd, "r", 1);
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
