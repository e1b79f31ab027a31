// The client's SQLite wrapper: a connection, materialised record sets and prepared statements over
// sqlite3.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Quarndb {

// Raised by Open(), by any call on a connection that is not open, and by statement objects.
// `code` is the sqlite3 (extended) result code, e.g. SQLITE_CANTOPEN, SQLITE_NOTADB, SQLITE_RANGE.
class CSQlite3Error : public std::exception
{
public:
    CSQlite3Error(int errorCode, std::string message);
    const char* what() const noexcept override { return m_message.c_str(); }

    int code = 0;

private:
    std::string m_message;
};

// One value bound to a '?' (or ?NNN) placeholder. Built implicitly from texts and integers, so that
// Execute(sql, {id, 1, text}) reads like the statement it runs. Texts are bound as UTF-8 byte
// strings of their full length (embedded zero bytes included).
class CSQLite3Param
{
public:
    enum class Kind
    {
        Null,
        Int64,
        Double,
        Text
    };

    CSQLite3Param() = default;       // NULL
    CSQLite3Param(std::nullptr_t) {} // NULL
    CSQLite3Param(int value) : m_kind(Kind::Int64), m_int(value) {}
    CSQLite3Param(long value) : m_kind(Kind::Int64), m_int(value) {}
    CSQLite3Param(long long value) : m_kind(Kind::Int64), m_int(value) {}
    CSQLite3Param(unsigned value) : m_kind(Kind::Int64), m_int(value) {}
    CSQLite3Param(bool value) : m_kind(Kind::Int64), m_int(value ? 1 : 0) {}
    CSQLite3Param(double value) : m_kind(Kind::Double), m_double(value) {}
    CSQLite3Param(const char* value);
    CSQLite3Param(std::string value) : m_kind(Kind::Text), m_text(std::move(value)) {}

    Kind kind() const { return m_kind; }
    int64_t intValue() const { return m_int; }
    double doubleValue() const { return m_double; }
    const std::string& textValue() const { return m_text; }

private:
    Kind m_kind = Kind::Null;
    int64_t m_int = 0;
    double m_double = 0.0;
    std::string m_text;
};
using CSQLite3Params = std::vector<CSQLite3Param>;

// The rows of one query, copied out of sqlite so that they can be read after the connection's lock
// is released. After a query it stands on the first row; `eof` is true when no row is left (at once
// for an empty result). Columns are counted from 0 in the order of the result (for SELECT *: the
// table's order). Reading a column that does not exist, or reading at the end, throws CSQlite3Error
// (SQLITE_RANGE); check ColumnCount() when the shape of the table is not under your control.
class CSQLite3Recordset
{
public:
    CSQLite3Recordset() = default;

    bool eof = true;

    std::string GetString(int column) const; // NULL reads as ""
    int32_t GetInt(int column) const;        // sqlite's conversion rules; NULL reads as 0
    int64_t GetInt64(int column) const;
    double GetDouble(int column) const;
    bool IsNull(int column) const;
    bool Next(); // false once the end is reached

    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    std::string ColumnName(int column) const;
    size_t RowCount() const { return m_rows.size(); }
    void Clear();

private:
    friend class CSQLite3Conn;
    struct Cell
    {
        bool isNull = true;
        int64_t intValue = 0;
        double doubleValue = 0.0;
        std::string text;
    };
    const Cell& cell(int column) const;

    std::vector<std::string> m_columns;
    std::vector<std::vector<Cell>> m_rows;
    size_t m_pos = 0;
};

class CSQLite3Statement;

// One connection. Opened with a busy time-out (2 s by default), so a statement that meets a file
// locked by another process or connection waits for the lock instead of failing at once.
//
// Error convention: Open() throws; on an open connection Execute() returns false when the statement
// fails (syntax, constraint, busy, a file that is not a database, ...) with the reason in
// lastError()/lastErrorCode(); every operation on a connection that is not open throws.
// Calls on one connection are serialised by an internal mutex.
class CSQLite3Conn
{
public:
    CSQLite3Conn();
    ~CSQLite3Conn(); // closes the database
    CSQLite3Conn(const CSQLite3Conn&) = delete;
    CSQLite3Conn& operator=(const CSQLite3Conn&) = delete;

    // `path`: UTF-8 file name, taken literally (no URI parsing). `create`: create the file when it
    // is missing (new files get mode 0600); false opens existing files only. `vfs`: name of an
    // sqlite VFS,
    // "" for the default. Throws CSQlite3Error when the file cannot be opened. Opening again closes
    // the previous database first.
    void Open(const std::string& path, bool create, const std::string& vfs);
    void Close();
    bool IsOpen() const;

    // Runs every statement of `sql` in turn; stops at the first failure.
    bool Execute(const std::string& sql);
    // Same; the rows of the last statement that returns columns are copied into `rows`.
    bool Execute(const std::string& sql, CSQLite3Recordset& rows);
    // One statement with its placeholders bound, in order, to `params` (never formatted into the
    // text).
    bool Execute(const std::string& sql, const CSQLite3Params& params);
    bool Execute(const std::string& sql, const CSQLite3Params& params, CSQLite3Recordset& rows);

    void SetBusyTimeout(int milliseconds);
    int BusyTimeout() const { return m_busyTimeoutMs; }
    int64_t LastInsertRowId() const;
    int Changes() const; // rows changed by the last INSERT/UPDATE/DELETE

    std::string lastError() const;
    int lastErrorCode() const;

    sqlite3* handle() const { return m_db; } // for statements and the rare direct call

private:
    friend class CSQLite3Statement;
    bool runAll(const std::string& sql, const CSQLite3Params* params, CSQLite3Recordset* rows);
    void requireOpen() const;
    void setError(int code, const std::string& message);

    sqlite3* m_db = nullptr;
    int m_busyTimeoutMs = 2000;
    mutable std::recursive_mutex m_mutex;
    std::string m_lastError;
    int m_lastErrorCode = 0;
};

// A prepared statement for repeated or row-by-row use. Every call throws CSQlite3Error on failure
// (prepare, bind, step). Use from one thread at a time; the connection must outlive it.
//     CSQLite3Statement st(conn, "INSERT INTO t (a, b) VALUES (?, ?)");
//     st.bind(1, name); st.bind(2, 42); st.step(); st.reset();
class CSQLite3Statement
{
public:
    CSQLite3Statement(CSQLite3Conn& conn, const std::string& sql);
    ~CSQLite3Statement();
    CSQLite3Statement(const CSQLite3Statement&) = delete;
    CSQLite3Statement& operator=(const CSQLite3Statement&) = delete;

    // Indexes start at 1, as in sqlite.
    void bind(int index, const std::string& text);
    void bind(int index, const char* text);
    void bind(int index, int value);
    void bind(int index, int64_t value);
    void bind(int index, double value);
    void bind(int index, std::nullptr_t);
    void bindNull(int index);
    void bind(int index, const CSQLite3Param& value);
    void bindAll(const CSQLite3Params& params); // 1..n in order
    int parameterCount() const;

    // true: a row is available; false: the statement is done.
    bool step();
    // Ready to run again; bindings are cleared.
    void reset();

    int columnCount() const;
    std::string columnName(int column) const;
    bool columnIsNull(int column) const;
    std::string columnText(int column) const; // NULL reads as ""
    int32_t columnInt(int column) const;
    int64_t columnInt64(int column) const;
    double columnDouble(int column) const;

private:
    void check(int rc, const char* what) const;
    void checkColumn(int column) const;

    CSQLite3Conn& m_conn;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_hasRow = false;
};

} // namespace Quarndb
