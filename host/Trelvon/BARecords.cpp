// Request bodies and answer parsers of the analysis records, written and read with RapidJSON.
#include "Trelvon/BARecords.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

namespace Trelvon {
namespace {

using rapidjson::Value;

// In situ: the parser works on our own copy of the text, so no string is copied twice.
// Iterative: a hostile answer nested a million levels deep must not exhaust the stack.
constexpr unsigned kParseFlags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag;

constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax = std::numeric_limits<int32_t>::max();

int32_t clampToInt32(int64_t v)
{
    return static_cast<int32_t>(v < kMin ? kMin : (v > kMax ? kMax : v));
}

// Builds a document from the reader's events, refusing nesting deeper than an answer can be.
class CDepthLimitedBuilder
{
public:
    explicit CDepthLimitedBuilder(rapidjson::Document& doc) : m_doc(doc) {}

    bool Null() { return m_doc.Null(); }
    bool Bool(bool b) { return m_doc.Bool(b); }
    bool Int(int i) { return m_doc.Int(i); }
    bool Uint(unsigned u) { return m_doc.Uint(u); }
    bool Int64(int64_t i) { return m_doc.Int64(i); }
    bool Uint64(uint64_t u) { return m_doc.Uint64(u); }
    bool Double(double d) { return m_doc.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType len, bool copy)
    {
        return m_doc.RawNumber(s, len, copy);
    }
    bool String(const char* s, rapidjson::SizeType len, bool copy)
    {
        return m_doc.String(s, len, copy);
    }
    bool Key(const char* s, rapidjson::SizeType len, bool copy) { return m_doc.Key(s, len, copy); }
    bool StartObject() { return ++m_depth <= kMaxAnswerDepth && m_doc.StartObject(); }
    bool EndObject(rapidjson::SizeType members)
    {
        --m_depth;
        return m_doc.EndObject(members);
    }
    bool StartArray() { return ++m_depth <= kMaxAnswerDepth && m_doc.StartArray(); }
    bool EndArray(rapidjson::SizeType elements)
    {
        --m_depth;
        return m_doc.EndArray(elements);
    }

private:
    rapidjson::Document& m_doc;
    int m_depth = 0;
};

// One parsed answer: the document keeps pointers into the buffer, so both live together.
class CParsedText
{
public:
    explicit CParsedText(const std::string& text)
    {
        if (text.empty())
            return;
        m_buffer.reset(new char[text.size() + 1]);
        std::memcpy(m_buffer.get(), text.data(), text.size());
        m_buffer[text.size()] = '\0';
        auto generate = [this](rapidjson::Document& doc) {
            CDepthLimitedBuilder builder(doc);
            rapidjson::InsituStringStream stream(m_buffer.get());
            rapidjson::Reader reader;
            m_read = !reader.Parse<kParseFlags>(stream, builder).IsError();
            return m_read;
        };
        m_doc.Populate(generate);
    }
    // Whether the text is well-formed JSON, nested no deeper than an answer can be.
    bool read() const { return m_read; }
    // The object under the root key, or null when the answer is not read or the key is missing.
    const Value* root(const char* key) const
    {
        if (!m_read || !m_doc.IsObject())
            return nullptr;
        auto it = m_doc.FindMember(key);
        if (it == m_doc.MemberEnd() || !it->value.IsObject())
            return nullptr;
        return &it->value;
    }

private:
    std::unique_ptr<char[]> m_buffer;
    rapidjson::Document m_doc;
    bool m_read = false;
};

const Value* findMember(const Value& obj, const char* key)
{
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}

const Value* findArray(const Value& obj, const char* key)
{
    const Value* v = findMember(obj, key);
    return v && v->IsArray() ? v : nullptr;
}

// Any JSON number gives a count: fractions truncated toward zero, out-of-range values clamped.
bool readCount(const Value& v, int32_t& out)
{
    if (v.IsInt()) {
        out = v.GetInt();
        return true;
    }
    if (v.IsInt64()) {
        out = clampToInt32(v.GetInt64());
        return true;
    }
    if (v.IsUint64()) { // above INT64_MAX
        out = static_cast<int32_t>(kMax);
        return true;
    }
    if (v.IsDouble()) {
        const double d = std::trunc(v.GetDouble());
        if (d >= static_cast<double>(kMax))
            out = static_cast<int32_t>(kMax);
        else if (d <= static_cast<double>(kMin))
            out = static_cast<int32_t>(kMin);
        else
            out = static_cast<int32_t>(d);
        return true;
    }
    return false;
}

void readStringList(const Value& owner, const char* key, std::vector<std::string>& out)
{
    const Value* list = findArray(owner, key);
    if (!list)
        return;
    out.reserve(list->Size());
    for (const Value& v : list->GetArray()) {
        // An empty key would make an empty item in an event type list string; it names nothing.
        if (v.IsString() && v.GetStringLength() > 0)
            out.emplace_back(v.GetString(), v.GetStringLength());
    }
}

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void writeString(Writer& w, const char* key, const std::string& value)
{
    w.Key(key);
    w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

template <class Fn> std::string makeBody(const char* rootKey, Fn&& fields)
{
    rapidjson::StringBuffer sb;
    Writer w(sb);
    w.StartObject();
    w.Key(rootKey);
    w.StartObject();
    fields(w);
    w.EndObject();
    w.EndObject();
    return std::string(sb.GetString(), sb.GetSize());
}

} // namespace

// ---- Descriptions
// --------------------------------------------------------------------------------

std::string BADescriptionByTime::Make() const
{
    return makeBody("CountByTimeCond", [this](Writer& w) {
        writeString(w, "startTime", startTime);
        writeString(w, "endTime", endTime);
        writeString(w, "timeSpanType", timeSpanType);
    });
}

std::string BADescriptionByEventType::Make() const
{
    return makeBody("CountByEventTypeCond", [this](Writer& w) {
        writeString(w, "startTime", startTime);
        writeString(w, "endTime", endTime);
    });
}

std::string BADescriptionByTask::Make() const
{
    return makeBody("CountByTaskCond", [this](Writer& w) {
        writeString(w, "startTime", startTime);
        writeString(w, "endTime", endTime);
    });
}

// ---- Answers
// ------------------------------------------------------------------------------------- The three
// count answers are read in one SAX pass straight into the records: no DOM and no copy of the text,
// which for a 100 000-task answer is most of the work. The rules are those of the DOM look-ups they
// replace: the first member of a name decides (a later one is ignored even when the first had the
// wrong type), a malformed text leaves the whole record empty.

namespace {

enum class Frame : uint8_t
{
    Skip,
    Root,
    Result,
    Results,
    Item,
    Counts,
    Entry
};
enum class Role : uint8_t
{
    None,
    Result,
    Results,
    TimeSpan,
    Time,
    TaskID,
    TaskName,
    EventCount,
    EventType,
    Count
};
enum class Answer : uint8_t
{
    ByTime,
    ByEventType,
    ByTask
};

// Buckets of a count by time reserved at once: a month of days.
constexpr size_t kUsualBuckets = 31;
// A list of every event type of the catalogue: 34 keys of about 15 bytes.
constexpr size_t kUsualListEntries = 64;
constexpr size_t kUsualListBytes = 1024;

class CCountHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, CCountHandler>
{
public:
    CCountHandler(Answer answer, BAResultByTime* byTime, BAResultByEventType* byType,
                  BAResultByTask* byTask)
        : m_answer(answer), m_byTime(byTime), m_byType(byType), m_byTask(byTask)
    {
        m_frames.reserve(16);
        m_seen.reserve(16);
        // One block each for a list of the whole catalogue instead of a series of growing ones.
        m_keys.reserve(kUsualListBytes);
        m_list.reserve(kUsualListEntries);
    }

    bool StartObject() { return open(true); }
    bool StartArray() { return open(false); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool EndArray(rapidjson::SizeType) { return close(); }

    bool Key(const char* name, rapidjson::SizeType len, bool)
    {
        m_role = Role::None;
        if (m_frames.empty() || m_frames.back() == Frame::Skip)
            return true;
        Role role = Role::None;
        switch (m_frames.back()) {
        case Frame::Root:
            if (isRootKey(name, len))
                role = Role::Result;
            break;
        case Frame::Result:
            if (m_answer == Answer::ByEventType) {
                if (is(name, len, "eventCount"))
                    role = Role::EventCount;
            } else if (is(name, len, "results")) {
                role = Role::Results;
            } else if (m_answer == Answer::ByTime && is(name, len, "timeSpanType")) {
                role = Role::TimeSpan;
            }
            break;
        case Frame::Item:
            if (is(name, len, "eventCount"))
                role = Role::EventCount;
            else if (m_answer == Answer::ByTime && is(name, len, "time"))
                role = Role::Time;
            else if (m_answer == Answer::ByTask && is(name, len, "taskID"))
                role = Role::TaskID;
            else if (m_answer == Answer::ByTask && is(name, len, "taskName"))
                role = Role::TaskName;
            break;
        case Frame::Entry:
            if (is(name, len, "eventType"))
                role = Role::EventType;
            else if (is(name, len, "count"))
                role = Role::Count;
            break;
        default:
            break;
        }
        // Only the first member of a name counts.
        const uint32_t bit = 1u << static_cast<unsigned>(role);
        if (role != Role::None && !(m_seen.back() & bit)) {
            m_seen.back() |= bit;
            m_role = role;
        }
        return true;
    }

    bool String(const char* text, rapidjson::SizeType len, bool)
    {
        if (!scalarInObject())
            return true;
        switch (m_role) {
        case Role::TimeSpan:
            m_byTime->strTimeSpanType.assign(text, len);
            break;
        case Role::Time:
            m_byTime->vecTimeResult.back().strTime.assign(text, len);
            break;
        case Role::TaskID:
            m_byTask->vecTaskResult.back().strTaskID.assign(text, len);
            break;
        case Role::TaskName:
            m_byTask->vecTaskResult.back().strTaskName.assign(text, len);
            break;
        case Role::EventType:
            m_keys.append(text, len);
            m_entryTypeLen = len;
            m_entryHasType = len > 0;
            break;
        default:
            break;
        }
        m_role = Role::None;
        return true;
    }
    bool Int(int v) { return count(v); }
    bool Uint(unsigned v) { return count(static_cast<int64_t>(v)); }
    bool Int64(int64_t v) { return count(clampToInt32(v)); }
    bool Uint64(uint64_t v)
    {
        return count(v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                         ? kMax
                         : static_cast<int64_t>(v));
    }
    bool Double(double d)
    {
        d = std::trunc(d);
        return count(d >= static_cast<double>(kMax)
                         ? kMax
                         : (d <= static_cast<double>(kMin) ? kMin : static_cast<int64_t>(d)));
    }
    bool Default() // null and booleans: a member of the wrong type
    {
        m_role = Role::None;
        return true;
    }

private:
    template <size_t N>
    static bool is(const char* name, rapidjson::SizeType len, const char (&key)[N])
    {
        return len == N - 1 && std::memcmp(name, key, N - 1) == 0;
    }
    bool isRootKey(const char* name, rapidjson::SizeType len) const
    {
        switch (m_answer) {
        case Answer::ByTime:
            return is(name, len, "CountByTimeResult");
        case Answer::ByEventType:
            return is(name, len, "CountByEventTypeResult");
        default:
            return is(name, len, "CountByTaskResult");
        }
    }
    bool scalarInObject() const
    {
        return !m_frames.empty() && m_frames.back() != Frame::Skip &&
               m_frames.back() != Frame::Results && m_frames.back() != Frame::Counts;
    }
    bool count(int64_t v)
    {
        if (scalarInObject() && m_role == Role::Count) {
            m_entryCount = clampToInt32(v);
            m_entryHasCount = true;
        }
        m_role = Role::None;
        return true;
    }
    EventCountMap* currentMap()
    {
        switch (m_answer) {
        case Answer::ByTime:
            return &m_byTime->vecTimeResult.back().mapEventCount;
        case Answer::ByEventType:
            return &m_byType->mapEventCount;
        default:
            return &m_byTask->vecTaskResult.back().mapEventCount;
        }
    }
    // What a container opened here is: decided by the frame around it and the member it is the
    // value of.
    bool open(bool isObject)
    {
        if (m_frames.size() >= static_cast<size_t>(kMaxAnswerDepth))
            return false;
        Frame next = Frame::Skip;
        if (m_frames.empty()) {
            next = isObject ? Frame::Root : Frame::Skip;
        } else {
            switch (m_frames.back()) {
            case Frame::Results:
                if (isObject) {
                    next = Frame::Item;
                    if (m_answer == Answer::ByTime) {
                        // A month of days in one block instead of six growing ones.
                        if (m_byTime->vecTimeResult.empty())
                            m_byTime->vecTimeResult.reserve(kUsualBuckets);
                        m_byTime->vecTimeResult.emplace_back();
                    } else
                        m_byTask->vecTaskResult.emplace_back();
                }
                break;
            case Frame::Counts:
                if (isObject) {
                    next = Frame::Entry;
                    m_entryHasType = m_entryHasCount = false;
                    m_entryCount = 0;
                    m_entryTypeLen = 0;
                }
                break;
            case Frame::Skip:
            case Frame::Entry:
                break;
            default:
                if (isObject && m_role == Role::Result)
                    next = Frame::Result;
                else if (!isObject && m_role == Role::Results)
                    next = Frame::Results;
                else if (!isObject && m_role == Role::EventCount)
                    next = Frame::Counts;
                break;
            }
        }
        // A member's value that is a container ends what its key meant; an entry's type or count
        // given as a container is no longer read (its bit stays set, so a later one is ignored).
        m_role = Role::None;
        m_frames.push_back(next);
        m_seen.push_back(0);
        return true;
    }
    bool close()
    {
        if (m_frames.empty())
            return false;
        const Frame done = m_frames.back();
        m_frames.pop_back();
        m_seen.pop_back();
        if (done == Frame::Entry) {
            if (!(m_entryHasType && m_entryHasCount)) {
                m_keys.resize(m_keys.size() - m_entryTypeLen); // a skipped entry's key goes again
            } else if (m_answer == Answer::ByEventType) {
                // The only list of its answer: nothing to repeat, so each entry goes in at once.
                insertOne(m_byType->mapEventCount, m_keys, m_entryCount);
                m_keys.clear();
            } else {
                m_list.push_back({m_entryTypeLen, m_entryCount});
            }
        } else if (done == Frame::Counts) {
            if (m_answer != Answer::ByEventType)
                buildMap(*currentMap());
            m_inKeyOrder = true;
        }
        m_role = Role::None;
        return true;
    }

    // One valid entry of the list being read; its key is the next `len` bytes of m_keys.
    struct ListEntry
    {
        uint32_t len;
        int32_t count;
    };
    // Where an entry of the last built list went: the rank of its key in the map, and whether it
    // was the first entry of that key (a later one adds to it).
    struct Slot
    {
        uint32_t rank;
        bool first;
    };

    // Builds a list's map at its end instead of entry by entry. A device sends the same types in
    // the same order in every bucket (and every task), so from the second such list on the map is a
    // copy of the previous one (a tree clone makes no key comparisons) whose counts are then
    // overwritten through the ranks of the keys; only a list that differs is inserted entry by
    // entry. Duplicates add up in arrival order, clamped at each step, as on the insert path.
    void buildMap(EventCountMap& map)
    {
        const EventCountMap* prev = previousMap();
        if (prev && sameListAsPrevious() && (m_slotsValid || findSlots(*prev))) {
            map = *prev;
            m_nodes.clear();
            for (auto& node : map)
                m_nodes.push_back(&node.second);
            for (size_t i = 0; i < m_list.size(); ++i)
                add(*m_nodes[m_slots[i].rank], m_list[i].count, m_slots[i].first);
        } else {
            insertEach(map);
            m_prevKeys.swap(m_keys);
            m_prevList.swap(m_list);
            m_slotsValid = false; // found when (if) the next list repeats this one
        }
        m_prevOwner = ownerIndex();
        m_keys.clear();
        m_list.clear();
    }
    static void add(int32_t& value, int32_t count, bool first)
    {
        value =
            first ? count : clampToInt32(static_cast<int64_t>(value) + static_cast<int64_t>(count));
    }
    void insertEach(EventCountMap& map)
    {
        size_t off = 0;
        for (const ListEntry& e : m_list) {
            m_entryType.assign(m_keys, off, e.len);
            off += e.len;
            insertOne(map, m_entryType, e.count);
        }
    }
    void insertOne(EventCountMap& map, const std::string& key, int32_t count)
    {
        // While a list comes in key order, each new key goes last without a search; after the
        // first key out of order, the list is not checked again.
        if (m_inKeyOrder && (map.empty() || map.rbegin()->first < key)) {
            map.emplace_hint(map.end(), key, count);
        } else {
            m_inKeyOrder = false;
            // Found without a temporary key: the node's key is made only when it is new.
            auto res = map.try_emplace(key, count);
            if (!res.second)
                add(res.first->second, count, false);
        }
    }
    // Where each entry of the previous list went in the map it built: its key's rank among the
    // map's keys in order, and whether it was the first entry of that key. Paid once per answer.
    bool findSlots(const EventCountMap& prev)
    {
        m_keyViews.clear();
        for (const auto& node : prev)
            m_keyViews.emplace_back(node.first);
        m_slots.assign(m_prevList.size(), Slot{0, false});
        m_seenRank.assign(m_keyViews.size(), false);
        size_t off = 0;
        for (size_t i = 0; i < m_prevList.size(); ++i) {
            const std::string_view key(m_prevKeys.data() + off, m_prevList[i].len);
            off += m_prevList[i].len;
            auto it = std::lower_bound(m_keyViews.begin(), m_keyViews.end(), key);
            if (it == m_keyViews.end() || *it != key)
                return false; // not the map this list built: insert it instead
            const auto rank = static_cast<uint32_t>(it - m_keyViews.begin());
            m_slots[i] = {rank, !m_seenRank[rank]};
            m_seenRank[rank] = true;
        }
        m_slotsValid = true;
        return true;
    }
    bool sameListAsPrevious() const
    {
        if (m_list.size() != m_prevList.size() || m_keys != m_prevKeys)
            return false;
        for (size_t i = 0; i < m_list.size(); ++i)
            if (m_list[i].len != m_prevList[i].len)
                return false;
        return true;
    }
    // The record element whose list is being read (by index: the vector may grow meanwhile).
    size_t ownerIndex() const
    {
        switch (m_answer) {
        case Answer::ByTime:
            return m_byTime->vecTimeResult.size() - 1;
        case Answer::ByTask:
            return m_byTask->vecTaskResult.size() - 1;
        default:
            return 0;
        }
    }
    const EventCountMap* previousMap() const
    {
        if (m_prevOwner == kNoOwner || m_prevOwner == ownerIndex())
            return nullptr;
        switch (m_answer) {
        case Answer::ByTime:
            return &m_byTime->vecTimeResult[m_prevOwner].mapEventCount;
        case Answer::ByTask:
            return &m_byTask->vecTaskResult[m_prevOwner].mapEventCount;
        default:
            return nullptr;
        }
    }

    Answer m_answer;
    BAResultByTime* m_byTime;
    BAResultByEventType* m_byType;
    BAResultByTask* m_byTask;
    std::vector<Frame> m_frames;
    std::vector<uint32_t> m_seen; // per open object: which member names were seen
    Role m_role = Role::None;
    uint32_t m_entryTypeLen = 0; // bytes of the open entry's key at the end of m_keys
    int32_t m_entryCount = 0;
    bool m_entryHasType = false;
    bool m_entryHasCount = false;
    bool m_inKeyOrder = true; // the keys of the list being inserted came in ascending order so far

    // The list being read: its keys back to back, its valid entries.
    std::string m_keys;
    std::vector<ListEntry> m_list;
    // The last list that was inserted, whose map holds its keys (the latest copy of it), and where
    // its entries went once a repeat asked for it.
    static constexpr size_t kNoOwner = static_cast<size_t>(-1);
    std::string m_prevKeys;
    std::vector<ListEntry> m_prevList;
    size_t m_prevOwner = kNoOwner;
    std::vector<Slot> m_slots;
    bool m_slotsValid = false;
    // Scratch of buildMap, kept for its capacity.
    std::string m_entryType;
    std::vector<std::string_view> m_keyViews;
    std::vector<bool> m_seenRank;
    std::vector<int32_t*> m_nodes;
};

// Parses `text` into the record; false (and the record is to be dropped) when the text is
// malformed or nested too deep.
bool parseCounts(const std::string& text, Answer answer, BAResultByTime* byTime,
                 BAResultByEventType* byType, BAResultByTask* byTask)
{
    if (text.empty())
        return false;
    // Straight from the caller's text: the handler copies what it keeps anyway, so a writable copy
    // of the whole answer (10 MB for 20 000 tasks) would buy nothing. Like the in-situ reading it
    // replaced, the text ends at its first NUL.
    CCountHandler handler(answer, byTime, byType, byTask);
    rapidjson::Reader reader;
    rapidjson::StringStream stream(text.c_str());
    return !reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler).IsError();
}

} // namespace

BAResultByTime::BAResultByTime(const std::string& text)
{
    Parse(text);
}

bool BAResultByTime::Parse(const std::string& text)
{
    BAResultByTime result;
    const bool read = parseCounts(text, Answer::ByTime, &result, nullptr, nullptr);
    if (!read)
        result = BAResultByTime();
    *this = std::move(result);
    return read;
}

BAResultByEventType::BAResultByEventType(const std::string& text)
{
    Parse(text);
}

bool BAResultByEventType::Parse(const std::string& text)
{
    BAResultByEventType result;
    const bool read = parseCounts(text, Answer::ByEventType, nullptr, &result, nullptr);
    if (!read)
        result = BAResultByEventType();
    *this = std::move(result);
    return read;
}

BAResultByTask::BAResultByTask(const std::string& text)
{
    Parse(text);
}

bool BAResultByTask::Parse(const std::string& text)
{
    BAResultByTask result;
    const bool read = parseCounts(text, Answer::ByTask, nullptr, nullptr, &result);
    if (!read)
        result = BAResultByTask();
    *this = std::move(result);
    return read;
}

BASupportEvents::BASupportEvents(const std::string& text)
{
    Parse(text);
}

bool BASupportEvents::Parse(const std::string& text)
{
    BASupportEvents result;
    const CParsedText parsed(text);
    if (const Value* root = parsed.root("AnalysisResultCap")) {
        readStringList(*root, "supportEventTypes", result.vecSupportEvents);
        readStringList(*root, "timeSpanTypes", result.vecTimeSpanTypes);
        int32_t days = 0;
        if (const Value* v = findMember(*root, "maxTimeRangeDays"); v && readCount(*v, days))
            result.iMaxTimeRangeDays = days;
    }
    *this = std::move(result);
    return parsed.read();
}

} // namespace Trelvon
