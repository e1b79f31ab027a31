// What the dashboard's SQLite files (settings, result cache) share: how a file is opened and
// checked without keeping the GUI thread waiting, and how a damaged one is kept aside.
#pragma once

#include "Quarndb/SQLite3Conn.h"

#include <QDateTime>

#include <functional>
#include <string>

namespace EventDashboard {

// Why a store's file cannot be used as it is, found when the store opens it.
struct StoreFileProblem
{
    enum class Kind
    {
        None,
        Damaged,     // not a database, cut off, a folder in its place, a table of another shape
        ReadOnly,    // readable, but nothing can be written to it
        Unavailable, // cannot be opened now (missing folder, permissions, I/O error)
        InUse,       // another program holds its lock; tried again later
    };
    Kind kind = Kind::None;
    std::string reason; // in words, for the log and the user
};

// The stores run on the GUI thread: a lock held by another program is waited for this long only
// (enough for another client's commit), then the store gives up and tries again later.
constexpr int kStoreLockWaitMs = 50;

// Opens `conn` on `path` (created when missing) and checks the file: a folder in its place, not a
// database, damaged pages, held by another program. `prepare` then creates the store's table and
// checks its shape, returning the problem it finds (Kind::None when the file can be used). A
// damaged file is closed again: nothing may touch it until it is moved aside.
StoreFileProblem openStoreFile(Quarndb::CSQLite3Conn& conn, const std::string& path,
                               const std::function<StoreFileProblem(Quarndb::CSQLite3Conn&)>& prepare);

// The problem of a statement that failed on `conn`: damaged, in use or unavailable by its code.
StoreFileProblem failureOf(const Quarndb::CSQLite3Conn& conn);

// Moves a damaged file (or the folder in its place) aside to "<path>.unreadable-<yyyyMMdd-HHmmss>",
// with "-2", "-3", … when that name is taken: a copy kept earlier, also in the same second, is
// never replaced. False with the reason in `error` when it cannot be moved.
bool moveAside(const std::string& path, std::string& aside, std::string& error);

} // namespace EventDashboard

namespace EventDashboard {

// The file of a store that is a convenience (a cache, a remembered choice): opened on first use;
// a damaged one moved aside and a fresh one started at once; one that another program holds not
// waited for, but opened again on the first use after kRetryAfterMs or on retry(). Not locked:
// its store calls it with its own mutex held.
class CKeptStoreFile
{
public:
    using Prepare = std::function<StoreFileProblem(Quarndb::CSQLite3Conn&)>;
    // `what` names the store in the log ("period choices").
    CKeptStoreFile(std::string path, std::string what, Prepare prepare);

    // Opens the file when it was not yet, or was held and may be free by now. True when it can be
    // read (a read-only file too); writing one that is read-only fails and is logged.
    bool ready();
    // Opens it again now when it was held (or never opened); true when it can be used.
    bool retry();
    // After a statement failed with this code: a lock another program took since the file was
    // opened makes the store wait kRetryAfterMs before it tries again.
    void noteFailure(int sqliteCode);

    Quarndb::CSQLite3Conn& conn() { return m_conn; }
    const std::string& path() const { return m_path; }
    const StoreFileProblem& problem() const { return m_problem; }
    // Where a damaged file was kept and why it could not be read (empty when none was moved).
    const std::string& movedAsidePath() const { return m_movedAside; }
    const std::string& movedAsideReason() const { return m_movedAsideReason; }

    static constexpr int kRetryAfterMs = 3000;

private:
    void open();

    std::string m_path;
    std::string m_what;
    Prepare m_prepare;
    Quarndb::CSQLite3Conn m_conn;
    bool m_tried = false;
    StoreFileProblem m_problem;
    std::string m_movedAside;
    std::string m_movedAsideReason;
    QDateTime m_nextTry; // while the file is in use
};

} // namespace EventDashboard
