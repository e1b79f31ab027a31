// Analysis records of the statistics protocol: request descriptions (Make) and answers (Parse),
// over RapidJSON.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Trelvon {

// Event type key → count. Byte-wise order of the keys; counts are clamped to the signed 32-bit
// range. A sorted vector rather than a tree: an answer of 100 000 tasks holds a million of these
// entries, and one block per list (instead of one node per entry) is most of the reading's cost.
// The part of std::map's interface the readers use; a key inserted again keeps the first value,
// as std::map's insert does.
class EventCountMap
{
public:
    using key_type = std::string;
    using mapped_type = int32_t;
    using value_type = std::pair<std::string, int32_t>;
    using Entries = std::vector<value_type>;
    using iterator = Entries::iterator;
    using const_iterator = Entries::const_iterator;
    using const_reverse_iterator = Entries::const_reverse_iterator;
    using size_type = size_t;

    EventCountMap() = default;
    EventCountMap(std::initializer_list<value_type> entries)
    {
        for (const value_type& e : entries)
            insert(e);
    }

    bool empty() const { return m_entries.empty(); }
    size_t size() const { return m_entries.size(); }
    void clear() { m_entries.clear(); }
    void reserve(size_t n) { m_entries.reserve(n); }

    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    const_iterator cbegin() const { return m_entries.begin(); }
    const_iterator cend() const { return m_entries.end(); }
    const_reverse_iterator rbegin() const { return m_entries.rbegin(); }
    const_reverse_iterator rend() const { return m_entries.rend(); }

    iterator find(std::string_view key)
    {
        auto it = lowerBound(key);
        return it != m_entries.end() && it->first == key ? it : m_entries.end();
    }
    const_iterator find(std::string_view key) const
    {
        return const_cast<EventCountMap*>(this)->find(key);
    }
    size_t count(std::string_view key) const { return find(key) == end() ? 0 : 1; }
    const int32_t& at(std::string_view key) const
    {
        const auto it = find(key);
        if (it == end())
            throw std::out_of_range("EventCountMap::at");
        return it->second;
    }
    int32_t& operator[](std::string_view key) { return try_emplace(key, 0).first->second; }

    std::pair<iterator, bool> insert(const value_type& entry)
    {
        return try_emplace(entry.first, entry.second);
    }
    std::pair<iterator, bool> try_emplace(std::string_view key, int32_t value)
    {
        auto it = lowerBound(key);
        if (it != m_entries.end() && it->first == key)
            return {it, false};
        return {m_entries.emplace(it, std::string(key), value), true};
    }
    size_t erase(std::string_view key)
    {
        const auto it = find(key);
        if (it == m_entries.end())
            return 0;
        m_entries.erase(it);
        return 1;
    }
    iterator erase(const_iterator it) { return m_entries.erase(it); }

    // For readers that build the list themselves: entries appended in ascending key order, each
    // key once (checked by sortedAndUnique()).
    Entries& entries() { return m_entries; }
    const Entries& entries() const { return m_entries; }
    bool sortedAndUnique() const
    {
        for (size_t i = 1; i < m_entries.size(); ++i)
            if (!(m_entries[i - 1].first < m_entries[i].first))
                return false;
        return true;
    }

    friend bool operator==(const EventCountMap& a, const EventCountMap& b)
    {
        return a.m_entries == b.m_entries;
    }
    friend bool operator!=(const EventCountMap& a, const EventCountMap& b) { return !(a == b); }

private:
    iterator lowerBound(std::string_view key)
    {
        return std::lower_bound(
            m_entries.begin(), m_entries.end(), key,
            [](const value_type& e, std::string_view k) { return std::string_view(e.first) < k; });
    }

    Entries m_entries;
};

// clang-format off
// ---- Request descriptions -----------------------------------------------------------------------
// clang-format on
// Make() returns the request body of the device protocol; strings are JSON-escaped by the writer.

struct BADescriptionByTime
{
    std::string startTime;
    std::string endTime;
    std::string timeSpanType = "day";
    // {"CountByTimeCond":{"startTime":"...","endTime":"...","timeSpanType":"day"}}
    std::string Make() const;
};

struct BADescriptionByEventType
{
    std::string startTime;
    std::string endTime;
    // {"CountByEventTypeCond":{"startTime":"...","endTime":"..."}}
    std::string Make() const;
};

struct BADescriptionByTask
{
    std::string startTime;
    std::string endTime;
    // {"CountByTaskCond":{"startTime":"...","endTime":"..."}}
    std::string Make() const;
};

// clang-format off
// ---- Answers ------------------------------------------------------------------------------------
// clang-format on
// Each answer record is built from the device's JSON text (the empty text gives the empty record).
// Parse(text) replaces the whole record with what the text holds; it never throws. It returns
// whether the text was read: false for malformed JSON (the empty text too) and for nesting deeper
// than any answer (kMaxAnswerDepth), which leave the record empty. In a text that was read, a
// missing or mistyped container reads as empty; counts are truncated to integers and clamped to
// int32; an entry without a non-empty string eventType, or whose count is not a number, is skipped;
// the same eventType twice in one list adds up (clamped).

// Deeper than any answer of the protocol; a deeper text is not an answer.
constexpr int kMaxAnswerDepth = 64;

// Device-supplied texts (task names and IDs, event type keys, times) reach tables, logs and CSV
// files: each control character in them (U+0000 to U+001F and U+007F, NUL included) is read as
// this replacement character, and the record counts the texts that had one.
constexpr char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD

// A count too large for any number type (a hundred thousand digits) is clamped like any other
// out-of-range count instead of making the answer unreadable.

// One time bucket of the count by time.
struct BAResultEventType
{
    std::string strTime;         // "time": the bucket's local midnight as a time text
    EventCountMap mapEventCount; // "eventCount"
};

// One analysis task of the count by task.
struct BAResultTask
{
    std::string strTaskID;       // "taskID"
    std::string strTaskName;     // "taskName"
    EventCountMap mapEventCount; // "eventCount"
};

struct BAResultByTime
{
    std::string strTimeSpanType;                  // "timeSpanType" of the answer ("day")
    std::vector<BAResultEventType> vecTimeResult; // "results", in the answer's order
    size_t nCleanedTexts = 0; // texts whose control characters were replaced (see kReplacement)

    BAResultByTime() = default;
    explicit BAResultByTime(const std::string& text);
    bool Parse(const std::string& text);
};

struct BAResultByEventType
{
    EventCountMap mapEventCount; // "eventCount"
    size_t nCleanedTexts = 0;    // keys whose control characters were replaced

    BAResultByEventType() = default;
    explicit BAResultByEventType(const std::string& text);
    bool Parse(const std::string& text);
};

struct BAResultByTask
{
    std::vector<BAResultTask> vecTaskResult; // "results", in the answer's order
    size_t nCleanedTexts = 0; // names and IDs whose control characters were replaced

    BAResultByTask() = default;
    explicit BAResultByTask(const std::string& text);
    bool Parse(const std::string& text);
};

// The readers keep their working buffers per thread for the next answer (up to 64 MiB of answer:
// fresh buffers cost more than the reading). A caller done with answers for a while (a search
// that has read all of its own) gives this thread's back with this, before what it read is used.
void releaseReaderBuffers();

// The capability answer: supportEventTypes in their order (non-string elements skipped).
struct BASupportEvents
{
    std::vector<std::string> vecSupportEvents; // "supportEventTypes"
    int32_t iMaxTimeRangeDays = 0;             // "maxTimeRangeDays", 0 when absent
    std::vector<std::string> vecTimeSpanTypes; // "timeSpanTypes"

    BASupportEvents() = default;
    explicit BASupportEvents(const std::string& text);
    bool Parse(const std::string& text);
};

} // namespace Trelvon
