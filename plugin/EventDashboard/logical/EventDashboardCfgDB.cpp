// The dashboard's settings store over Quarndb: every value is bound to its statement, never
// formatted into it.
#include "EventDashboard/logical/EventDashboardCfgDB.h"

#include "EventDashboard/logical/XCSGuard.h"

#include "Kestova/UserDataPath.h"
#include "Vorlek/Encoding.h"
#include "Vorlek/Singleton.h"

#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

#include <atomic>
#include <memory>

namespace EventDashboard {

namespace {

const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS EventDashboardCfg (ID TEXT PRIMARY KEY NOT NULL, EventType INTEGER, "
    "Is7days INTEGER, IsHalfHour INTEGER, EventTypes TEXT)";
const char* const kSelectAll = "SELECT * FROM EventDashboardCfg";
const char* const kSelectById = "SELECT * FROM EventDashboardCfg WHERE ID = ?;";
const char* const kInsert = "INSERT INTO EventDashboardCfg (ID, EventType, Is7days, IsHalfHour, "
                            "EventTypes) VALUES (?,?,?,?, ?);";
const char* const kUpdate = "UPDATE EventDashboardCfg SET EventType = ?, Is7days = ?, "
                            "IsHalfHour = ?, EventTypes = ? WHERE ID = ?;";
const int kColumnCount = 5; // ID, EventType, Is7days, IsHalfHour, EventTypes

boost::mutex g_creationMutex;
std::atomic<CEventDashboardCfgDB*> g_pInstance{nullptr};
// Owns the process-wide store; destroyed when the library is unloaded.
std::unique_ptr<CEventDashboardCfgDB> g_instanceHolder;

} // namespace

CEventDashboardCfgDB& CEventDashboardCfgDB::Instance()
{
    CEventDashboardCfgDB* p = g_pInstance.load(std::memory_order_acquire);
    if (!p) {
        boost::unique_lock<boost::mutex> lock(g_creationMutex);
        p = g_pInstance.load(std::memory_order_relaxed);
        if (!p) {
            g_instanceHolder.reset(new CEventDashboardCfgDB());
            p = g_instanceHolder.get();
            g_pInstance.store(p, std::memory_order_release);
        }
    }
    return *p;
}

CEventDashboardCfgDB::CEventDashboardCfgDB()
{
    XCS_Guard guard(&m_mutex);
    try {
        const std::string path =
            Vorlek::CSingleton<Kestova::CUserDataPath>::Instance().componentPath() +
            "EventDashboard";
        open(Vorlek::LocalToUTF8(path));
    } catch (const Quarndb::CSQlite3Error&) {
        // The store exists with a closed connection; every operation then reports false.
    }
}

CEventDashboardCfgDB::CEventDashboardCfgDB(const std::string& strDbPathUtf8)
{
    XCS_Guard guard(&m_mutex);
    try {
        open(strDbPathUtf8);
    } catch (const Quarndb::CSQlite3Error&) {
    }
}

CEventDashboardCfgDB::~CEventDashboardCfgDB() = default;

void CEventDashboardCfgDB::open(const std::string& strDbPathUtf8)
{
    m_conn.Open(strDbPathUtf8, true, "");
    // A fresh installation has no table yet. A failure here (a file that is not a database, a lock
    // held past the busy time-out) leaves the later statements to fail on their own.
    m_conn.Execute(kCreateTable);
}

bool CEventDashboardCfgDB::ExecuteSQL(const std::string& strSql)
{
    XCS_Guard guard(&m_mutex);
    try {
        return m_conn.Execute(strSql);
    } catch (const Quarndb::CSQlite3Error&) {
        return false;
    }
}

bool CEventDashboardCfgDB::QuerySQL(const std::string& strSql, Quarndb::CSQLite3Recordset& rows)
{
    XCS_Guard guard(&m_mutex);
    try {
        return m_conn.Execute(strSql, rows);
    } catch (const Quarndb::CSQlite3Error&) {
        return false;
    }
}

bool CEventDashboardCfgDB::ExecuteSQL(const std::string& strSql,
                                      const Quarndb::CSQLite3Params& params)
{
    XCS_Guard guard(&m_mutex);
    try {
        return m_conn.Execute(strSql, params);
    } catch (const Quarndb::CSQlite3Error&) {
        return false;
    }
}

bool CEventDashboardCfgDB::QuerySQL(const std::string& strSql,
                                    const Quarndb::CSQLite3Params& params,
                                    Quarndb::CSQLite3Recordset& rows)
{
    XCS_Guard guard(&m_mutex);
    try {
        return m_conn.Execute(strSql, params, rows);
    } catch (const Quarndb::CSQlite3Error&) {
        return false;
    }
}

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

bool CEventDashboardCfgDB::readRows(Quarndb::CSQLite3Recordset& rows, SetupParameters& struParam)
{
    // Rows are taken apart by position; a table of another shape is not ours to guess at.
    if (rows.ColumnCount() < kColumnCount)
        return false;
    SetupParameters struRead = struParam; // the record changes only when every row could be read
    try {
        while (!rows.eof) {
            struRead.ID = rows.GetString(0);
            struRead.EventType = rows.GetInt(1);
            // Any non-zero value is true, also one that does not fit 32 bits.
            struRead.Is7days = rows.GetInt64(2) != 0;
            struRead.IsHalfHour = rows.GetInt64(3) != 0;
            struRead.EventTypes = rows.GetString(4);
            rows.Next();
        }
    } catch (const Quarndb::CSQlite3Error&) {
        return false;
    }
    struParam = struRead;
    return true;
}

bool CEventDashboardCfgDB::LoadConfigFromDB(SetupParameters& struParam)
{
    Quarndb::CSQLite3Recordset rows;
    if (!QuerySQL(kSelectAll, rows))
        return false;
    return readRows(rows, struParam);
}

bool CEventDashboardCfgDB::GetConfigByDeviceGUID(SetupParameters& struParam)
{
    Quarndb::CSQLite3Recordset rows;
    if (!QuerySQL(kSelectById, {struParam.ID}, rows))
        return false;
    return readRows(rows, struParam);
}

bool CEventDashboardCfgDB::SaveConfigToDB(const SetupParameters& struParam)
{
    return ExecuteSQL(kInsert, {struParam.ID, struParam.EventType, struParam.Is7days ? 1 : 0,
                                struParam.IsHalfHour ? 1 : 0, struParam.EventTypes});
}

bool CEventDashboardCfgDB::ModifyByDeviceGUID(const SetupParameters& struParam)
{
    return ExecuteSQL(kUpdate, {struParam.EventType, struParam.Is7days ? 1 : 0,
                                struParam.IsHalfHour ? 1 : 0, struParam.EventTypes, struParam.ID});
}

} // namespace EventDashboard
