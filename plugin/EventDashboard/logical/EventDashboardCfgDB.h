// The dashboard's settings store: one row per device in the EventDashboardCfg table of its own
// SQLite file.
#pragma once

#include "EventDashboard/logical/SetupParameters.h"
#include "EventDashboard/logical/StoreFile.h"

#include "Quarndb/SQLite3Conn.h"
#include "Vorlek/Noncopyable.h"

#include <map>
#include <memory>
#include <string>

namespace EventDashboard {

using SettingsFileProblem = StoreFileProblem;

// Every operation reports failure as false (unopened file, locked file, missing or damaged table):
// the callers go on with their defaults. Statements are serialised by one mutex.
//
// A file that cannot be read is never written over. The first write to a damaged file moves it
// aside to "<file>.unreadable-<yyyyMMdd-HHmmss>" and starts a fresh file; a read-only or
// unavailable file refuses the write with its reason. Each problem is logged with the path and the
// reason.
//
// A file whose lock another program holds is not waited for (the store runs on the GUI thread):
// the store reads nothing from it (the callers go on with their defaults) until retry() or a
// write finds it free.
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
    // Every device's row in one statement, by device id (of several rows of one id the last, as
    // GetConfigByDeviceGUID reads them). False, with `byId` untouched, when the table cannot be
    // read; a row that cannot be taken apart is left out.
    bool GetAllConfigs(std::map<std::string, SetupParameters>& byId);
    bool SaveConfigToDB(const SetupParameters& struParam);
    bool ModifyByDeviceGUID(const SetupParameters& struParam);
    // Removes the device's row (the device itself was removed); true also when it had none.
    bool DeleteByDeviceGUID(const std::string& strGuid);

    const std::string& path() const;
    // The problem found when the file was opened; Kind::None once a fresh file replaced a damaged
    // one.
    SettingsFileProblem problem() const;
    // Opens the file again when another program held it; true when it is free now (the problem
    // is then whatever the file has). Cheap when the file is not in use.
    bool retry();
    // Where a damaged file was moved to (empty when none was).
    std::string movedAsidePath() const;
    // Why the last write was refused or failed ("" after a successful one).
    std::string lastWriteError() const;

    bool ExecuteSQL(const std::string& strSql);
    bool QuerySQL(const std::string& strSql, Quarndb::CSQLite3Recordset& rows);
    // Same, with the statement's placeholders bound to `params` in order.
    bool ExecuteSQL(const std::string& strSql, const Quarndb::CSQLite3Params& params);
    bool QuerySQL(const std::string& strSql, const Quarndb::CSQLite3Params& params,
                  Quarndb::CSQLite3Recordset& rows);

private:
    CEventDashboardCfgDB();
    void open(const std::string& strDbPathUtf8);
    bool prepareForWriting();
    bool write(const std::string& strSql, const Quarndb::CSQLite3Params& params);
    bool inUse() const; // with the mutex held
    static bool readRows(Quarndb::CSQLite3Recordset& rows, SetupParameters& struParam);
    // The current row into `struParam`; false when one of its columns cannot be read.
    static bool readRow(Quarndb::CSQLite3Recordset& rows, SetupParameters& struParam);

    // The connection, its lock and what the file was found in (EventDashboardCfgDB.cpp).
    struct Private;
    const std::unique_ptr<Private> d;
};

} // namespace EventDashboard
