// Builds the simulator's event stores that the benchmarks query, once, and keeps them between runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct StoreSpec
{
    int64_t events = 0; // rows to insert (at least one per task and type when perTaskType)
    int tasks = 0;
    std::vector<std::string> types;
    int64_t start = 0;        // unix seconds, first instant of the period the events fall into
    int64_t end = 0;          // last instant
    bool perTaskType = false; // exactly one event of every type for every task (events ignored)
    uint64_t seed = 1;
};

// The store at `path` with the simulator's own schema: reused when it already holds the expected
// number of events, else built into path + ".tmp" and renamed. Prints progress on stderr.
bool ensureStore(const std::string& path, const StoreSpec& spec, std::string* error);

// 2024-01-01T00:00:00Z + days.
int64_t fixedDayStart(int day);

} // namespace bench
