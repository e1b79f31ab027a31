// The picked period of each device, in its own SQLite file beside the settings.
#include "EventDashboard/logical/PeriodChoiceStore.h"

#include "Kestova/UserDataPath.h"
#include "Vorlek/Encoding.h"
#include "Vorlek/Log.h"
#include "Vorlek/Singleton.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace EventDashboard {

namespace {

// Period is periodKey's text; FromDay and ToDay the custom range's ISO dates (NULL otherwise);
// Bucket timeSpanTypeOf's text, NULL when chosen automatically.
const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS PeriodChoice (ID TEXT PRIMARY KEY NOT NULL, "
    "Period TEXT NOT NULL, FromDay TEXT, ToDay TEXT, Bucket TEXT)";
// The columns prepareTable insists on. Keep them in step with kCreateTable: CREATE TABLE IF NOT
// EXISTS leaves a table that is already there as it is, whatever its columns.
const char* const kColumns[] = {"ID", "Period", "FromDay", "ToDay", "Bucket"};
// ID is the primary key, so saving a device again replaces its whole row, and a column left
// unbound goes back to NULL instead of keeping its old value. save binds the parameters 1 to 5 in
// this order.
const char* const kReplace =
    "INSERT OR REPLACE INTO PeriodChoice (ID, Period, FromDay, ToDay, Bucket) "
    "VALUES (?, ?, ?, ?, ?)";
// load reads these by position from 0: Period 0, FromDay 1, ToDay 2, Bucket 3. Changing the order
// here means changing the indexes there.
const char* const kSelect =
    "SELECT Period, FromDay, ToDay, Bucket FROM PeriodChoice WHERE ID = ?";
const char* const kDelete = "DELETE FROM PeriodChoice WHERE ID = ?";

// Handed to m_file by the constructor. A failing statement is classified by failureOf, a missing
// column is reported as Damaged, and a default StoreFileProblem means the table can be used.
StoreFileProblem prepareTable(Quarndb::CSQLite3Conn& conn)
{
    Quarndb::CSQLite3Recordset rows;
    if (!conn.Execute(kCreateTable) ||
        !conn.Execute("SELECT name FROM pragma_table_info('PeriodChoice')", {}, rows))
        return failureOf(conn);
    std::vector<std::string> names;
    for (; !rows.eof; rows.Next())
        names.push_back(rows.GetString(0));
    // Only the names are compared: extra columns pass, and neither type nor order is looked at.
    // The first missing column ends the check and is named in the problem.
    for (const char* column : kColumns)
        if (std::find(names.begin(), names.end(), column) == names.end())
            return {StoreFileProblem::Kind::Damaged,
                    std::string("the period table has no column ") + column};
    return StoreFileProblem();
}

// A NULL column and a text that is no ISO date both come back as an invalid QDate; nothing is
// reported here, the caller has to check the choice built from it.
QDate dayOf(const Quarndb::CSQLite3Recordset& rows, int column)
{
    return rows.IsNull(column)
               ? QDate()
               : QDate::fromString(QString::fromStdString(rows.GetString(column)), Qt::ISODate);
}

} // namespace

CPeriodChoiceStore& CPeriodChoiceStore::Instance()
{
    // Built on the first call, which C++ makes safe when several threads arrive together. The file
    // name is appended without a separator, so componentPath() has to end with one.
    static CPeriodChoiceStore store(
        Vorlek::LocalToUTF8(Vorlek::CSingleton<Kestova::CUserDataPath>::Instance().componentPath() +
                            "EventDashboardPeriods"));
    return store;
}

CPeriodChoiceStore::CPeriodChoiceStore(std::string strPathUtf8)
    : m_file(std::move(strPathUtf8), "period choices", prepareTable)
{
}

bool CPeriodChoiceStore::retry()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_file.retry();
}

StoreFileProblem CPeriodChoiceStore::problem()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_file.problem();
}

std::string CPeriodChoiceStore::movedAsidePath()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_file.movedAsidePath();
}

std::optional<StoredPeriod> CPeriodChoiceStore::load(const std::string& strDeviceID)
{
    // Every use of m_file here runs under m_mutex. The mutex is not recursive, so a method holding
    // it must not call another one that locks; path() takes no lock and may be used in the log
    // lines.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_file.ready())
        return std::nullopt;
    try {
        Quarndb::CSQLite3Recordset rows;
        // A failure can arrive as a false result or as an exception. Both ways log it, pass the
        // code to m_file.noteFailure and end in nullopt.
        if (!m_file.conn().Execute(kSelect, {strDeviceID}, rows)) {
            VLOG_WARN("period choices %s unreadable: %s", path().c_str(),
                      m_file.conn().lastError().c_str());
            m_file.noteFailure(m_file.conn().lastErrorCode());
            return std::nullopt;
        }
        if (rows.eof)
            return std::nullopt;
        const std::optional<PeriodName> name = parsePeriodKey(rows.GetString(0));
        StoredPeriod stored;
        if (name)
            stored.choice = *name == PeriodName::Custom
                                ? PeriodChoice::custom(dayOf(rows, 1), dayOf(rows, 2))
                                : PeriodChoice::named(*name);
        // NULL leaves the bucket empty, which means chosen automatically. A text parseTimeBucket
        // does not know leaves it empty too, so the check below asks IsNull again to tell the two
        // apart.
        if (!rows.IsNull(3))
            stored.bucket = parseTimeBucket(rows.GetString(3));
        // The row counts as a whole: a good period with an unknown bucket is refused as well. The
        // row stays in the table, and noteFailure is not called because the file itself was
        // readable.
        if (!name || !stored.choice.isValid() || (!rows.IsNull(3) && !stored.bucket)) {
            VLOG_WARN("period choices %s: the row of %s does not read (period %s, bucket %s)",
                      path().c_str(), strDeviceID.c_str(), rows.GetString(0).c_str(),
                      rows.GetString(3).c_str());
            return std::nullopt;
        }
        return stored;
    } catch (const Quarndb::CSQlite3Error& e) {
        VLOG_WARN("period choices %s unreadable: %s", path().c_str(), e.what());
        m_file.noteFailure(e.code);
    }
    return std::nullopt;
}

bool CPeriodChoiceStore::save(const std::string& strDeviceID, const StoredPeriod& period)
{
    // Checked before the lock and the file are touched, so a refused choice leaves the device's
    // earlier row standing.
    if (strDeviceID.empty() || !period.choice.isValid())
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_file.ready())
        return false;
    try {
        const bool custom = period.choice.name == PeriodName::Custom;
        Quarndb::CSQLite3Statement statement(m_file.conn(), kReplace);
        statement.bind(1, strDeviceID);
        statement.bind(2, std::string(periodKey(period.choice.name)));
        // Parameters never bound are NULL in SQLite. A named period thus stores NULL for both
        // days, and a period without a bucket stores NULL in Bucket, which load reads as
        // automatic.
        if (custom) {
            statement.bind(3, period.choice.from.toString(Qt::ISODate).toStdString());
            statement.bind(4, period.choice.to.toString(Qt::ISODate).toStdString());
        }
        if (period.bucket)
            statement.bind(5, std::string(timeSpanTypeOf(*period.bucket)));
        statement.step();
        return true;
    } catch (const Quarndb::CSQlite3Error& e) {
        VLOG_WARN("period choices %s not written: %s", path().c_str(), e.what());
        m_file.noteFailure(e.code);
    }
    return false;
}

bool CPeriodChoiceStore::remove(const std::string& strDeviceID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_file.ready())
        return false;
    try {
        // A DELETE that matches no row still succeeds in SQLite, so a device without a kept choice
        // also gives true.
        if (m_file.conn().Execute(kDelete, {strDeviceID}))
            return true;
        VLOG_WARN("period choices %s: the choice of %s not removed: %s", path().c_str(),
                  strDeviceID.c_str(), m_file.conn().lastError().c_str());
        m_file.noteFailure(m_file.conn().lastErrorCode());
    } catch (const Quarndb::CSQlite3Error& e) {
        VLOG_WARN("period choices %s: the choice of %s not removed: %s", path().c_str(),
                  strDeviceID.c_str(), e.what());
        m_file.noteFailure(e.code);
    }
    return false;
}

} // namespace EventDashboard
