// Request bodies and answer parsers of the analysis records, written and read with RapidJSON.
#include "Trelvon/BARecords.h"

#include "AnswerReaders.h"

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

using detail::clampToInt32;
using detail::truncateToInt32;

using detail::assignClean;

// The parser refuses a number beyond the range of a double (a count of a hundred thousand digits,
// 1e400) and with it the whole answer. Such an answer is read again from a copy in which each of
// those numbers is written as +-1e300, which the clamping makes the largest count like any other.
bool numberTooBig(const rapidjson::ParseResult& result)
{
    return result.Code() == rapidjson::kParseErrorNumberTooBig;
}

bool isNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

std::string withHugeNumbersTamed(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') { // a string, escapes included, as it is
            size_t j = i + 1;
            while (j < text.size() && text[j] != '"')
                j += text[j] == '\\' ? 2 : 1;
            j = std::min(j + 1, text.size());
            out.append(text, i, j - i);
            i = j;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t j = i;
            while (j < text.size() && isNumberChar(text[j]))
                ++j;
            const std::string number(text, i, j - i);
            const double d = std::strtod(number.c_str(), nullptr);
            if (std::isinf(d))
                out += d < 0 ? "-1e300" : "1e300";
            else
                out += number;
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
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
        if (numberTooBig(parse(text)))
            parse(withHugeNumbersTamed(text));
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
    rapidjson::ParseResult parse(const std::string& text)
    {
        // In situ strings point into the buffer: a second reading gets a buffer of its own.
        m_doc = rapidjson::Document();
        m_buffer.reset(new char[text.size() + 1]);
        std::memcpy(m_buffer.get(), text.data(), text.size());
        m_buffer[text.size()] = '\0';
        rapidjson::ParseResult result;
        auto generate = [this, &result](rapidjson::Document& doc) {
            CDepthLimitedBuilder builder(doc);
            rapidjson::InsituStringStream stream(m_buffer.get());
            rapidjson::Reader reader;
            result = reader.Parse<kParseFlags>(stream, builder);
            return !result.IsError();
        };
        m_doc.Populate(generate);
        m_read = !result.IsError();
        return result;
    }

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
    if (v.IsInt64())
        out = clampToInt32(v.GetInt64());
    else if (v.IsUint64()) // above INT64_MAX
        out = clampToInt32(v.GetUint64());
    else if (v.IsDouble())
        out = truncateToInt32(v.GetDouble());
    else
        return false;
    return true;
}

void readStringList(const Value& owner, const char* key, std::vector<std::string>& out)
{
    const Value* list = findArray(owner, key);
    if (!list)
        return;
    out.reserve(list->Size());
    for (const Value& v : list->GetArray()) {
        // An empty key would make an empty item in an event type list string; it names nothing.
        if (v.IsString() && v.GetStringLength() > 0) {
            out.emplace_back();
            assignClean(out.back(), v.GetString(), v.GetStringLength());
        }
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

// clang-format off
// ---- Descriptions -------------------------------------------------------------------------------
// clang-format on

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

// clang-format off
// ---- Answers -----------------------------------------------------------------------------------
// The three count answers are read in one SAX pass straight into the records: no DOM and no copy
// of the text, which for a 100 000-task answer is most of the work. CCountReader holds what they
// share (which container is which, the first member of a name decides, counts clamped, eventCount
// lists built into maps); one small reader per answer says what its own members are and where
// they go. A malformed text leaves the whole record empty.
// clang-format on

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

// What a member's key means; an answer's own text members are Text + the slot it gives them.
enum class Role : uint8_t
{
    None,
    Result,
    Results,
    EventCount,
    EventType,
    Count,
    Text
};
constexpr int kNoSlot = -1;

// Buckets of a count by time reserved at once: a month of days.
constexpr size_t kUsualBuckets = 31;
// A list of every event type of the catalogue: 34 keys of about 15 bytes.
constexpr size_t kUsualListEntries = 64;
constexpr size_t kUsualListBytes = 1024;

template <size_t N> bool is(const char* name, rapidjson::SizeType len, const char (&key)[N])
{
    return len == N - 1 && std::memcmp(name, key, N - 1) == 0;
}

// The reading all count answers share. `Answer` (the derived reader) gives:
//   kRoot               the root member's name;
//   kTextSlots          how many text members it reads;
//   kCountsAtResult     true: one eventCount list in the root object; false: a results list of
//                       items, each with its eventCount list (items() is that vector);
//   resultTextSlot,     the slot of a text member of the root object or of an item, or kNoSlot;
//   itemTextSlot
//   text(slot)          where that member's text goes;
//   resultMap()         (kCountsAtResult) the record's one map.
template <class Answer>
class CCountReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, CCountReader<Answer>>
{
public:
    CCountReader()
    {
        static_assert(static_cast<int>(Role::Text) + Answer::kTextSlots <= 32,
                      "one seen bit per role");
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
        if (m_frames.empty())
            return true;
        Role role = Role::None;
        switch (m_frames.back()) {
        case Frame::Root:
            if (is(name, len, Answer::kRoot))
                role = Role::Result;
            break;
        case Frame::Result:
            if constexpr (Answer::kCountsAtResult) {
                if (is(name, len, "eventCount"))
                    role = Role::EventCount;
            } else if (is(name, len, "results")) {
                role = Role::Results;
            }
            if (role == Role::None)
                role = textRole(answer().resultTextSlot(name, len));
            break;
        case Frame::Item:
            role = is(name, len, "eventCount") ? Role::EventCount
                                               : textRole(answer().itemTextSlot(name, len));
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
        if (scalarInObject()) {
            if (m_role == Role::EventType) {
                if (assignClean(m_clean, text, len)) {
                    ++answer().record().nCleanedTexts;
                    text = m_clean.data();
                    len = static_cast<rapidjson::SizeType>(m_clean.size());
                }
                m_keys.append(text, len);
                m_entryTypeLen = len;
                m_entryHasType = len > 0;
            } else if constexpr (Answer::kTextSlots > 0) {
                if (m_role >= Role::Text &&
                    assignClean(answer().text(static_cast<int>(m_role) -
                                              static_cast<int>(Role::Text)),
                                text, len))
                    ++answer().record().nCleanedTexts;
            }
        }
        m_role = Role::None;
        return true;
    }
    bool Int(int v) { return count(v); }
    bool Uint(unsigned v) { return count(clampToInt32(uint64_t{v})); }
    bool Int64(int64_t v) { return count(clampToInt32(v)); }
    bool Uint64(uint64_t v) { return count(clampToInt32(v)); }
    bool Double(double d) { return count(truncateToInt32(d)); }

    bool Default() // null and booleans: a member of the wrong type
    {
        m_role = Role::None;
        return true;
    }

    // Called once the whole text was read into the record.
    void finish() {}

private:
    Answer& answer() { return static_cast<Answer&>(*this); }
    static Role textRole(int slot)
    {
        return slot == kNoSlot ? Role::None
                               : static_cast<Role>(static_cast<int>(Role::Text) + slot);
    }
    bool scalarInObject() const
    {
        return !m_frames.empty() && m_frames.back() != Frame::Skip &&
               m_frames.back() != Frame::Results && m_frames.back() != Frame::Counts;
    }
    bool count(int32_t v)
    {
        if (scalarInObject() && m_role == Role::Count) {
            m_entryCount = v;
            m_entryHasCount = true;
        }
        m_role = Role::None;
        return true;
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
                if constexpr (!Answer::kCountsAtResult) {
                    if (isObject) {
                        next = Frame::Item;
                        answer().items().emplace_back();
                    }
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
            } else if constexpr (Answer::kCountsAtResult) {
                // The only list of its answer: nothing to repeat, so each entry goes in at once.
                insertOne(answer().resultMap(), m_keys, m_entryCount);
                m_keys.clear();
            } else {
                m_list.push_back({m_entryTypeLen, m_entryCount});
            }
        } else if (done == Frame::Counts) {
            if constexpr (!Answer::kCountsAtResult)
                buildMap(answer().items().back().mapEventCount);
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

    // Builds an item's map at the end of its list instead of entry by entry. A device sends the
    // same types in the same order in every bucket (and every task), so from the second such list
    // on the map is a copy of the previous one (a tree clone makes no key comparisons) whose counts
    // are then overwritten through the ranks of the keys; only a list that differs is inserted
    // entry by entry. Duplicates add up in arrival order, clamped at each step, as on the insert
    // path.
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
        m_prevOwner = answer().items().size() - 1;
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
            map.entries().emplace_back(key, count);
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
    // The map of the item whose list was built last, unless it is the open item's own.
    const EventCountMap* previousMap()
    {
        auto& items = answer().items();
        if (m_prevOwner == kNoOwner || m_prevOwner == items.size() - 1)
            return nullptr;
        return &items[m_prevOwner].mapEventCount;
    }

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
    // The last list that was inserted, whose item's map holds its keys (the latest copy of it),
    // and where its entries went once a repeat asked for it. Items are named by index: the vector
    // may grow meanwhile.
    static constexpr size_t kNoOwner = static_cast<size_t>(-1);
    std::string m_prevKeys;
    std::vector<ListEntry> m_prevList;
    size_t m_prevOwner = kNoOwner;
    std::vector<Slot> m_slots;
    bool m_slotsValid = false;
    // Scratch of buildMap, kept for its capacity.
    std::string m_entryType;
    std::string m_clean;
    std::vector<std::string_view> m_keyViews;
    std::vector<bool> m_seenRank;
    std::vector<int32_t*> m_nodes;
};

class CByTimeReader : public CCountReader<CByTimeReader>
{
public:
    static constexpr char kRoot[] = "CountByTimeResult";
    static constexpr bool kCountsAtResult = false;
    static constexpr int kTextSlots = 2;

    explicit CByTimeReader(BAResultByTime& record) : m_record(record)
    {
        // A month of days in one block instead of six growing ones.
        m_record.vecTimeResult.reserve(kUsualBuckets);
    }
    std::vector<BAResultEventType>& items() { return m_record.vecTimeResult; }
    static int resultTextSlot(const char* name, rapidjson::SizeType len)
    {
        return is(name, len, "timeSpanType") ? 0 : kNoSlot;
    }
    static int itemTextSlot(const char* name, rapidjson::SizeType len)
    {
        return is(name, len, "time") ? 1 : kNoSlot;
    }
    std::string& text(int slot)
    {
        return slot == 0 ? m_record.strTimeSpanType : m_record.vecTimeResult.back().strTime;
    }

    BAResultByTime& record() { return m_record; }

private:
    BAResultByTime& m_record;
};

class CByEventTypeReader : public CCountReader<CByEventTypeReader>
{
public:
    static constexpr char kRoot[] = "CountByEventTypeResult";
    static constexpr bool kCountsAtResult = true;
    static constexpr int kTextSlots = 0;

    explicit CByEventTypeReader(BAResultByEventType& record) : m_record(record) {}
    EventCountMap& resultMap() { return m_record.mapEventCount; }
    static int resultTextSlot(const char*, rapidjson::SizeType) { return kNoSlot; }
    static int itemTextSlot(const char*, rapidjson::SizeType) { return kNoSlot; }

    BAResultByEventType& record() { return m_record; }

private:
    BAResultByEventType& m_record;
};

class CByTaskReader : public CCountReader<CByTaskReader>
{
public:
    static constexpr char kRoot[] = "CountByTaskResult";
    static constexpr bool kCountsAtResult = false;
    static constexpr int kTextSlots = 2;

    explicit CByTaskReader(BAResultByTask& record) : m_record(record) {}
    std::vector<BAResultTask>& items() { return m_items; }
    static int resultTextSlot(const char*, rapidjson::SizeType) { return kNoSlot; }
    static int itemTextSlot(const char* name, rapidjson::SizeType len)
    {
        if (is(name, len, "taskID"))
            return 0;
        return is(name, len, "taskName") ? 1 : kNoSlot;
    }
    std::string& text(int slot)
    {
        BAResultTask& task = m_items.back();
        return slot == 0 ? task.strTaskID : task.strTaskName;
    }

    BAResultByTask& record() { return m_record; }

    // The reference keeps plain per-task records while reading; the record's list is made from
    // them once the text is read.
    void finish()
    {
        size_t counts = 0;
        size_t bytes = 0;
        for (const BAResultTask& task : m_items) {
            counts += task.mapEventCount.size();
            bytes += task.strTaskID.size() + task.strTaskName.size();
        }
        m_record.vecTaskResult.clear();
        m_record.vecTaskResult.reserve(m_items.size(), counts, bytes);
        for (const BAResultTask& task : m_items)
            m_record.vecTaskResult.push_back(task);
    }

private:
    BAResultByTask& m_record;
    std::vector<BAResultTask> m_items;
};

// Replaces `record` with what `text` holds; false, and the record empty, when the text is
// malformed or nested too deep.
template <class Reader, class Record> bool readAnswer(const std::string& text, Record& record)
{
    Record result;
    bool read = false;
    if (!text.empty()) {
        // Straight from the caller's text: the reader copies what it keeps anyway, so a writable
        // copy of the whole answer (10 MB for 20 000 tasks) would buy nothing. The text ends at
        // its first NUL.
        Reader handler(result);
        rapidjson::Reader reader;
        rapidjson::StringStream stream(text.c_str());
        const rapidjson::ParseResult first =
            reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler);
        read = !first.IsError();
        if (numberTooBig(first)) {
            result = Record();
            Reader again(result);
            const std::string tamed = withHugeNumbersTamed(text);
            rapidjson::StringStream restart(tamed.c_str());
            read = !reader.Parse<rapidjson::kParseIterativeFlag>(restart, again).IsError();
            if (read)
                again.finish();
        } else if (read) {
            handler.finish();
        }
    }
    if (!read)
        result = Record();
    record = std::move(result);
    return read;
}

} // namespace

namespace detail {

static bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// `out` = the text with each control character replaced by kReplacement; true when one was.
bool assignClean(std::string& out, const char* text, size_t len)
{
    const char* end = text + len;
    const char* bad = std::find_if(text, end, [](char c) { return isControl(static_cast<unsigned char>(c)); });
    if (bad == end) {
        out.assign(text, len);
        return false;
    }
    out.assign(text, bad);
    for (const char* p = bad; p != end; ++p) {
        if (isControl(static_cast<unsigned char>(*p)))
            out += kReplacement;
        else
            out += *p;
    }
    return true;
}

int32_t truncateToInt32(double d)
{
    d = std::trunc(d);
    if (d >= static_cast<double>(kCountMax))
        return static_cast<int32_t>(kCountMax);
    if (d <= static_cast<double>(kCountMin))
        return static_cast<int32_t>(kCountMin);
    return static_cast<int32_t>(d);
}

bool referenceRead(const std::string& text, BAResultByTime& record)
{
    return readAnswer<CByTimeReader>(text, record);
}
bool referenceRead(const std::string& text, BAResultByEventType& record)
{
    return readAnswer<CByEventTypeReader>(text, record);
}
bool referenceRead(const std::string& text, BAResultByTask& record)
{
    return readAnswer<CByTaskReader>(text, record);
}

} // namespace detail

namespace {

// The fast reader decides what it is sure of; the reference reader everything else.
template <class Record> bool parseAnswer(const std::string& text, Record& record)
{
    return detail::fastRead(text, record) || detail::referenceRead(text, record);
}

} // namespace

void releaseReaderBuffers()
{
    detail::releaseFastReaderBuffers();
}

BAResultByTime::BAResultByTime(const std::string& text)
{
    Parse(text);
}

bool BAResultByTime::Parse(const std::string& text)
{
    return parseAnswer(text, *this);
}

BAResultByEventType::BAResultByEventType(const std::string& text)
{
    Parse(text);
}

bool BAResultByEventType::Parse(const std::string& text)
{
    return parseAnswer(text, *this);
}

void BATaskList::clear()
{
    m_rows.clear();
    m_counts.clear();
    m_text.clear();
    m_keys.clear();
    m_keyIndex.clear();
}

void BATaskList::reserve(size_t tasks, size_t counts, size_t textBytes)
{
    m_rows.reserve(tasks);
    m_counts.reserve(counts);
    m_text.reserve(textBytes);
}

void BATaskList::openTask()
{
    Row row;
    row.idAt = row.nameAt = m_text.size();
    row.countsBegin = m_counts.size();
    m_rows.push_back(row);
}

void BATaskList::setText(int slot, std::string_view text)
{
    if (text.size() > UINT32_MAX)
        throw std::length_error("BATaskList: text too long");
    Row& row = m_rows.back();
    (slot == 0 ? row.idAt : row.nameAt) = m_text.size();
    (slot == 0 ? row.idLength : row.nameLength) = static_cast<uint32_t>(text.size());
    m_text.append(text);
}

uint32_t BATaskList::internKey(std::string_view key)
{
    const auto [it, added] =
        m_keyIndex.try_emplace(std::string(key), static_cast<uint32_t>(m_keys.size()));
    if (added)
        m_keys.emplace_back(key);
    return it->second;
}

bool operator==(const BATaskList& a, const BATaskList& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const BAResultTaskRef x = a[i];
        const BAResultTaskRef y = b[i];
        if (x.strTaskID != y.strTaskID || x.strTaskName != y.strTaskName ||
            x.mapEventCount != y.mapEventCount)
            return false;
    }
    return true;
}

BAResultByTask::BAResultByTask(const std::string& text)
{
    Parse(text);
}

bool BAResultByTask::Parse(const std::string& text)
{
    return parseAnswer(text, *this);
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
