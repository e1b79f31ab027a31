// SQLite wrapper over sqlite3: connection, record sets copied out of sqlite, prepared statements.
#include "Quarndb/SQLite3Conn.h"

#include <algorithm>
#include <cstdint>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quarndb {

namespace {

// Runs SQL through sqlite3 in two ways. A connection's Execute() overloads all end in runAll(),
// which prepares, binds and steps each statement and copies rows into a record set that no longer
// depends on sqlite. A statement object keeps one prepared statement and reads columns straight
// from its current row. Both share the connection's recursive mutex and the helpers below for
// binding and reading text. Failures in runAll() are stored for lastError(), whereas statement
// objects throw and leave that stored error as it was.
struct StmtDeleter
{
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// Tells whether the text after a prepared statement holds nothing more to run. "; \n" passes,
// while a trailing comment counts as further text, since only semicolons and white space are
// skipped.
bool onlySeparatorsLeft(const char* p, const char* end)
{
    for (; p < end; ++p)
        if (*p != ';' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            return false;
    return true;
}

// Returns sqlite's result code instead of throwing, because runAll() stores a failure and
// CSQLite3Statement::bind() raises it. `index` counts from 1.
int bindValue(sqlite3_stmt* st, int index, const CSQLite3Param& value)
{
    switch (value.kind()) {
    case CSQLite3Param::Kind::Null:
        return sqlite3_bind_null(st, index);
    case CSQLite3Param::Kind::Int64:
        return sqlite3_bind_int64(st, index, value.intValue());
    case CSQLite3Param::Kind::Double:
        return sqlite3_bind_double(st, index, value.doubleValue());
    case CSQLite3Param::Kind::Text:
        // SQLITE_TRANSIENT makes sqlite take its own copy, so the parameter may go away before the
        // statement is stepped. The explicit length keeps embedded zero bytes.
        return sqlite3_bind_text64(st, index, value.textValue().data(), value.textValue().size(),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    // Reached only with a kind outside the enumeration.
    return SQLITE_MISUSE;
}

std::string columnTextOf(sqlite3_stmt* st, int column)
{
    // The text must be fetched before the byte count: this call may convert the value to UTF-8,
    // and the count then refers to the converted form. Building the string from the count keeps
    // embedded zero bytes.
    const unsigned char* text = sqlite3_column_text(st, column);
    const int bytes = sqlite3_column_bytes(st, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes))
                : std::string();
}

} // namespace

// ---- CSQlite3Error ----

CSQlite3Error::CSQlite3Error(int errorCode, std::string message)
    : code(errorCode), m_message(std::move(message))
{
}

// ---- CSQLite3Param ----

CSQLite3Param::CSQLite3Param(const char* value)
{
    // A null pointer leaves the kind at Null and so binds SQL NULL, while "" binds an empty text.
    if (value) {
        m_kind = Kind::Text;
        m_text = value;
    }
}

// ---- CSQLite3Recordset ----

const CSQLite3Recordset::Cell& CSQLite3Recordset::cell(int column) const
{
    // `eof` is a public member that callers can change, so the position is checked as well before
    // it is used as an index.
    if (eof || m_pos >= m_rows.size())
        throw CSQlite3Error(SQLITE_RANGE, "record set: no current row");
    if (column < 0 || column >= ColumnCount())
        throw CSQlite3Error(SQLITE_RANGE, "record set: no column " + std::to_string(column) +
                                              " (the result has " + std::to_string(ColumnCount()) +
                                              ")");
    // runAll() gives every row exactly one cell per column, so the check against ColumnCount()
    // also covers the row's own size.
    return m_rows[m_pos][static_cast<size_t>(column)];
}

std::string CSQLite3Recordset::GetString(int column) const
{
    return cell(column).text;
}

int32_t CSQLite3Recordset::GetInt(int column) const
{
    // Clamped, not wrapped: a value beyond 32 bits keeps its sign and stays non-zero.
    const int64_t value = cell(column).intValue;
    // For example 4294967296 reads as 2147483647, where a plain cast would give 0.
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int64_t CSQLite3Recordset::GetInt64(int column) const
{
    return cell(column).intValue;
}

double CSQLite3Recordset::GetDouble(int column) const
{
    return cell(column).doubleValue;
}

bool CSQLite3Recordset::IsNull(int column) const
{
    return cell(column).isNull;
}

// A query already stands on its first row, so a loop reads first and calls this afterwards. With
// two rows the first call moves to position 1 and returns true, the second moves to 2, sets eof
// and returns false; further calls stay there.
bool CSQLite3Recordset::Next()
{
    if (m_pos < m_rows.size())
        ++m_pos;
    eof = m_pos >= m_rows.size();
    return !eof;
}

// Needs no current row, so the names can also be read from an empty result.
std::string CSQLite3Recordset::ColumnName(int column) const
{
    if (column < 0 || column >= ColumnCount())
        throw CSQlite3Error(SQLITE_RANGE, "record set: no column " + std::to_string(column));
    return m_columns[static_cast<size_t>(column)];
}

// Brings back the state of a newly built record set, with eof true, so that reads throw until a
// query fills it.
void CSQLite3Recordset::Clear()
{
    m_columns.clear();
    m_rows.clear();
    m_pos = 0;
    eof = true;
}

// ---- CSQLite3Conn ----

CSQLite3Conn::CSQLite3Conn() = default;

CSQLite3Conn::~CSQLite3Conn()
{
    Close();
}

// Closes the old database before anything can fail, and sets m_db only once the new one is open.
// After an exception the connection is therefore closed, not still on the previous file.
void CSQLite3Conn::Open(const std::string& path, bool create, const std::string& vfs)
{
    // Close() locks the same mutex again, which works because it is recursive.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Close();
    if (path.empty())
        throw CSQlite3Error(SQLITE_CANTOPEN, "cannot open database: empty file name");

    // sqlite would create the file with 0644; settings and registries are private, so the file is
    // made here first with 0600 (sqlite's journals copy the database file's mode).
    if (create) {
        // O_EXCL limits this to files that do not exist yet: an existing one gives EEXIST, keeps
        // its mode and is opened normally further down.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
        } else if (errno != EEXIST) {
            // Saved first, because building the message may change errno.
            const int err = errno;
            throw CSQlite3Error(SQLITE_CANTOPEN,
                                "cannot create database " + path + ": " + std::strerror(err));
        }
    }
    struct stat st
    {
    };
    // Caught here so that the message names the reason. When stat() itself fails,
    // sqlite3_open_v2() reports the problem.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw CSQlite3Error(SQLITE_CANTOPEN, "cannot open database " + path + ": is a folder");

    // Without SQLITE_OPEN_CREATE a missing file is an error. FULLMUTEX has sqlite serialise calls
    // on the handle too, which matters for calls made without m_mutex, such as those through
    // handle().
    const int flags =
        SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, vfs.empty() ? nullptr : vfs.c_str());
    if (rc != SQLITE_OK) {
        // sqlite usually hands back a handle even when opening fails. The message is copied out of
        // it before the handle is closed; a null handle, as when memory runs out, has only the
        // general text for the code.
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw CSQlite3Error(rc, "cannot open database " + path + ": " + message);
    }
    // From here on result codes carry the detailed cause, for instance SQLITE_CONSTRAINT_UNIQUE
    // instead of plain SQLITE_CONSTRAINT. Compare against the primary code with rc & 0xff.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, m_busyTimeoutMs);
    m_db = db;
    m_lastError.clear();
    m_lastErrorCode = 0;
}

// May be called repeatedly; without an open database it does nothing.
void CSQLite3Conn::Close()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_db) {
        // close_v2: statements still alive are finalised later without leaking the handle.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool CSQLite3Conn::IsOpen() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_db != nullptr;
}

// Takes no lock itself: callers hold m_mutex, so the database cannot be closed between this check
// and their use of m_db.
void CSQLite3Conn::requireOpen() const
{
    if (!m_db)
        throw CSQlite3Error(SQLITE_MISUSE, "database is not open");
}

void CSQLite3Conn::setError(int code, const std::string& message)
{
    m_lastErrorCode = code;
    m_lastError = message;
}

bool CSQLite3Conn::Execute(const std::string& sql)
{
    return runAll(sql, nullptr, nullptr);
}

bool CSQLite3Conn::Execute(const std::string& sql, CSQLite3Recordset& rows)
{
    return runAll(sql, nullptr, &rows);
}

bool CSQLite3Conn::Execute(const std::string& sql, const CSQLite3Params& params)
{
    return runAll(sql, &params, nullptr);
}

bool CSQLite3Conn::Execute(const std::string& sql, const CSQLite3Params& params,
                           CSQLite3Recordset& rows)
{
    return runAll(sql, &params, &rows);
}

// Walks through `sql` one statement at a time, sqlite reporting where each ends. Statements that
// finished before a failure are not rolled back here; wrap them in a transaction when they belong
// together.
bool CSQLite3Conn::runAll(const std::string& sql, const CSQLite3Params* params,
                          CSQLite3Recordset* rows)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    requireOpen();
    // Emptied before anything runs, so rows of an earlier query are not mistaken for the result
    // when this one fails or returns no columns.
    if (rows)
        rows->Clear();
    m_lastError.clear();
    m_lastErrorCode = 0;

    const char* tail = sql.data();
    const char* const end = sql.data() + sql.size();
    while (tail < end) {
        sqlite3_stmt* raw = nullptr;
        const char* next = nullptr;
        int rc = sqlite3_prepare_v2(m_db, tail, static_cast<int>(end - tail), &raw, &next);
        // Owns the statement from here, so every return below finalises it.
        StmtPtr st(raw);
        if (rc != SQLITE_OK) {
            setError(rc, sqlite3_errmsg(m_db));
            return false;
        }
        // Advanced before the empty check; otherwise the `continue` would prepare the same blank
        // text forever.
        tail = next;
        if (!st)
            continue; // only white space or a comment

        if (params) {
            // Values belong to one statement; binding them to the first of several would silently
            // run the others unbound.
            if (!onlySeparatorsLeft(tail, end)) {
                setError(SQLITE_MISUSE, "bound values need exactly one statement");
                return false;
            }
            // This is the highest placeholder number, not how often one occurs: "VALUES (?1, ?3)"
            // expects three values. Checked because sqlite would run placeholders left unbound as
            // NULL.
            const int expected = sqlite3_bind_parameter_count(st.get());
            if (expected != static_cast<int>(params->size())) {
                setError(SQLITE_RANGE, "statement has " + std::to_string(expected) +
                                           " placeholders, " + std::to_string(params->size()) +
                                           " values given");
                return false;
            }
            for (size_t i = 0; i < params->size(); ++i) {
                rc = bindValue(st.get(), static_cast<int>(i + 1), (*params)[i]);
                if (rc != SQLITE_OK) {
                    setError(rc, sqlite3_errmsg(m_db));
                    return false;
                }
            }
        }

        const int columns = sqlite3_column_count(st.get());
        // Statements without columns leave `rows` alone, so "SELECT ...; UPDATE ..." still
        // delivers the rows of the SELECT.
        const bool collect = rows && columns > 0;
        CSQLite3Recordset result;
        if (collect) {
            for (int c = 0; c < columns; ++c) {
                const char* name = sqlite3_column_name(st.get(), c);
                result.m_columns.emplace_back(name ? name : "");
            }
        }
        // Steps to the end even when nobody wants the rows, because a statement has done all its
        // work only at SQLITE_DONE.
        for (;;) {
            rc = sqlite3_step(st.get());
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW) {
                setError(rc, sqlite3_errmsg(m_db));
                return false;
            }
            if (!collect)
                continue;
            std::vector<CSQLite3Recordset::Cell> row(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                auto& cell = row[static_cast<size_t>(c)];
                // The type is asked for before any value is read, as sqlite leaves it undefined
                // after a conversion. A NULL cell keeps its defaults: "", 0 and 0.0.
                cell.isNull = sqlite3_column_type(st.get(), c) == SQLITE_NULL;
                if (cell.isNull)
                    continue;
                // All three forms are stored, since the statement is gone by the time a getter
                // asks. The text "12abc" gives "12abc", 12 and 12.0.
                cell.text = columnTextOf(st.get(), c);
                cell.intValue = sqlite3_column_int64(st.get(), c);
                cell.doubleValue = sqlite3_column_double(st.get(), c);
            }
            result.m_rows.push_back(std::move(row));
        }
        // Handed over only after the statement has finished, so a failure halfway never leaves
        // part of its rows in `rows`.
        if (collect) {
            result.m_pos = 0;
            result.eof = result.m_rows.empty();
            *rows = std::move(result);
        }
        // Only separators can follow, as checked above.
        if (params)
            break;
    }
    return true;
}

void CSQLite3Conn::SetBusyTimeout(int milliseconds)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Remembered even while closed; Open() applies it to the next database.
    m_busyTimeoutMs = milliseconds;
    if (m_db)
        sqlite3_busy_timeout(m_db, milliseconds);
}

int64_t CSQLite3Conn::LastInsertRowId() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    requireOpen();
    return sqlite3_last_insert_rowid(m_db);
}

int CSQLite3Conn::Changes() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    requireOpen();
    return sqlite3_changes(m_db);
}

// Returns a copy made under the lock, so another thread's Execute() cannot change the text while
// it is being read. That call can still replace the stored error before this one asks for it.
std::string CSQLite3Conn::lastError() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_lastError;
}

int CSQLite3Conn::lastErrorCode() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_lastErrorCode;
}

// ---- CSQLite3Statement ----

CSQLite3Statement::CSQLite3Statement(CSQLite3Conn& conn, const std::string& sql) : m_conn(conn)
{
    std::lock_guard<std::recursive_mutex> lock(m_conn.m_mutex);
    m_conn.requireOpen();
    const char* tail = nullptr;
    // On failure sqlite leaves m_stmt null, so the exception below has nothing to release.
    const int rc =
        sqlite3_prepare_v2(m_conn.m_db, sql.data(), static_cast<int>(sql.size()), &m_stmt, &tail);
    if (rc != SQLITE_OK)
        throw CSQlite3Error(rc, std::string("prepare: ") + sqlite3_errmsg(m_conn.m_db));
    // Blank or comment-only text prepares without an error but yields no statement.
    if (!m_stmt)
        throw CSQlite3Error(SQLITE_MISUSE, "prepare: empty statement");
    if (!onlySeparatorsLeft(tail, sql.data() + sql.size())) {
        // The destructor does not run when a constructor throws, so the statement is released
        // here.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw CSQlite3Error(SQLITE_MISUSE, "prepare: more than one statement");
    }
}

// Locks the connection's mutex, which is why the connection object must outlive the statement. A
// closed database is no obstacle, as close_v2 keeps the handle until its last statement is
// finalised.
CSQLite3Statement::~CSQLite3Statement()
{
    std::lock_guard<std::recursive_mutex> lock(m_conn.m_mutex);
    sqlite3_finalize(m_stmt);
}

// Turns any code but SQLITE_OK into an exception. Callers hold the lock, so the message read from
// the connection belongs to their own call; after Close() only the general text for the code is
// left.
void CSQLite3Statement::check(int rc, const char* what) const
{
    if (rc != SQLITE_OK) {
        const std::string message = m_conn.m_db ? sqlite3_errmsg(m_conn.m_db) : sqlite3_errstr(rc);
        throw CSQlite3Error(rc, std::string(what) + ": " + message);
    }
}

void CSQLite3Statement::bind(int index, const std::string& text)
{
    bind(index, CSQLite3Param(text));
}

void CSQLite3Statement::bind(int index, const char* text)
{
    bind(index, CSQLite3Param(text));
}

void CSQLite3Statement::bind(int index, int value)
{
    bind(index, CSQLite3Param(value));
}

void CSQLite3Statement::bind(int index, int64_t value)
{
    // The cast picks one constructor of CSQLite3Param whichever built-in type int64_t stands for.
    bind(index, CSQLite3Param(static_cast<long long>(value)));
}

void CSQLite3Statement::bind(int index, double value)
{
    bind(index, CSQLite3Param(value));
}

void CSQLite3Statement::bind(int index, std::nullptr_t)
{
    bindNull(index);
}

void CSQLite3Statement::bindNull(int index)
{
    bind(index, CSQLite3Param());
}

void CSQLite3Statement::bind(int index, const CSQLite3Param& value)
{
    std::lock_guard<std::recursive_mutex> lock(m_conn.m_mutex);
    check(bindValue(m_stmt, index, value), "bind");
}

// Compares the counts before binding anything, so a wrong number of values leaves earlier bindings
// untouched.
void CSQLite3Statement::bindAll(const CSQLite3Params& params)
{
    if (static_cast<int>(params.size()) != parameterCount())
        throw CSQlite3Error(SQLITE_RANGE, "bind: statement has " +
                                              std::to_string(parameterCount()) + " placeholders, " +
                                              std::to_string(params.size()) + " values given");
    // Vector positions start at 0 and placeholders at 1, so params[0] goes to placeholder 1.
    for (size_t i = 0; i < params.size(); ++i)
        bind(static_cast<int>(i + 1), params[i]);
}

int CSQLite3Statement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

bool CSQLite3Statement::step()
{
    std::lock_guard<std::recursive_mutex> lock(m_conn.m_mutex);
    m_conn.requireOpen();
    const int rc = sqlite3_step(m_stmt);
    // Set before the result is judged, so that after the end or a failure the column readers throw
    // instead of reading an old row.
    m_hasRow = rc == SQLITE_ROW;
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        return m_hasRow;
    // The reset keeps the bindings, so the same values can be stepped again.
    sqlite3_reset(m_stmt); // leave the statement usable after a busy or constraint failure
    check(rc, "step");
    return false;
}

// Also drops the current row. Every placeholder is NULL afterwards, so values must be bound again
// before the next step(). The code sqlite3_reset() returns is ignored because it only repeats the
// failure step() has already thrown.
void CSQLite3Statement::reset()
{
    std::lock_guard<std::recursive_mutex> lock(m_conn.m_mutex);
    m_hasRow = false;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int CSQLite3Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

// Guards the value readers: sqlite's column functions are defined only while the last step gave a
// row and for an existing column.
void CSQLite3Statement::checkColumn(int column) const
{
    if (!m_hasRow)
        throw CSQlite3Error(SQLITE_RANGE, "column: no current row");
    if (column < 0 || column >= columnCount())
        throw CSQlite3Error(SQLITE_RANGE, "column: no column " + std::to_string(column));
}

// Needs no row, so names are available before the first step().
std::string CSQLite3Statement::columnName(int column) const
{
    if (column < 0 || column >= columnCount())
        throw CSQlite3Error(SQLITE_RANGE, "column: no column " + std::to_string(column));
    const char* name = sqlite3_column_name(m_stmt, column);
    return name ? name : "";
}

// Ask this before reading the same column's value, because a conversion made by a reader leaves
// sqlite's type undefined.
bool CSQLite3Statement::columnIsNull(int column) const
{
    checkColumn(column);
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

std::string CSQLite3Statement::columnText(int column) const
{
    checkColumn(column);
    return columnTextOf(m_stmt, column);
}

int32_t CSQLite3Statement::columnInt(int column) const
{
    checkColumn(column);
    return sqlite3_column_int(m_stmt, column);
}

int64_t CSQLite3Statement::columnInt64(int column) const
{
    checkColumn(column);
    return sqlite3_column_int64(m_stmt, column);
}

double CSQLite3Statement::columnDouble(int column) const
{
    checkColumn(column);
    return sqlite3_column_double(m_stmt, column);
}

} // namespace Quarndb
