// Analysis records of the statistics protocol: request descriptions (Make) and answers (Parse),
// over RapidJSON.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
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

// One analysis task of the count by task, standing alone (to build a list from; a list's own
// tasks are read through BAResultTaskRef).
struct BAResultTask
{
    std::string strTaskID;       // "taskID"
    std::string strTaskName;     // "taskName"
    EventCountMap mapEventCount; // "eventCount"
};

class BATaskList;

// An iterator that walks its owner by index and makes each element when dereferenced
// (`Derived::operator*`); `->` reaches a member of that element.
template <class Derived, class Owner, class Value> class BAIndexIterator
{
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using reference = Value;
    struct pointer
    {
        Value value;
        const Value* operator->() const { return &value; }
    };

    BAIndexIterator() = default;
    pointer operator->() const { return pointer{*self()}; }
    Value operator[](difference_type n) const { return *(self() + n); }
    Derived& operator++()
    {
        ++m_at;
        return self();
    }
    Derived operator++(int)
    {
        Derived was = self();
        ++m_at;
        return was;
    }
    Derived& operator--()
    {
        --m_at;
        return self();
    }
    Derived& operator+=(difference_type n)
    {
        m_at += n;
        return self();
    }
    friend Derived operator+(Derived it, difference_type n) { return it += n; }
    friend difference_type operator-(const Derived& a, const Derived& b)
    {
        return static_cast<difference_type>(a.m_at) - static_cast<difference_type>(b.m_at);
    }
    friend bool operator==(const Derived& a, const Derived& b) { return a.m_at == b.m_at; }
    friend bool operator!=(const Derived& a, const Derived& b) { return a.m_at != b.m_at; }

protected:
    BAIndexIterator(const Owner* owner, size_t at) : m_owner(owner), m_at(at) {}
    Derived& self() { return static_cast<Derived&>(*this); }
    const Derived& self() const { return static_cast<const Derived&>(*this); }
    const Owner* m_owner = nullptr;
    size_t m_at = 0;
};

// One task's counts where its list keeps them: EventCountMap's reading interface (byte-wise key
// order, each key once), its entries (key, count) pairs made when read.
class BATaskCounts
{
public:
    using key_type = std::string_view;
    using mapped_type = int32_t;
    using value_type = std::pair<std::string_view, int32_t>;
    using size_type = size_t;

    class const_iterator : public BAIndexIterator<const_iterator, BATaskList, value_type>
    {
    public:
        const_iterator() = default;
        inline value_type operator*() const;

    private:
        friend class BATaskCounts;
        const_iterator(const BATaskList* list, size_t at) : BAIndexIterator(list, at) {}
    };
    using iterator = const_iterator;

    BATaskCounts() = default;

    bool empty() const { return m_begin == m_end; }
    size_t size() const { return m_end - m_begin; }
    const_iterator begin() const { return {m_list, m_begin}; }
    const_iterator end() const { return {m_list, m_end}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    inline const_iterator find(std::string_view key) const;
    size_t count(std::string_view key) const { return find(key) == end() ? 0 : 1; }
    int32_t at(std::string_view key) const
    {
        const auto it = find(key);
        if (it == end())
            throw std::out_of_range("BATaskCounts::at");
        return it->second;
    }
    // Whether `other` holds the same keys in the same order; cheap for two tasks of one list
    // (their key indexes are compared), which a reader of many lists uses to reuse its work.
    inline bool sameKeysAs(const BATaskCounts& other) const;
    EventCountMap toMap() const
    {
        EventCountMap map;
        map.reserve(size());
        for (const value_type& e : *this)
            map.entries().emplace_back(std::string(e.first), e.second);
        return map;
    }

    friend bool operator==(const BATaskCounts& a, const BATaskCounts& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const BATaskCounts& a, const EventCountMap& b)
    {
        if (a.size() != b.size())
            return false;
        auto j = b.begin();
        for (const value_type& e : a) {
            if (e.first != j->first || e.second != j->second)
                return false;
            ++j;
        }
        return true;
    }
    friend bool operator==(const EventCountMap& a, const BATaskCounts& b) { return b == a; }
    friend bool operator!=(const BATaskCounts& a, const BATaskCounts& b) { return !(a == b); }
    friend bool operator!=(const BATaskCounts& a, const EventCountMap& b) { return !(a == b); }
    friend bool operator!=(const EventCountMap& a, const BATaskCounts& b) { return !(b == a); }

private:
    friend class BATaskList;
    BATaskCounts(const BATaskList* list, size_t begin, size_t end)
        : m_list(list), m_begin(begin), m_end(end)
    {
    }
    const BATaskList* m_list = nullptr;
    size_t m_begin = 0;
    size_t m_end = 0;
};

// A task of a list as it is read: views into the list, valid until the list changes (as a
// vector's references are).
struct BAResultTaskRef
{
    std::string_view strTaskID;
    std::string_view strTaskName;
    BATaskCounts mapEventCount;

    BAResultTask toTask() const
    {
        return BAResultTask{std::string(strTaskID), std::string(strTaskName),
                            mapEventCount.toMap()};
    }
};

// The tasks of a count by task, in the answer's order. An answer of 100 000 tasks holds a
// million counts: one block for all counts (key index and count, 8 bytes each), one for all
// texts and one row per task, instead of a list and texts per task and a string per key; the
// event type keys are kept once each in the list's key table. Read through BAResultTaskRef
// (what indexing and iterating give); built by appending tasks.
class BATaskList
{
public:
    class const_iterator : public BAIndexIterator<const_iterator, BATaskList, BAResultTaskRef>
    {
    public:
        const_iterator() = default;
        BAResultTaskRef operator*() const { return (*m_owner)[m_at]; }

    private:
        friend class BATaskList;
        const_iterator(const BATaskList* list, size_t at) : BAIndexIterator(list, at) {}
    };
    using iterator = const_iterator;
    using value_type = BAResultTaskRef;
    using size_type = size_t;

    BATaskList() = default;
    BATaskList(std::initializer_list<BAResultTask> tasks) { assign(tasks.begin(), tasks.end()); }
    BATaskList(const std::vector<BAResultTask>& tasks) { assign(tasks.begin(), tasks.end()); }

    bool empty() const { return m_rows.empty(); }
    size_t size() const { return m_rows.size(); }
    void clear();
    // Room for `tasks` tasks (and, when given, `counts` counts and `textBytes` of IDs and names).
    void reserve(size_t tasks, size_t counts = 0, size_t textBytes = 0);
    size_t capacity() const { return m_rows.capacity(); }

    BAResultTaskRef operator[](size_t i) const
    {
        const Row& r = m_rows[i];
        const size_t end = i + 1 < m_rows.size() ? m_rows[i + 1].countsBegin : m_counts.size();
        return BAResultTaskRef{std::string_view(m_text.data() + r.idAt, r.idLength),
                               std::string_view(m_text.data() + r.nameAt, r.nameLength),
                               BATaskCounts(this, r.countsBegin, end)};
    }
    BAResultTaskRef at(size_t i) const
    {
        if (i >= m_rows.size())
            throw std::out_of_range("BATaskList::at");
        return (*this)[i];
    }
    BAResultTaskRef front() const { return (*this)[0]; }
    BAResultTaskRef back() const { return (*this)[m_rows.size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_rows.size()}; }

    // Appends a task; its counts are copied in their (key) order.
    void push_back(const BAResultTask& task)
    {
        append(task.strTaskID, task.strTaskName, task.mapEventCount);
    }
    void append(const BAResultTaskRef& task)
    {
        append(task.strTaskID, task.strTaskName, task.mapEventCount);
    }
    template <class Counts>
    void append(std::string_view id, std::string_view name, const Counts& counts)
    {
        openTask();
        setText(0, id);
        setText(1, name);
        for (const auto& e : counts)
            addCount(internKey(e.first), e.second);
    }
    template <class It> void assign(It first, It last)
    {
        clear();
        for (; first != last; ++first)
            push_back(*first);
    }

    // For readers that build the list in place: openTask() starts the next task, with empty
    // texts and no count; setText(0 for the ID, 1 for the name) sets one of its texts once;
    // addCount appends a count to it, in ascending key order and each key once (the caller sees
    // to that). internKey gives a key's index in the key table, added when new.
    void openTask();
    void setText(int slot, std::string_view text);
    uint32_t internKey(std::string_view key);
    void addCount(uint32_t key, int32_t count) { m_counts.push_back(Count{key, count}); }
    std::string_view key(uint32_t index) const { return m_keys[index]; }
    size_t keyCount() const { return m_keys.size(); }

    friend bool operator==(const BATaskList& a, const BATaskList& b);
    friend bool operator!=(const BATaskList& a, const BATaskList& b) { return !(a == b); }

private:
    friend class BATaskCounts;
    struct Row
    {
        size_t idAt = 0;
        size_t nameAt = 0;
        uint32_t idLength = 0;
        uint32_t nameLength = 0;
        size_t countsBegin = 0; // the task's counts end where the next task's begin
    };
    struct Count
    {
        uint32_t key;
        int32_t count;
    };

    std::vector<Row> m_rows;
    std::vector<Count> m_counts;
    std::string m_text;              // every task's ID and name, back to back
    std::vector<std::string> m_keys; // the key table
    std::unordered_map<std::string, uint32_t> m_keyIndex; // key → its index in m_keys
};

BATaskCounts::value_type BATaskCounts::const_iterator::operator*() const
{
    const BATaskList::Count& c = m_owner->m_counts[m_at];
    return {m_owner->m_keys[c.key], c.count};
}

BATaskCounts::const_iterator BATaskCounts::find(std::string_view key) const
{
    const_iterator first = begin();
    size_t n = size();
    while (n > 0) { // lower bound over the keys, which are in byte order
        const size_t half = n / 2;
        const_iterator mid = first + static_cast<std::ptrdiff_t>(half);
        if ((*mid).first < key) {
            first = mid + 1;
            n -= half + 1;
        } else {
            n = half;
        }
    }
    return first != end() && (*first).first == key ? first : end();
}

bool BATaskCounts::sameKeysAs(const BATaskCounts& other) const
{
    if (size() != other.size())
        return false;
    if (m_list == other.m_list) {
        for (size_t i = 0; i < size(); ++i)
            if (m_list->m_counts[m_begin + i].key != m_list->m_counts[other.m_begin + i].key)
                return false;
        return true;
    }
    auto j = other.begin();
    for (const value_type& e : *this) {
        if (e.first != (*j).first)
            return false;
        ++j;
    }
    return true;
}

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
    BATaskList vecTaskResult; // "results", in the answer's order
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
