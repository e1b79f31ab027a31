// What the dashboard's SQLite files (settings, result cache) share: how a file is opened and
// checked without keeping the GUI thread waiting, and how a damaged one is kept aside.
#pragma once

#include "Quarndb/SQLite3Conn.h"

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
