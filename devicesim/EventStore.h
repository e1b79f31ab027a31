// SQLite event store of the simulator and the three aggregates the device protocol asks for.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace devicesim {

struct Event
{
    int64_t time = 0; // unix seconds
    std::string taskId;
    std::string taskName;
    std::string eventType;
};

using TypeCounts = std::vector<std::pair<std::string, int64_t>>; // by count descending, then type

struct DayBucket
{
    int64_t dayStart = 0; // first instant of the local day
    std::string label;    // local midnight as a time text
    TypeCounts counts;
};

struct TaskCounts
{
    std::string taskId;
    std::string taskName;
    TypeCounts counts;
};

class EventStore
{
public:
    EventStore() = default;
    ~EventStore();
    EventStore(const EventStore&) = delete;
    EventStore& operator=(const EventStore&) = delete;

    bool open(const std::string& path, std::string* error);
    int64_t eventCount();
    bool clear(std::string* error);
    // One transaction for the whole batch.
    bool insert(const std::vector<Event>& events, std::string* error);

    // Periods are closed: start <= time <= end.
    bool countByTime(int64_t start, int64_t end, std::vector<DayBucket>& out, std::string* error);
    bool countByEventType(int64_t start, int64_t end, TypeCounts& out, std::string* error);
    bool countByTask(int64_t start, int64_t end, std::vector<TaskCounts>& out, std::string* error);

private:
    bool exec(const char* sql, std::string* error);
    // Runs `sql` with ?1 = start and ?2 = end and hands every row to `row`.
    bool streamPeriod(const char* sql, int64_t start, int64_t end,
                      const std::function<void(sqlite3_stmt*)>& row, std::string* error);

    sqlite3* m_db = nullptr;
    std::mutex m_mutex; // one connection, shared by the server's worker threads
};

} // namespace devicesim
