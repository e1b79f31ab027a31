// What the store tests do to a file with a connection of their own, and how they compare what a
// damaged file (or the folder in its place) held before and after a store dealt with it.
#pragma once

#include "TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

inline void rawExec(const std::string& db, const std::string& sql)
{
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(h);
}

inline std::string snapshot(const std::string& path)
{
    if (std::filesystem::is_directory(path)) {
        std::string listing = "folder:";
        for (const auto& entry : std::filesystem::directory_iterator(path))
            listing +=
                entry.path().filename().string() + "=" + readFile(entry.path().string()) + ";";
        return listing;
    }
    return readFile(path);
}
