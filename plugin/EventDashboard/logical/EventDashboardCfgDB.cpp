// The dashboard's settings store over Quarndb: every value is bound to its statement, never
// formatted into it.
#include "EventDashboard/logical/EventDashboardCfgDB.h"

#include "EventDashboard/logical/XCSGuard.h"

#include "Kestova/UserDataPath.h"
#include "Vorlek/Encoding.h"
#include "Vorlek/Log.h"
#include "Vorlek/Singleton.h"

#include <QDateTime>

#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace EventDashboard {

namespace {

// IF NOT EXISTS leaves a table that is already there as it is, whatever its columns, so open()
// checks the column count afterwards. The column order matters: readRow() takes the columns of
// SELECT * by position, 0 for ID up to 4 for EventTypes.
const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS EventDashboardCfg (ID TEXT PRIMARY KEY NOT NULL, EventType INTEGER, "
    "Is7days INTEGER, IsHalfHour INTEGER, EventTypes TEXT)";
const char* const kSelectAll = "SELECT * FROM EventDashboardCfg";
const char* const kSelectById = "SELECT * FROM EventDashboardCfg WHERE ID = ?;";
const char* const kInsert = "INSERT INTO EventDashboardCfg (ID, EventType, Is7days, IsHalfHour, "
                            "EventTypes) VALUES (?,?,?,?, ?);";
// ID is the last placeholder here but the first in kInsert, so the two statements need their
// values bound in different orders.
const char* const kUpdate = "UPDATE EventDashboardCfg SET EventType = ?, Is7days = ?, "
                            "IsHalfHour = ?, EventTypes = ? WHERE ID = ?;";
const char* const kDelete = "DELETE FROM EventDashboardCfg WHERE ID = ?;";
// A lower bound: a table with further columns after these five still passes the checks, one with
// four does not.
const int kColumnCount = 5; // ID, EventType, Is7days, IsHalfHour, EventTypes

boost::mutex g_creationMutex;
std::atomic<CEventDashboardCfgDB*> g_pInstance{nullptr};
// Owns the process-wide store; destroyed when the library is unloaded.
std::unique_ptr<CEventDashboardCfgDB> g_instanceHolder;

} // namespace

// Double-checked creation: once the store exists, callers get it from the atomic pointer without
// taking the mutex. The release store pairs with the acquire load, so a thread that sees the
// pointer also sees the finished object.
CEventDashboardCfgDB& CEventDashboardCfgDB::Instance()
{
    CEventDashboardCfgDB* p = g_pInstance.load(std::memory_order_acquire);
    if (!p) {
        boost::unique_lock<boost::mutex> lock(g_creationMutex);
        // A second look under the mutex: another thread may have created the store while this one
        // waited. Relaxed is enough, as the mutex already orders the two.
        p = g_pInstance.load(std::memory_order_relaxed);
        if (!p) {
            g_instanceHolder.reset(new CEventDashboardCfgDB());
            p = g_instanceHolder.get();
            // Published last, after construction. If the constructor throws, the pointer stays
            // null and the next call tries again.
            g_pInstance.store(p, std::memory_order_release);
        }
    }
    return *p;
}

struct CEventDashboardCfgDB::Private
{
    Quarndb::CSQLite3Conn m_conn;
    XCS_Mutex m_mutex;
    std::string m_strPath;
    // Decides what reads and writes may do: InUse stops queries, None lets writes through, Damaged
    // makes a write start a fresh file, and other kinds refuse it.
    SettingsFileProblem m_problem;
    std::string m_strMovedAside;
    // Cleared only by a successful write(), so an earlier reason stays readable through later
    // queries.
    std::string m_strWriteError;
};

CEventDashboardCfgDB::CEventDashboardCfgDB() : d(std::make_unique<Private>())
{
    XCS_Guard guard(&d->m_mutex);
    const std::string path =
        Vorlek::CSingleton<Kestova::CUserDataPath>::Instance().componentPath() + "EventDashboard";
    // SQLite takes file names in UTF-8, while the component path comes in the local encoding.
    open(Vorlek::LocalToUTF8(path));
}

CEventDashboardCfgDB::CEventDashboardCfgDB(const std::string& strDbPathUtf8)
    : d(std::make_unique<Private>())
{
    XCS_Guard guard(&d->m_mutex);
    open(strDbPathUtf8);
}

CEventDashboardCfgDB::~CEventDashboardCfgDB() = default;

const std::string& CEventDashboardCfgDB::path() const
{
    return d->m_strPath;
}

// Called with the mutex held; it takes no lock itself. The outcome replaces the earlier problem,
// so a reopened file is judged afresh.
void CEventDashboardCfgDB::open(const std::string& strDbPathUtf8)
{
    using Kind = SettingsFileProblem::Kind;
    // retry() and prepareForWriting() pass d->m_strPath itself; assigning the string to itself
    // leaves it unchanged.
    d->m_strPath = strDbPathUtf8;
    d->m_problem = openStoreFile(d->m_conn, d->m_strPath, [](Quarndb::CSQLite3Conn& conn) {
        // A fresh installation has no table yet.
        Quarndb::CSQLite3Recordset rows;
        // The SELECT is needed as well: with the table already there, the CREATE alone would not
        // show that its rows can be read.
        if (!conn.Execute(kCreateTable) || !conn.Execute(kSelectAll, rows))
            return failureOf(conn);
        if (rows.ColumnCount() < kColumnCount)
            return SettingsFileProblem{Kind::Damaged,
                                       "the settings table has " +
                                           std::to_string(rows.ColumnCount()) + " columns instead of " +
                                           std::to_string(kColumnCount)};
        return SettingsFileProblem();
    });
    if (d->m_problem.kind != Kind::None)
        VLOG_WARN("settings file %s cannot be used: %s", d->m_strPath.c_str(),
                  d->m_problem.reason.c_str());
}

// True means only that no other program holds the file. It may still be damaged or unavailable,
// which problem() tells.
bool CEventDashboardCfgDB::retry()
{
    XCS_Guard guard(&d->m_mutex);
    if (d->m_problem.kind == SettingsFileProblem::Kind::InUse)
        open(d->m_strPath);
    return d->m_problem.kind != SettingsFileProblem::Kind::InUse;
}

bool CEventDashboardCfgDB::inUse() const
{
    return d->m_problem.kind == SettingsFileProblem::Kind::InUse;
}

// Returns a copy made under the mutex, so the caller's value does not change when a write or
// retry() replaces the problem.
SettingsFileProblem CEventDashboardCfgDB::problem() const
{
    XCS_Guard guard(&d->m_mutex);
    return d->m_problem;
}

std::string CEventDashboardCfgDB::movedAsidePath() const
{
    XCS_Guard guard(&d->m_mutex);
    return d->m_strMovedAside;
}

std::string CEventDashboardCfgDB::lastWriteError() const
{
    XCS_Guard guard(&d->m_mutex);
    return d->m_strWriteError;
}

// Called with the mutex held. A damaged file is kept under a new name and a fresh one takes its
// place; any other problem refuses the write.
bool CEventDashboardCfgDB::prepareForWriting()
{
    using Kind = SettingsFileProblem::Kind;
    if (d->m_problem.kind == Kind::None)
        return true;
    if (d->m_problem.kind == Kind::InUse)
        open(d->m_strPath); // free by now?
    // Reopening can turn InUse into any kind: None lets the write go on, Damaged leads to the move
    // below, and InUse again is refused.
    if (d->m_problem.kind == Kind::None)
        return true;
    if (d->m_problem.kind != Kind::Damaged) {
        d->m_strWriteError = d->m_strPath + ": " + d->m_problem.reason;
        VLOG_WARN("settings not saved to %s: %s", d->m_strPath.c_str(), d->m_problem.reason.c_str());
        return false;
    }
    // Closed before the rename, since an open connection would stay attached to the moved file.
    d->m_conn.Close();
    std::string aside;
    std::string error;
    // When the move fails the problem stays Damaged, so the next write tries the move again.
    if (!moveAside(d->m_strPath, aside, error)) {
        d->m_strWriteError = d->m_strPath + ": " + error;
        VLOG_WARN("settings not saved: %s", d->m_strWriteError.c_str());
        return false;
    }
    VLOG_WARN(
        "settings file %s could not be read (%s); kept as %s, the settings go to a fresh file",
        d->m_strPath.c_str(), d->m_problem.reason.c_str(), aside.c_str());
    // Noted before the fresh file is opened, so the old file's new place is known even if that
    // fails.
    d->m_strMovedAside = aside;
    try {
        d->m_conn.Open(d->m_strPath, true, "");
        if (!d->m_conn.Execute(kCreateTable)) {
            d->m_strWriteError = d->m_strPath + ": " + d->m_conn.lastError();
            return false;
        }
    } catch (const Quarndb::CSQlite3Error& e) {
        d->m_strWriteError = d->m_strPath + ": " + e.what();
        // No longer Damaged: the old file has been moved already, and later writes are refused
        // with this reason instead of moving something aside again.
        d->m_problem = {Kind::Unavailable, e.what()};
        return false;
    }
    // Cleared only now that the table exists, as None lets later writes skip all of this.
    d->m_problem = SettingsFileProblem();
    return true;
}

// The common path of save, modify and delete. One lock covers both the preparation and the
// statement, so no other thread can use the connection between them.
bool CEventDashboardCfgDB::write(const std::string& strSql, const Quarndb::CSQLite3Params& params)
{
    XCS_Guard guard(&d->m_mutex);
    if (!prepareForWriting())
        return false;
    try {
        // A statement can fail by returning false or by throwing; both ways leave a reason in
        // m_strWriteError and return false. Neither changes m_problem.
        if (d->m_conn.Execute(strSql, params)) {
            d->m_strWriteError.clear();
            return true;
        }
        d->m_strWriteError = d->m_strPath + ": " + failureOf(d->m_conn).reason;
    } catch (const Quarndb::CSQlite3Error& e) {
        d->m_strWriteError = d->m_strPath + ": " + e.what();
    }
    return false;
}

// Runs on the connection as it stands: unlike write(), it neither prepares the file nor updates
// lastWriteError().
bool CEventDashboardCfgDB::ExecuteSQL(const std::string& strSql)
{
    XCS_Guard guard(&d->m_mutex);
    try {
        return d->m_conn.Execute(strSql);
    } catch (const Quarndb::CSQlite3Error&) {
        return false;
    }
}

bool CEventDashboardCfgDB::QuerySQL(const std::string& strSql, Quarndb::CSQLite3Recordset& rows)
{
    XCS_Guard guard(&d->m_mutex);
    // Checked before the connection is touched, so a held file costs the GUI thread no wait. With
    // other problems the query is tried and its failure reported.
    if (inUse())
        return false;
    try {
        return d->m_conn.Execute(strSql, rows);
    } catch (const Quarndb::CSQlite3Error&) {
        return false;
    }
}

bool CEventDashboardCfgDB::ExecuteSQL(const std::string& strSql,
                                      const Quarndb::CSQLite3Params& params)
{
    XCS_Guard guard(&d->m_mutex);
    try {
        return d->m_conn.Execute(strSql, params);
    } catch (const Quarndb::CSQlite3Error&) {
        return false;
    }
}

bool CEventDashboardCfgDB::QuerySQL(const std::string& strSql,
                                    const Quarndb::CSQLite3Params& params,
                                    Quarndb::CSQLite3Recordset& rows)
{
    XCS_Guard guard(&d->m_mutex);
    if (inUse())
        return false;
    try {
        return d->m_conn.Execute(strSql, params, rows);
    } catch (const Quarndb::CSQlite3Error&) {
        return false;
    }
}

// False has two meanings: the table has rows, or it could not be read. Only true is a definite
// answer.
bool CEventDashboardCfgDB::IsConfigTableEmpty()
{
    Quarndb::CSQLite3Recordset rows;
    if (!QuerySQL(kSelectAll, rows))
        return false;
    if (rows.eof)
        return true;
    while (!rows.eof)
        rows.Next();
    return false;
}

// Every row goes into the same record, so the last one wins: rows A, B and C leave C. With no rows
// the record stays as it was and the result is still true.
bool CEventDashboardCfgDB::readRows(Quarndb::CSQLite3Recordset& rows, SetupParameters& struParam)
{
    // Rows are taken apart by position; a table of another shape is not ours to guess at.
    if (rows.ColumnCount() < kColumnCount)
        return false;
    SetupParameters struRead = struParam; // the record changes only when every row could be read
    try {
        while (!rows.eof) {
            // One unreadable row fails the whole read, unlike in GetAllConfigs(), which skips it.
            if (!readRow(rows, struRead))
                return false;
            rows.Next();
        }
    } catch (const Quarndb::CSQlite3Error&) {
        return false;
    }
    struParam = struRead;
    return true;
}

// A failure midway leaves the earlier fields already overwritten, so callers pass a scratch record
// and drop it on false.
bool CEventDashboardCfgDB::readRow(Quarndb::CSQLite3Recordset& rows, SetupParameters& struParam)
{
    try {
        struParam.ID = rows.GetString(0);
        struParam.EventType = rows.GetInt(1);
        // Any non-zero value is true, also one that does not fit 32 bits.
        struParam.Is7days = rows.GetInt64(2) != 0;
        struParam.IsHalfHour = rows.GetInt64(3) != 0;
        struParam.EventTypes = rows.GetString(4);
    } catch (const Quarndb::CSQlite3Error&) {
        return false;
    }
    return true;
}

bool CEventDashboardCfgDB::LoadConfigFromDB(SetupParameters& struParam)
{
    Quarndb::CSQLite3Recordset rows;
    if (!QuerySQL(kSelectAll, rows))
        return false;
    return readRows(rows, struParam);
}

// struParam.ID is the key going in. True does not mean a row was found: for an unknown device the
// other fields keep the caller's values.
bool CEventDashboardCfgDB::GetConfigByDeviceGUID(SetupParameters& struParam)
{
    Quarndb::CSQLite3Recordset rows;
    if (!QuerySQL(kSelectById, {struParam.ID}, rows))
        return false;
    return readRows(rows, struParam);
}

bool CEventDashboardCfgDB::GetAllConfigs(std::map<std::string, SetupParameters>& byId)
{
    Quarndb::CSQLite3Recordset rows;
    if (!QuerySQL(kSelectAll, rows) || rows.ColumnCount() < kColumnCount)
        return false;
    std::map<std::string, SetupParameters> read;
    try {
        while (!rows.eof) {
            SetupParameters row;
            if (readRow(rows, row))
                read[row.ID] = row;
            // Outside readRow(), so a failure to step to the next row ends the whole read with
            // false, while a bad row is merely passed over.
            rows.Next();
        }
    } catch (const Quarndb::CSQlite3Error&) {
        return false;
    }
    byId = std::move(read);
    return true;
}

// A plain INSERT: ID is the primary key, so a device that already has a row makes this fail and
// keeps the old row. Use ModifyByDeviceGUID() for those.
bool CEventDashboardCfgDB::SaveConfigToDB(const SetupParameters& struParam)
{
    return write(kInsert, {struParam.ID, struParam.EventType, struParam.Is7days ? 1 : 0,
                           struParam.IsHalfHour ? 1 : 0, struParam.EventTypes});
}

// SQLite counts an UPDATE that matches no row as a success, so true does not prove that the device
// had one.
bool CEventDashboardCfgDB::ModifyByDeviceGUID(const SetupParameters& struParam)
{
    return write(kUpdate, {struParam.EventType, struParam.Is7days ? 1 : 0,
                           struParam.IsHalfHour ? 1 : 0, struParam.EventTypes, struParam.ID});
}

bool CEventDashboardCfgDB::DeleteByDeviceGUID(const std::string& strGuid)
{
    // Goes through write() like the others, so deleting from a damaged file first moves it aside
    // and then finds no row in the fresh table.
    return write(kDelete, {strGuid});
}

} // namespace EventDashboard
