// Opening, checking and keeping aside the dashboard's SQLite files.
#include "EventDashboard/logical/StoreFile.h"

#include "Vorlek/Log.h"

#include <QDateTime>

#include <sqlite3.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace EventDashboard {

// Opens a store's SQLite file, checks it and sorts what goes wrong into a problem kind that
// decides the next step. CKeptStoreFile builds on this: ready() and retry() lead to open(), which
// runs openStoreFile and, for a damaged file only, moveAside and one second attempt. The outcome
// stays in m_problem, and together with m_nextTry it decides whether a later call opens the file
// again. Statements that fail after opening come back through noteFailure, which can put an open
// store into the in-use state.
StoreFileProblem failureOf(const Quarndb::CSQLite3Conn& conn)
{
    using Kind = StoreFileProblem::Kind;
    // Extended result codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT, 517,
    // becomes 5, SQLITE_BUSY.
    const int code = conn.lastErrorCode() & 0xff;
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
        return {Kind::Damaged, conn.lastError()};
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return {Kind::InUse, "the file is in use by another program"};
    // An I/O or permission error lands here and not in Damaged, so a file that may be intact is
    // not moved aside.
    return {Kind::Unavailable, conn.lastError()};
}

StoreFileProblem openStoreFile(Quarndb::CSQLite3Conn& conn, const std::string& path,
                               const std::function<StoreFileProblem(Quarndb::CSQLite3Conn&)>& prepare)
{
    using Kind = StoreFileProblem::Kind;
    struct stat st
    {
    };
    // A missing path makes stat fail and goes on to Open, which creates the file.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return {Kind::Damaged, "a folder is in the file's place"};
    StoreFileProblem problem;
    try {
        conn.SetBusyTimeout(kStoreLockWaitMs);
        conn.Open(path, true, "");
        // Reads the whole file once: a damaged one is found now, before anything relies on it.
        Quarndb::CSQLite3Recordset rows;
        // An intact database gives the single row "ok"; otherwise the first row describes the
        // damage and becomes part of the reason. A check that could not run is classed by its
        // error code, so a locked file is not taken for a damaged one.
        if (!conn.Execute("PRAGMA quick_check", rows))
            problem = failureOf(conn);
        else if (rows.eof || rows.GetString(0) != "ok")
            problem = {Kind::Damaged,
                       "the file is damaged: " + (rows.eof ? std::string() : rows.GetString(0))};
        else
            problem = prepare(conn);
        // The effective user's right: the one that writes.
        if (problem.kind == Kind::None && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
            problem = {Kind::ReadOnly, std::string("the file is read-only: ") + std::strerror(errno)};
    } catch (const Quarndb::CSQlite3Error& e) {
        // A thrown error is not classed by its code: it becomes Unavailable, which neither moves
        // the file nor sets a retry time.
        problem = {Kind::Unavailable, e.what()};
    }
    if (problem.kind == Kind::Damaged)
        conn.Close();
    return problem;
}

bool moveAside(const std::string& path, std::string& aside, std::string& error)
{
    const std::string stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    const std::string base = path + ".unreadable-" + stamp;
    for (int n = 1; n < 1000; ++n) {
        aside = n == 1 ? base : base + "-" + std::to_string(n);
        // RENAME_NOREPLACE: the check for a free name and the move are one step.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        // Only EINVAL leads to the two-step move; afterwards errno is that of std::rename, which
        // the test below then reads.
        if (errno == EINVAL) {
            // A file system without RENAME_NOREPLACE: look first, then move.
            struct stat st
            {
            };
            if (::lstat(aside.c_str(), &st) == 0)
                continue;
            if (std::rename(path.c_str(), aside.c_str()) == 0)
                return true;
        }
        // EEXIST means the name is taken, so the next number is tried; any other error would recur
        // with every name and ends the search.
        if (errno != EEXIST) {
            error = std::string("cannot be moved aside: ") + std::strerror(errno);
            aside.clear();
            return false;
        }
    }
    error = "cannot be moved aside: no free name";
    aside.clear();
    return false;
}

} // namespace EventDashboard

namespace EventDashboard {

CKeptStoreFile::CKeptStoreFile(std::string path, std::string what, Prepare prepare)
    : m_path(std::move(path)), m_what(std::move(what)), m_prepare(std::move(prepare))
{
}

void CKeptStoreFile::open()
{
    using Kind = StoreFileProblem::Kind;
    // Set before the attempt, so a failed open counts too: ready() does not open an Unavailable
    // file again on each use.
    m_tried = true;
    m_problem = openStoreFile(m_conn, m_path, m_prepare);
    if (m_problem.kind == Kind::Damaged) {
        // Nothing in it is worth waiting for: kept aside for whoever wants to look, and the store
        // goes on in a fresh file.
        std::string aside;
        std::string error;
        if (!moveAside(m_path, aside, error)) {
            VLOG_WARN("%s %s cannot be read (%s) and %s", m_what.c_str(), m_path.c_str(),
                      m_problem.reason.c_str(), error.c_str());
            // No longer Damaged but Unavailable: the file stays where it is, and neither ready()
            // nor retry() opens it again.
            m_problem = {Kind::Unavailable, m_problem.reason + "; " + error};
            return;
        }
        VLOG_WARN("%s %s could not be read (%s); kept as %s, a fresh one is started",
                  m_what.c_str(), m_path.c_str(), m_problem.reason.c_str(), aside.c_str());
        m_movedAside = aside;
        m_movedAsideReason = m_problem.reason;
        // At most one move per call: whatever this second attempt finds stands, even Damaged.
        m_problem = openStoreFile(m_conn, m_path, m_prepare);
    }
    if (m_problem.kind == Kind::InUse)
        m_nextTry = QDateTime::currentDateTimeUtc().addMSecs(kRetryAfterMs);
    if (m_problem.kind != Kind::None && m_problem.kind != Kind::ReadOnly)
        VLOG_WARN("%s %s unusable: %s", m_what.c_str(), m_path.c_str(), m_problem.reason.c_str());
}

bool CKeptStoreFile::ready()
{
    using Kind = StoreFileProblem::Kind;
    // Within the 3000 ms after a lock was met, this returns false at once and spares the GUI
    // thread another wait for the lock.
    if (!m_tried || (m_problem.kind == Kind::InUse && QDateTime::currentDateTimeUtc() >= m_nextTry))
        open();
    return m_problem.kind == Kind::None || m_problem.kind == Kind::ReadOnly;
}

bool CKeptStoreFile::retry()
{
    // Unlike ready(), this does not look at m_nextTry.
    if (!m_tried || m_problem.kind == StoreFileProblem::Kind::InUse)
        open();
    return m_problem.kind == StoreFileProblem::Kind::None;
}

void CKeptStoreFile::noteFailure(int code)
{
    // Other codes leave m_problem as it is, so one failed statement does not take the store out of
    // use.
    if ((code & 0xff) != SQLITE_BUSY && (code & 0xff) != SQLITE_LOCKED)
        return;
    m_problem = {StoreFileProblem::Kind::InUse, "the file is in use by another program"};
    m_nextTry = QDateTime::currentDateTimeUtc().addMSecs(kRetryAfterMs);
}

} // namespace EventDashboard
