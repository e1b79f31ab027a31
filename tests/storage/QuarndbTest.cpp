// Tests of the SQLite wrapper on real files: opening, bound values, record sets, locks held by
// another process.
#include "LockHolder.h"
#include "TempDir.h"
#include "Unprivileged.h"

#include "Quarndb/SQLite3Conn.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <optional>

using Quarndb::CSQLite3Conn;
using Quarndb::CSQlite3Error;
using Quarndb::CSQLite3Params;
using Quarndb::CSQLite3Recordset;
using Quarndb::CSQLite3Statement;

namespace {

class QuarndbTest : public ::testing::Test
{
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs with a path outside a
    // temp folder.
    void SetUp() override
    {
        ASSERT_FALSE(dir.path().empty());
        db = dir.file("test.db");
    }
    TempDir dir;
    // Only a path at first: no file exists there until a test creates one.
    std::string db;
};

TEST_F(QuarndbTest, OpenCreatesAPrivateFile)
{
    ::umask(022);
    CSQLite3Conn conn;
    conn.Open(db, true, "");
    EXPECT_TRUE(conn.IsOpen());
    ASSERT_TRUE(conn.Execute("CREATE TABLE t (a TEXT)"));
    // SQLite by itself would create the file as 0644 under this umask, so 0600 shows that the
    // wrapper narrows the mode.
    EXPECT_EQ(modeOf(db), 0600);
}

TEST_F(QuarndbTest, OpenWithoutCreateNeedsAnExistingFile)
{
    CSQLite3Conn conn;
    EXPECT_THROW(conn.Open(db, false, ""), CSQlite3Error);
    EXPECT_FALSE(conn.IsOpen());
    // A refused open must not leave an empty file behind, or the next open without create would
    // succeed on it.
    EXPECT_FALSE(std::filesystem::exists(db));
}

struct OpenFailureCase
{
    const char* name;
    // Called in the test body after any change of user, so a folder's mode is changed by the same
    // user who then tries to open the file.
    std::function<std::string(const TempDir&)> prepare; // returns the path to open
    bool unprivileged; // as a user whom permissions keep out (root's writes ignore them)
};

std::ostream& operator<<(std::ostream& out, const OpenFailureCase& c)
{
    return out << c.name;
}

class QuarndbOpenFailure : public ::testing::TestWithParam<OpenFailureCase>
{
};

TEST_P(QuarndbOpenFailure, ThrowsAndLeavesTheConnectionClosed)
{
    const OpenFailureCase& c = GetParam();
    TempDir dir;
    // Optional because only some rows change the user. Declared after dir, so it is destroyed
    // first and its effect ends before dir is cleaned up.
    std::optional<AsUnprivilegedUser> user;
    if (c.unprivileged) {
        user.emplace(dir.path());
        ASSERT_TRUE(user->ok()) << "cannot run as an unprivileged user";
    }
    const std::string path = c.prepare(dir);
    CSQLite3Conn conn;
    // A try block instead of EXPECT_THROW, because the code and the text of the error are checked
    // too.
    try {
        conn.Open(path, true, "");
        FAIL() << "Open did not throw";
    } catch (const CSQlite3Error& e) {
        EXPECT_NE(e.code, 0);
        EXPECT_NE(std::string(e.what()), "");
    }
    EXPECT_FALSE(conn.IsOpen());
    // On a closed connection Execute throws, whereas a statement that fails on an open one returns
    // false.
    EXPECT_THROW(conn.Execute("SELECT 1"), CSQlite3Error);
}

// SQLite takes an empty file name as a request for a temporary database, so the EmptyPath row
// needs a refusal by the wrapper.
INSTANTIATE_TEST_SUITE_P(
    Paths, QuarndbOpenFailure,
    ::testing::Values(
        OpenFailureCase{"EmptyPath", [](const TempDir&) { return std::string(); }, false},
        OpenFailureCase{"PathIsAFolder", [](const TempDir& d) { return d.path(); }, false},
        OpenFailureCase{"MissingFolder",
                        [](const TempDir& d) { return d.file("no/such/folder/x.db"); }, false},
        OpenFailureCase{"FolderNotWritable",
                        [](const TempDir& d) {
                            ::chmod(d.path().c_str(), 0500);
                            // Mode 0500 still lets the path be looked up but allows no new file in
                            // the folder.
                            return d.file("x.db");
                        },
                        true},
        // Read-only even for root.
        OpenFailureCase{"ReadOnlyFileSystem",
                        [](const TempDir&) { return std::string("/proc/eventdash-test.db"); },
                        false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuarndbTest, FileThatIsNotADatabaseFailsItsFirstStatement)
{
    // The file must have content: SQLite accepts an empty file as a new database. It reads the
    // header only when first needed, so the open itself may succeed.
    writeFile(db, std::string(4096, 'g') + "not a database at all");
    CSQLite3Conn conn;
    try {
        conn.Open(db, true, "");
    } catch (const CSQlite3Error&) {
        return; // refusing at open is as good
    }
    CSQLite3Recordset rows;
    EXPECT_FALSE(conn.Execute("SELECT * FROM sqlite_master", rows));
    // SQLite's extended codes keep the primary code in the low byte, so the mask makes the check
    // hold for either form.
    EXPECT_EQ(conn.lastErrorCode() & 0xff, SQLITE_NOTADB);
    // After a failure the record set stands at its end, so a loop over it does nothing.
    EXPECT_TRUE(rows.eof);
    EXPECT_FALSE(conn.Execute("CREATE TABLE t (a)"));
    // The garbage is left for a person to look at.
    EXPECT_EQ(readFile(db).substr(0, 4), "gggg");
}

TEST_F(QuarndbTest, BoundTextsRoundTripUnchanged)
{
    CSQLite3Conn conn;
    conn.Open(db, true, "");
    ASSERT_TRUE(conn.Execute("CREATE TABLE t (k INTEGER, v TEXT)"));
    // These values would break SQL put together as text; bound, they are never parsed. The length
    // 3 is needed for "a\0b", as a string built from the bare literal would stop at the zero and
    // hold only "a".
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"quote", "it's"},
        {"injection", "x'); DROP TABLE t; --"},
        {"question marks", "?1 ? :a"},
        {"utf8", "Nordtor \xE5\x8C\x97\xE9\x97\xA8"},
        {"embedded zero", std::string("a\0b", 3)},
        {"long", std::string(100000, 'z')},
        {"empty", ""},
    };
    int k = 0;
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        ++k;
        ASSERT_TRUE(conn.Execute("INSERT INTO t (k, v) VALUES (?, ?)", {k, value}))
            << conn.lastError();
        CSQLite3Recordset rows;
        ASSERT_TRUE(conn.Execute("SELECT v FROM t WHERE k = ?", {k}, rows));
        ASSERT_FALSE(rows.eof);
        EXPECT_EQ(rows.GetString(0), value);
        // Each pass uses its own k, so exactly one row matches and the next step reaches the end.
        rows.Next();
        EXPECT_TRUE(rows.eof);
    }
    CSQLite3Recordset count;
    ASSERT_TRUE(conn.Execute("SELECT count(*) FROM t", count));
    // One row per case also proves that the table outlived the value containing DROP TABLE.
    EXPECT_EQ(count.GetInt(0), static_cast<int>(cases.size()));
}

TEST_F(QuarndbTest, BoundValuesMustMatchOneStatement)
{
    CSQLite3Conn conn;
    conn.Open(db, true, "");
    ASSERT_TRUE(conn.Execute("CREATE TABLE t (a)"));
    struct Case
    {
        const char* name;
        const char* sql;
        CSQLite3Params params;
    };
    // In the two-statement row the one value fits the INSERT, so the refusal can only come from
    // the text after the semicolon.
    const std::vector<Case> cases = {
        {"too few values", "INSERT INTO t VALUES (?)", {}},
        {"too many values", "INSERT INTO t VALUES (?)", {1, 2}},
        {"two statements", "INSERT INTO t VALUES (?); DELETE FROM t", {1}},
        {"syntax error", "INSERT INTO t VALUE (?)", {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(conn.Execute(c.sql, c.params));
        EXPECT_NE(conn.lastError(), "");
    }
    CSQLite3Recordset rows;
    ASSERT_TRUE(conn.Execute("SELECT count(*) FROM t", rows));
    EXPECT_EQ(rows.GetInt(0), 0) << "a refused statement must not have run in part";
}

TEST_F(QuarndbTest, RecordSetStandsOnTheFirstRowAndConvertsLikeSqlite)
{
    CSQLite3Conn conn;
    conn.Open(db, true, "");
    // Without bound values Execute accepts several statements in one text. Column n has no type,
    // so it can hold NULL and an integer alike.
    ASSERT_TRUE(conn.Execute("CREATE TABLE t (i INTEGER, s TEXT, n);"
                             "INSERT INTO t VALUES (7, '12abc', NULL);"
                             "INSERT INTO t VALUES (-3, 'x', 4000000000);"));
    CSQLite3Recordset rows;
    ASSERT_TRUE(conn.Execute("SELECT * FROM t ORDER BY rowid", rows));
    ASSERT_EQ(rows.ColumnCount(), 3);
    EXPECT_EQ(rows.ColumnName(1), "s");
    ASSERT_FALSE(rows.eof);
    EXPECT_EQ(rows.GetInt(0), 7);
    EXPECT_EQ(rows.GetString(0), "7");
    // SQLite converts the leading digits of '12abc' and drops the rest.
    EXPECT_EQ(rows.GetInt(1), 12);
    // NULL reads as "" and as 0, so only IsNull tells it from a real empty text or zero.
    EXPECT_TRUE(rows.IsNull(2));
    EXPECT_EQ(rows.GetString(2), "");
    EXPECT_EQ(rows.GetInt(2), 0);
    EXPECT_TRUE(rows.Next());
    EXPECT_EQ(rows.GetInt(0), -3);
    // 4000000000 is above the 32-bit limit of 2147483647, so it has to be read as 64 bits.
    EXPECT_EQ(rows.GetInt64(2), 4000000000LL);
    EXPECT_FALSE(rows.Next());
    EXPECT_TRUE(rows.eof);
    EXPECT_THROW(rows.GetString(0), CSQlite3Error) << "reading past the end";

    // The record set that had reached its end is used again: the new query puts it on a first row,
    // so the errors below come from the column numbers, of which 0 to 2 are valid.
    ASSERT_TRUE(conn.Execute("SELECT * FROM t", rows));
    EXPECT_THROW(rows.GetString(3), CSQlite3Error) << "a column the result does not have";
    EXPECT_THROW(rows.GetInt(-1), CSQlite3Error);

    ASSERT_TRUE(conn.Execute("SELECT * FROM t WHERE i > 100", rows));
    EXPECT_TRUE(rows.eof);
    EXPECT_EQ(rows.ColumnCount(), 3) << "an empty result still has its shape";
}

TEST_F(QuarndbTest, FailedStatementReportsFalseWithTheReason)
{
    CSQLite3Conn conn;
    conn.Open(db, true, "");
    ASSERT_TRUE(conn.Execute("CREATE TABLE t (id TEXT PRIMARY KEY NOT NULL)"));
    ASSERT_TRUE(conn.Execute("INSERT INTO t VALUES (?)", {"a"}));
    EXPECT_FALSE(conn.Execute("INSERT INTO t VALUES (?)", {"a"}));
    // A duplicate primary key has the extended code 1555, which is 6 * 256 + 19; the mask leaves
    // 19, SQLITE_CONSTRAINT.
    EXPECT_EQ(conn.lastErrorCode() & 0xff, SQLITE_CONSTRAINT);
    CSQLite3Recordset rows;
    EXPECT_FALSE(conn.Execute("SELECT * FROM missing", rows));
    EXPECT_NE(conn.lastError().find("missing"), std::string::npos);
    EXPECT_TRUE(conn.Execute("SELECT 1", rows)) << "the connection stays usable";
}

TEST_F(QuarndbTest, PreparedStatementRunsRepeatedly)
{
    CSQLite3Conn conn;
    conn.Open(db, true, "");
    ASSERT_TRUE(conn.Execute("CREATE TABLE t (a TEXT, b INTEGER, c REAL, d)"));
    {
        CSQLite3Statement insert(conn, "INSERT INTO t VALUES (?, ?, ?, ?)");
        EXPECT_EQ(insert.parameterCount(), 4);
        for (int i = 0; i < 3; ++i) {
            insert.bind(1, "row'" + std::to_string(i));
            // The shift binds tighter than the "|", and the low bits are free, so b is 2^40 + i:
            // three increasing values that do not fit into 32 bits.
            insert.bind(2, int64_t(1) << 40 | i);
            insert.bind(3, 0.5 * i);
            insert.bind(4, nullptr);
            // step() returns true only when a row is ready, so an INSERT that succeeds gives
            // false.
            EXPECT_FALSE(insert.step());
            // SQLite refuses new values for a statement that has been stepped and not reset, so
            // the next pass depends on this call.
            insert.reset();
        }
        // Parameters count from 1, so 5 is one past the last; columns count from 0, which makes 4
        // the first bad one below.
        EXPECT_THROW(insert.bind(5, 1), CSQlite3Error);
    }
    CSQLite3Statement select(conn, "SELECT a, b, c, d FROM t WHERE b >= ? ORDER BY b");
    // The limit 2^40 + 1 leaves out the row with i = 0, so step() finds two rows, i = 1 and i = 2,
    // and then the end.
    select.bind(1, int64_t(1) << 40 | 1);
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.columnText(0), "row'1");
    EXPECT_EQ(select.columnInt64(1), (int64_t(1) << 40) | 1);
    EXPECT_DOUBLE_EQ(select.columnDouble(2), 0.5);
    EXPECT_TRUE(select.columnIsNull(3));
    EXPECT_THROW(select.columnText(4), CSQlite3Error);
    ASSERT_TRUE(select.step());
    EXPECT_FALSE(select.step());
    EXPECT_THROW(select.columnText(0), CSQlite3Error) << "no row after the end";

    // A constructor cannot return false, so bad SQL throws here where Execute would only report
    // it.
    EXPECT_THROW(CSQLite3Statement(conn, "SELEC 1"), CSQlite3Error);
    EXPECT_THROW(CSQLite3Statement(conn, "SELECT 1; SELECT 2"), CSQlite3Error);
}

TEST_F(QuarndbTest, LockShorterThanTheBusyTimeOutIsWaitedFor)
{
    CSQLite3Conn conn;
    conn.Open(db, true, "");
    ASSERT_EQ(conn.BusyTimeout(), 2000);
    ASSERT_TRUE(conn.Execute("CREATE TABLE t (a)"));
    // The constructor returns after the child has reported its lock, so the INSERT below really
    // meets it. The lock lasts about 200 ms, well within the 2000 ms the connection waits.
    LockHolder holder(db, 200);
    ASSERT_TRUE(holder.locked());
    EXPECT_TRUE(conn.Execute("INSERT INTO t VALUES (?)", {1})) << conn.lastError();
    EXPECT_TRUE(holder.wait());
}

TEST_F(QuarndbTest, LockHeldPastTheBusyTimeOutFailsWithoutHanging)
{
    CSQLite3Conn conn;
    conn.Open(db, true, "");
    ASSERT_TRUE(conn.Execute("CREATE TABLE t (a)"));
    // Two calls below run into the lock, so a short limit keeps the test quick. It is set after
    // the table exists, and before the lock is taken.
    conn.SetBusyTimeout(100);
    LockHolder holder(db, -1); // until released
    ASSERT_TRUE(holder.locked());
    EXPECT_FALSE(conn.Execute("INSERT INTO t VALUES (?)", {1}));
    EXPECT_EQ(conn.lastErrorCode() & 0xff, SQLITE_BUSY);
    CSQLite3Recordset rows;
    // The lock is exclusive, so a read is expected to fail as well as a write.
    EXPECT_FALSE(conn.Execute("SELECT * FROM t", rows));
    holder.release();
    // Returns only when the child has ended, so its lock is gone before the last INSERT tries
    // again.
    EXPECT_TRUE(holder.wait());
    EXPECT_TRUE(conn.Execute("INSERT INTO t VALUES (?)", {1})) << "usable once the lock is gone";
}

} // namespace
