// The dashboard's settings store: one row per device in the EventDashboardCfg table of its own
// SQLite file.
#pragma once

#include "EventDashboard/logical/SetupParameters.h"

#include "Quarndb/SQLite3Conn.h"
#include "Vorlek/Noncopyable.h"
#include "xcs/XCS_Mutex.h"

#include <string>

namespace EventDashboard {

// Every operation reports failure only as false (unopened file, locked file, missing or damaged
// table): the callers go on with their defaults. Statements are serialised by m_mutex.
class CEventDashboardCfgDB : public Vorlek::CNoncopyable
{
public:
    // The process-wide store on <component folder>EventDashboard, created on first use.
    static CEventDashboardCfgDB& Instance();
    // A store on the given UTF-8 file path (tests; Instance() uses the component folder).
    explicit CEventDashboardCfgDB(const std::string& strDbPathUtf8);
    ~CEventDashboardCfgDB();

    bool IsConfigTableEmpty();
    bool LoadConfigFromDB(SetupParameters& struParam);
    bool GetConfigByDeviceGUID(SetupParameters& struParam);
    bool SaveConfigToDB(const SetupParameters& struParam);
    bool ModifyByDeviceGUID(const SetupParameters& struParam);

    bool ExecuteSQL(const std::string& strSql);
    bool QuerySQL(const std::string& strSql, Quarndb::CSQLite3Recordset& rows);
    // Same, with the statement's placeholders bound to `params` in order.
    bool ExecuteSQL(const std::string& strSql, const Quarndb::CSQLite3Params& params);
    bool QuerySQL(const std::string& strSql, const Quarndb::CSQLite3Params& params,
                  Quarndb::CSQLite3Recordset& rows);

private:
    CEventDashboardCfgDB();
    void open(const std::string& strDbPathUtf8);
    static bool readRows(Quarndb::CSQLite3Recordset& rows, SetupParameters& struParam);

    Quarndb::CSQLite3Conn m_conn;
    XCS_Mutex m_mutex;
};

} // namespace EventDashboard
