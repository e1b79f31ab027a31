// Bulk loader of the benchmark stores: the simulator's schema, one transaction, one prepared
// insert.
#include "BenchStore.h"

#include "BenchData.h"
#include "EventStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>

namespace bench {

int64_t fixedDayStart(int day)
{
    // Widened before the multiplication, so large day numbers do not overflow int. The last second
    // of a 7-day period is fixedDayStart(7) - 1 = 1704671999.
    return 1704067200LL + static_cast<int64_t>(day) * 86400;
}

namespace {

// Must run before sqlite3_close(), because the message is read from the connection. The constant
// false lets a caller return the call directly.
bool fail(std::string* error, const std::string& what, sqlite3* db)
{
    if (error)
        *error = what + ": " + (db ? sqlite3_errmsg(db) : "no database");
    return false;
}

// A store that cannot be opened gives -1, which matches no valid expected count, so ensureStore()
// builds it anew.
int64_t countRows(const std::string& path)
{
    devicesim::EventStore store;
    std::string error;
    if (!store.open(path, &error))
        return -1;
    return store.eventCount();
}

} // namespace

bool ensureStore(const std::string& path, const StoreSpec& spec, std::string* error)
{
    const int64_t expected = spec.perTaskType ? static_cast<int64_t>(spec.tasks) *
                                                    static_cast<int64_t>(spec.types.size())
                                              : spec.events;
    std::error_code ec;
    // Only the number of events is compared. After changing the types, seed or period of a spec
    // with the same total, delete the file or the old events are reused.
    if (std::filesystem::exists(path, ec) && countRows(path) == expected)
        return true;

    const std::string tmp = path + ".tmp";
    // Rows left by an interrupted build would otherwise be added to the new ones.
    std::filesystem::remove(tmp, ec);
    {
        // The simulator creates its table and indexes; the loader then drops the indexes so that
        // they are built once, after the rows, when the simulator's open() runs again.
        devicesim::EventStore schema;
        if (!schema.open(tmp, error))
            return false;
    }
    std::fprintf(stderr, "bench: building %s (%lld events)...\n", path.c_str(),
                 static_cast<long long>(expected));
    const double t0 = nowMs();
    sqlite3* db = nullptr;
    if (sqlite3_open(tmp.c_str(), &db) != SQLITE_OK)
        return fail(error, "open", db);
    auto exec = [&](const char* sql) {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    // Without a journal or syncing, a crash can ruin the file. That is acceptable only because it
    // is still the temporary one. The journal mode has to be set before BEGIN, as it cannot change
    // inside a transaction.
    bool ok = exec("PRAGMA journal_mode=OFF") && exec("PRAGMA synchronous=OFF") &&
              exec("DROP INDEX IF EXISTS idx_events_time_type") &&
              exec("DROP INDEX IF EXISTS idx_events_time_task") && exec("BEGIN");
    sqlite3_stmt* st = nullptr;
    ok = ok &&
         sqlite3_prepare_v2(
             db, "INSERT INTO events(time, task_id, task_name, event_type) VALUES(?1, ?2, ?3, ?4)",
             -1, &st, nullptr) == SQLITE_OK;
    if (!ok) {
        sqlite3_finalize(st);
        fail(error, "prepare", db);
        sqlite3_close(db);
        return false;
    }
    // Filled completely before the first insert: the statement is bound to pointers into these
    // strings.
    std::vector<std::string> ids, names;
    for (int t = 0; t < spec.tasks; ++t) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "task-%06d", t + 1);
        ids.emplace_back(buf);
        std::snprintf(buf, sizeof buf, "Camera %06d", t + 1);
        names.emplace_back(buf);
    }
    Lcg rng(spec.seed);
    // Both ends count, hence the + 1: seven whole days give 604800 possible seconds. The end must
    // not lie before the start, or the remainder below has no valid divisor.
    const uint64_t span = static_cast<uint64_t>(spec.end - spec.start + 1);
    auto insert = [&](int task, size_t type) {
        const int64_t when =
            spec.start +
            static_cast<int64_t>(((static_cast<uint64_t>(rng.next()) << 31) ^ rng.next()) % span);
        sqlite3_bind_int64(st, 1, when);
        // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so ids, names
        // and spec.types must stay unchanged until the statement is finalized.
        sqlite3_bind_text(st, 2, ids[static_cast<size_t>(task)].c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, names[static_cast<size_t>(task)].c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, spec.types[type].c_str(), -1, SQLITE_STATIC);
        const bool done = sqlite3_step(st) == SQLITE_DONE;
        // A stepped statement must be reset before it accepts new bindings for the next row.
        sqlite3_reset(st);
        return done;
    };
    if (spec.perTaskType) {
        for (int t = 0; ok && t < spec.tasks; ++t)
            for (size_t k = 0; ok && k < spec.types.size(); ++k)
                ok = insert(t, k);
    } else {
        // Tasks and types must both be non-empty here, since below() divides by their number.
        for (int64_t i = 0; ok && i < spec.events; ++i)
            ok = insert(static_cast<int>(rng.below(static_cast<uint32_t>(spec.tasks))),
                        rng.below(static_cast<uint32_t>(spec.types.size())));
    }
    sqlite3_finalize(st);
    // Skipped after a failed insert; a failing COMMIT is reported under the same "insert" label.
    ok = ok && exec("COMMIT");
    if (!ok) {
        fail(error, "insert", db);
        sqlite3_close(db);
        return false;
    }
    sqlite3_close(db);
    {
        devicesim::EventStore indexed; // recreates the simulator's indexes
        if (!indexed.open(tmp, error))
            return false;
    }
    // Last step on purpose: until here an earlier store at path is untouched, and a build that
    // fails leaves only the temporary file behind.
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        if (error)
            *error = "rename: " + ec.message();
        return false;
    }
    std::fprintf(stderr, "bench: built %s in %.1f s\n", path.c_str(), (nowMs() - t0) / 1000.0);
    return true;
}

} // namespace bench
