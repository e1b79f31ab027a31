// SQLite event store of the simulator, its counts per local day, and the three aggregates the
// device protocol asks for.
#pragma once

#include <cstdint>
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

    // Creates the tables where missing; a store without up-to-date counts (written by an older
    // simulator or another program, or counts of another format) is counted once here.
    bool open(const std::string& path, std::string* error);
    int64_t eventCount();
    bool clear(std::string* error);
    // One transaction for the whole batch and its counts per day and hour.
    bool insert(const std::vector<Event>& events, std::string* error);

    // Periods are closed: start <= time <= end, at any second. Whole local days are answered from
    // the counts per day, whole hours of the days cut at the ends from the counts per hour, the
    // rest from the events.
    bool countByTime(int64_t start, int64_t end, std::vector<DayBucket>& out, std::string* error);
    bool countByEventType(int64_t start, int64_t end, TypeCounts& out, std::string* error);
    bool countByTask(int64_t start, int64_t end, std::vector<TaskCounts>& out, std::string* error);

private:
    bool exec(const char* sql, std::string* error);
    // Whether the counts no longer follow the events.
    bool isStale();
    // Whether the counts per day near [start, end] were made with the zone rules now in force.
    bool zoneAgrees(int64_t start, int64_t end);
    // Makes the counts per day and hour again from the events, in one transaction.
    bool summarise(std::string* error);
    // Opens the read transaction of an answer over counts that are up to date for the period.
    bool beginAnswer(int64_t start, int64_t end, std::string* error);

    sqlite3* m_db = nullptr;
    std::mutex m_mutex; // one connection, shared by the server's worker threads
};

} // namespace devicesim
