// SQLite event store of the simulator, its counts per local day, and the three aggregates the
// device protocol asks for.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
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

// A bucket of countByTime: a local day, or a local hour.
struct DayBucket
{
    int64_t dayStart = 0; // first instant of the local day (or hour)
    std::string label;    // local midnight (or the hour's local start) as a time text
    TypeCounts counts;
};

enum class TimeSpan
{
    Day,
    Hour
};

struct TaskCounts
{
    std::string taskId;
    std::string taskName;
    TypeCounts counts;
};

// The error of an answer that waited longer than its bound for the store to be prepared.
extern const char* const kPreparingError;

class EventStore
{
public:
    EventStore() = default;
    ~EventStore(); // ends a preparation still running (it is rolled back and made again next time)
    EventStore(const EventStore&) = delete;
    EventStore& operator=(const EventStore&) = delete;

    // What open() does with a store that lacks its indexes or up-to-date counts (written by an
    // older simulator or another program, or counts of another format): prepare it at once, or
    // leave that to prepareInBackground() or the first answer.
    enum class Prepare
    {
        Now,
        Later
    };
    // Creates the tables where missing.
    bool open(const std::string& path, std::string* error, Prepare prepare = Prepare::Now);
    // Whether the store lacks its indexes or up-to-date counts.
    bool needsPreparing();
    // Prepares the store on a thread of its own, in transactions (a preparation that ends half-way
    // leaves the store as it was). Answers asked meanwhile wait for it, at most `answerWait` each,
    // then fail with kPreparingError. Answers asked after this returns wait for the preparation.
    // `done` is called on that thread when it ends, with the time it took.
    using PreparedCallback = std::function<void(bool ok, const std::string& error, double seconds)>;
    void prepareInBackground(std::chrono::milliseconds answerWait, PreparedCallback done);
    int64_t eventCount();
    bool clear(std::string* error);
    // One transaction for the whole batch and its counts per day and hour.
    bool insert(const std::vector<Event>& events, std::string* error);

    // Periods are closed: start <= time <= end, at any second. Whole local days are answered from
    // the counts per day, whole hours of the days cut at the ends from the counts per hour, the
    // rest from the events.
    // Buckets of local days or local hours (an hour that daylight saving repeats is two buckets,
    // one that it skips none); the first and the last are cut to the period.
    bool countByTime(int64_t start, int64_t end, std::vector<DayBucket>& out, std::string* error,
                     TimeSpan span = TimeSpan::Day);
    bool countByEventType(int64_t start, int64_t end, TypeCounts& out, std::string* error);
    bool countByTask(int64_t start, int64_t end, std::vector<TaskCounts>& out, std::string* error);

private:
    bool exec(const char* sql, std::string* error);
    // Takes m_mutex for an answer: at once, or within the bound while a preparation runs.
    bool lockForAnswer(std::unique_lock<std::timed_mutex>& lock, std::string* error);
    // Makes the indexes and the counts where they are missing or stale.
    bool prepare(std::string* error);
    bool hasIndexes();
    // True, with the reason, once the destructor has begun: a preparation stops between steps.
    bool closing(std::string* error);
    // Whether the counts no longer follow the events.
    bool isStale();
    // Whether the counts per day near [start, end] were made with the zone rules now in force.
    bool zoneAgrees(int64_t start, int64_t end);
    // Makes the counts per day and hour again from the events, in one transaction.
    bool summarise(std::string* error);
    // Opens the read transaction of an answer over counts that are up to date for the period.
    bool beginAnswer(int64_t start, int64_t end, std::string* error);

    sqlite3* m_db = nullptr;
    std::timed_mutex m_mutex; // one connection, shared by the server's worker threads
    std::thread m_preparer;
    std::atomic<bool> m_preparing{false};
    std::atomic<bool> m_closing{false}; // the store is being destroyed: a preparation gives up
    std::chrono::milliseconds m_answerWait{0};
};

} // namespace devicesim
