// Read-only queries over the simulator's event store, for tests that check its answers against it.
#pragma once

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

// Opens a SQLite file read-only and keeps that one connection until destruction. Each rows() call
// prepares, binds, steps and finalizes its own statement. A failed open leaves m_db null, which
// ok() reports and rows() turns into a test failure.
class EventDb
{
public:
    explicit EventDb(const std::string& path)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            // SQLite usually hands back a connection even when opening fails, and it has to be
            // closed too.
            sqlite3_close(m_db);
            m_db = nullptr;
        }
        // Lets a query wait up to 5 seconds for another connection's lock.
        if (m_db)
            sqlite3_busy_timeout(m_db, 5000);
    }
    ~EventDb() { sqlite3_close(m_db); }
    EventDb(const EventDb&) = delete;
    EventDb& operator=(const EventDb&) = delete;

    bool ok() const { return m_db != nullptr; }

    // Every row of a query over [start, end] (bound as ?1, ?2), columns as texts.
    std::vector<std::vector<std::string>> rows(const char* sql, int64_t start, int64_t end) const
    {
        std::vector<std::vector<std::string>> out;
        sqlite3_stmt* st = nullptr;
        if (!m_db || sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
            // Marks the test failed without ending it; the caller goes on with an empty result.
            ADD_FAILURE() << (m_db ? sqlite3_errmsg(m_db) : "store not open");
            return out;
        }
        sqlite3_bind_int64(st, 1, start);
        sqlite3_bind_int64(st, 2, end);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                // SQL NULL arrives as a null pointer, so it reads the same as an empty text.
                row.emplace_back(text ? text : "");
            }
            out.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* m_db = nullptr;
};
