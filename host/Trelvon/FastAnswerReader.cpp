// The fast reader of the count answers: simdjson On-Demand straight into the records, with the
// same rules as the reference reader (BARecords.cpp). Whatever it is not sure of it leaves to the
// reference reader, so the two never disagree on a text it decides: malformed text, bytes that are
// not UTF-8, a root that is not an object, nesting deeper than an answer, a fraction or a number
// out of the 64-bit range that it cannot read exactly as RapidJSON does.
#include "AnswerReaders.h"

#include <rapidjson/reader.h>
#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <numeric>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Trelvon::detail {
namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;

#define TRELVON_TRY(expr)                                                                         \
    do {                                                                                          \
        if (const error_code e_ = (expr); e_ != simdjson::SUCCESS)                                \
            return e_;                                                                            \
    } while (0)

// Not an error of the text: a case the reference reader decides.
constexpr error_code kGiveUp = simdjson::UNSUPPORTED_ARCHITECTURE;

// The parser keeps its buffers between answers of its thread (fresh buffers of this size cost
// more in page faults than the reading itself, the more so on a loaded machine: 90 ms against
// 130-180 ms for a 46 MB answer); they go with the thread (a pool thread ends after 30 s idle),
// when releaseReaderBuffers() is called on it, and at once after an answer larger than this.
constexpr size_t kKeptCapacity = size_t{64} << 20;

// Every value is read, not only skipped: On-Demand checks the structure but not the scalars it
// steps over, and a text the reference reader refuses must not be read here.
error_code checkValue(od::value v, int depth);
error_code readCount(od::value v, int32_t& out);

error_code checkObject(od::object object, int depth)
{
    for (auto member : object) {
        od::field field;
        TRELVON_TRY(std::move(member).get(field));
        std::string_view key;
        TRELVON_TRY(field.unescaped_key().get(key));
        TRELVON_TRY(checkValue(field.value(), depth));
    }
    return simdjson::SUCCESS;
}

error_code checkValue(od::value v, int depth)
{
    od::json_type type;
    TRELVON_TRY(v.type().get(type));
    switch (type) {
    case od::json_type::object: {
        if (depth + 1 > kMaxAnswerDepth)
            return kGiveUp;
        od::object object;
        TRELVON_TRY(v.get_object().get(object));
        return checkObject(object, depth + 1);
    }
    case od::json_type::array: {
        if (depth + 1 > kMaxAnswerDepth)
            return kGiveUp;
        od::array array;
        TRELVON_TRY(v.get_array().get(array));
        for (auto element : array) {
            od::value e;
            TRELVON_TRY(std::move(element).get(e));
            TRELVON_TRY(checkValue(e, depth + 1));
        }
        return simdjson::SUCCESS;
    }
    case od::json_type::string: {
        std::string_view s;
        return v.get_string().get(s);
    }
    case od::json_type::number: {
        // As a count: a number RapidJSON refuses (0e400 is too big for it) is not read here.
        int32_t count;
        return readCount(v, count);
    }
    case od::json_type::boolean: {
        bool b;
        return v.get_bool().get(b);
    }
    case od::json_type::null: {
        bool isNull = false;
        TRELVON_TRY(v.is_null().get(isNull));
        return isNull ? simdjson::SUCCESS : simdjson::N_ATOM_ERROR;
    }
    }
    return kGiveUp;
}

// A number's value as RapidJSON reads it (its double conversion is not always the correctly
// rounded one, so fractions go through RapidJSON itself).
struct CNumberHandler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, CNumberHandler>
{
    int32_t value = 0;
    bool Int(int v) { return set(v); }
    bool Uint(unsigned v) { return set(clampToInt32(uint64_t{v})); }
    bool Int64(int64_t v) { return set(clampToInt32(v)); }
    bool Uint64(uint64_t v) { return set(clampToInt32(v)); }
    bool Double(double d) { return set(truncateToInt32(d)); }
    bool Default() { return false; }
    bool set(int32_t v)
    {
        value = v;
        return true;
    }
};

error_code readCount(od::value v, int32_t& out)
{
    // Most counts are plain integers: read as such at once (a failed try leaves the value
    // unread), the rest by their kind.
    int64_t plain;
    if (v.get_int64().get(plain) == simdjson::SUCCESS) {
        out = clampToInt32(plain);
        return simdjson::SUCCESS;
    }
    od::number_type type;
    TRELVON_TRY(v.get_number_type().get(type));
    if (type == od::number_type::signed_integer) {
        int64_t i;
        TRELVON_TRY(v.get_int64().get(i));
        out = clampToInt32(i);
        return simdjson::SUCCESS;
    }
    if (type == od::number_type::unsigned_integer) {
        uint64_t u;
        TRELVON_TRY(v.get_uint64().get(u));
        out = clampToInt32(u);
        return simdjson::SUCCESS;
    }
    const std::string_view token = v.raw_json_token();
    double checked;
    TRELVON_TRY(v.get_double().get(checked));
    const std::string copy(token);
    CNumberHandler handler;
    rapidjson::Reader reader;
    rapidjson::StringStream stream(copy.c_str());
    if (reader.Parse(stream, handler).IsError())
        return kGiveUp;
    out = handler.value;
    return simdjson::SUCCESS;
}

bool isControl(unsigned char u)
{
    return u < 0x20 || u == 0x7F;
}

bool hasControl(std::string_view text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return isControl(static_cast<unsigned char>(c)); });
}

// A member's name, compared where it is in the answer with the names the readers look for (none
// holds a backslash or a quote) instead of unescaped into the parser's string buffer (23 names
// per task). It is a name when it spells it byte for byte up to its closing quote; one that first
// differs at a backslash may be the name escaped and is unescaped to tell. A name never compared
// equal is checked for escapes after its member is read (an invalid one is not an answer).
class CMemberName
{
public:
    explicit CMemberName(od::field& field) : m_field(field), m_raw(field.key().raw()) {}

    bool is(std::string_view name) const
    {
        // Read past the name's end at most into the answer's padding.
        if (std::memcmp(m_raw, name.data(), name.size()) == 0) {
            if (m_raw[name.size()] != '"')
                return false;
            m_checked = true; // spelled out: no escape in it
            return true;
        }
        for (size_t i = 0; i < name.size(); ++i) {
            if (m_raw[i] != name[i])
                return m_raw[i] == '\\' && unescaped() == name;
        }
        if (m_raw[name.size()] != '"')
            return false;
        m_checked = true; // spelled out: no escape in it
        return true;
    }
    friend bool operator==(const CMemberName& key, const char* name) { return key.is(name); }

    // Whether the name read (its escapes valid), for one not compared equal.
    error_code check() const
    {
        if (m_checked)
            return m_error;
        const char* end = m_raw;
        while (*end != '"' && *end != '\\')
            ++end;
        if (*end == '\\')
            unescaped();
        return m_error;
    }

private:
    std::string_view unescaped() const
    {
        if (!m_checked) {
            m_checked = true;
            m_error = m_field.unescaped_key().get(m_unescaped);
        }
        return m_error ? std::string_view() : m_unescaped;
    }

    od::field& m_field;
    const char* m_raw; // just after the opening quote
    mutable bool m_checked = false;
    mutable error_code m_error = simdjson::SUCCESS;
    mutable std::string_view m_unescaped;
};

// A string value's text: without a backslash, the text between its quotes where it is in the
// answer (nothing copied into the parser's string buffer, whose pages then stay untouched); with
// one, unescaped. `control`: whether the text holds a control character; `inPlace` (when given):
// whether the text is where it is in the answer.
error_code stringText(od::value& v, std::string_view& text, bool& control, bool* inPlace = nullptr)
{
    if (inPlace)
        *inPlace = false;
    std::string_view token = v.raw_json_token(); // up to the next structural character
    while (!token.empty() && (token.back() == ' ' || token.back() == '\n' ||
                              token.back() == '\r' || token.back() == '\t'))
        token.remove_suffix(1);
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
        const std::string_view inside = token.substr(1, token.size() - 2);
        if (!std::memchr(inside.data(), '\\', inside.size()) &&
            !std::memchr(inside.data(), '"', inside.size())) {
            // Consumed as a string all the same: reading goes on from its end and checks what
            // follows it (a value left unread is skipped without that check).
            od::raw_json_string raw;
            TRELVON_TRY(v.get_raw_json_string().get(raw));
            if (raw.raw() != inside.data())
                return kGiveUp;
            text = inside;
            control = hasControl(text);
            if (inPlace)
                *inPlace = true;
            return simdjson::SUCCESS;
        }
    }
    TRELVON_TRY(v.get_string().get(text));
    control = hasControl(text);
    return simdjson::SUCCESS;
}

// A string value that spells `known` (a text without a backslash, a quote or a control
// character, read before) byte for byte up to its closing quote: consumed, its text where it is in
// the answer. False, the value untouched, when it spells something else.
bool knownText(od::value& v, std::string_view known, std::string_view& text, error_code& error)
{
    // From the opening quote up to the next structural character: the whole string at least.
    const std::string_view token = v.raw_json_token();
    const char* raw = token.data();
    if (token.size() < known.size() + 2 || raw[0] != '"' ||
        std::memcmp(raw + 1, known.data(), known.size()) != 0 || raw[1 + known.size()] != '"')
        return false;
    od::raw_json_string consumed;
    error = v.get_raw_json_string().get(consumed);
    if (!error && consumed.raw() != raw + 1)
        error = kGiveUp;
    text = std::string_view(raw + 1, known.size());
    return true;
}

// The valid entries of one eventCount list, keys pointing into the answer or the parser's string
// buffer.
struct Entry
{
    std::string_view type;
    int32_t count;
};

// Builds one list's map. A device sends the same types in the same order in every bucket (and
// every task), so the order that sorts them is worked out once and reused while the keys repeat.
class CMapBuilder
{
public:
    void build(const std::vector<Entry>& list, EventCountMap& map)
    {
        if (!sameKeysAsLast(list))
            prepare(list);
        auto& entries = map.entries();
        entries.clear();
        entries.reserve(list.size());
        for (size_t i = 0; i < m_order.size(); ++i) {
            const Entry& e = list[m_order[i]];
            if (m_repeats[i])
                entries.back().second = addClamped(entries.back().second, e.count);
            else
                entries.emplace_back(std::string(e.type), e.count);
        }
    }

    // The same for the open task of a list: its counts appended in key order, the keys interned
    // once per key order.
    void build(const std::vector<Entry>& list, BATaskList& tasks)
    {
        if (!sameKeysAsLast(list)) {
            prepare(list);
            m_keyOfOrder.clear();
            for (size_t i = 0; i < m_order.size(); ++i)
                m_keyOfOrder.push_back(m_repeats[i] ? 0 : tasks.internKey(list[m_order[i]].type));
        }
        size_t i = 0;
        while (i < m_order.size()) {
            int32_t count = list[m_order[i]].count;
            const uint32_t key = m_keyOfOrder[i];
            for (++i; i < m_order.size() && m_repeats[i]; ++i)
                count = addClamped(count, list[m_order[i]].count);
            tasks.addCount(key, count);
        }
    }

private:
    static int32_t addClamped(int32_t a, int32_t b)
    {
        return clampToInt32(static_cast<int64_t>(a) + static_cast<int64_t>(b));
    }
    void prepare(const std::vector<Entry>& list)
    {
        m_lastKeys.clear();
        for (const Entry& e : list)
            m_lastKeys.push_back(e.type);
        m_order.resize(list.size());
        std::iota(m_order.begin(), m_order.end(), uint32_t{0});
        // Stable: entries of one key add up in the order they came.
        std::stable_sort(m_order.begin(), m_order.end(), [&](uint32_t a, uint32_t b) {
            return list[a].type < list[b].type;
        });
        m_repeats.assign(m_order.size(), false);
        for (size_t i = 1; i < m_order.size(); ++i)
            m_repeats[i] = list[m_order[i - 1]].type == list[m_order[i]].type;
    }

    bool sameKeysAsLast(const std::vector<Entry>& list) const
    {
        if (list.size() != m_lastKeys.size())
            return false;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].type != m_lastKeys[i])
                return false;
        return true;
    }

    std::vector<std::string_view> m_lastKeys;
    std::vector<uint32_t> m_order;
    std::vector<bool> m_repeats; // in m_order: the key of the entry before (the two add up)
    std::vector<uint32_t> m_keyOfOrder; // in m_order: the key's index in the task list
};

// Walks one answer. `Answer` says which members of the result object and of an item it reads.
class CWalker
{
public:
    // One eventCount list (an array at `depth` containers deep) into `map` (an EventCountMap, or
    // the open task of a BATaskList).
    template <class Counts> error_code readCounts(od::array list, int depth, Counts& map)
    {
        m_list.clear();
        for (auto element : list) {
            od::value v;
            TRELVON_TRY(std::move(element).get(v));
            od::json_type type;
            TRELVON_TRY(v.type().get(type));
            if (type != od::json_type::object) {
                TRELVON_TRY(checkValue(v, depth));
                continue;
            }
            if (depth + 1 > kMaxAnswerDepth)
                return kGiveUp;
            od::object entry;
            TRELVON_TRY(v.get_object().get(entry));
            TRELVON_TRY(readEntry(entry, depth + 1));
        }
        m_builder.build(m_list, map);
        m_plainBefore.swap(m_plainNow);
        m_plainNow.clear();
        return simdjson::SUCCESS;
    }

    template <class Fn> error_code eachMember(od::object object, int depth, Fn&& fn)
    {
        for (auto member : object) {
            od::field field;
            TRELVON_TRY(std::move(member).get(field));
            const CMemberName key(field);
            bool taken = false;
            TRELVON_TRY(fn(key, field.value(), taken));
            TRELVON_TRY(key.check());
            if (!taken)
                TRELVON_TRY(checkValue(field.value(), depth));
        }
        return simdjson::SUCCESS;
    }

    // The value as an object/array/string, or not taken when it is another type.
    static error_code asType(od::value& v, od::json_type want, bool& is)
    {
        od::json_type type;
        TRELVON_TRY(v.type().get(type));
        is = type == want;
        return simdjson::SUCCESS;
    }

private:
    error_code readEntry(od::object entry, int depth)
    {
        bool seenType = false, seenCount = false, hasType = false, hasCount = false;
        std::string_view type;
        int32_t count = 0;
        TRELVON_TRY(eachMember(entry, depth, [&](const CMemberName& key, od::value& v, bool& taken) {
            if (key == "eventType" && !seenType) {
                seenType = true;
                bool isString = false;
                TRELVON_TRY(asType(v, od::json_type::string, isString));
                if (isString) {
                    // A device repeats its keys list after list: a key spelled as the one at the
                    // same place of the list before is known to be plain.
                    const size_t at = m_list.size();
                    bool control = false;
                    bool plain = false;
                    error_code known = simdjson::SUCCESS;
                    if (at < m_plainBefore.size() && !m_plainBefore[at].empty() &&
                        knownText(v, m_plainBefore[at], type, known)) {
                        TRELVON_TRY(known);
                        plain = true;
                    } else {
                        bool inPlace = false;
                        TRELVON_TRY(stringText(v, type, control, &inPlace));
                        plain = inPlace && !control;
                    }
                    const std::string_view plainKey = plain ? type : std::string_view();
                    if (at == m_plainNow.size())
                        m_plainNow.push_back(plainKey);
                    else
                        m_plainNow[at] = plainKey; // an entry skipped there before
                    std::string clean;
                    if (control && assignClean(clean, type.data(), type.size())) {
                        ++cleaned;
                        // Kept until the answer is read: the list holds views of its keys.
                        m_cleanKeys.push_back(std::move(clean));
                        type = m_cleanKeys.back();
                    }
                    hasType = !type.empty();
                    taken = true;
                }
            } else if (key == "count" && !seenCount) {
                seenCount = true;
                bool isNumber = false;
                TRELVON_TRY(asType(v, od::json_type::number, isNumber));
                if (isNumber) {
                    TRELVON_TRY(readCount(v, count));
                    hasCount = taken = true;
                }
            }
            return simdjson::SUCCESS;
        }));
        if (hasType && hasCount)
            m_list.push_back({type, count});
        return simdjson::SUCCESS;
    }

    std::vector<Entry> m_list;
    CMapBuilder m_builder;
    std::deque<std::string> m_cleanKeys;
    // Per entry of the list before and of the one being read: its key when it was plain text
    // where it is in the answer (no escape, no control character), else empty.
    std::vector<std::string_view> m_plainBefore;
    std::vector<std::string_view> m_plainNow;

public:
    size_t cleaned = 0;  // texts whose control characters were replaced
    size_t textSize = 0; // of the whole answer
};

// A text member (first of its name) read into `out` when it is a string, its control characters
// replaced (counted in `cleaned`).
error_code readText(od::value& v, std::string& out, size_t& cleaned, bool& taken)
{
    bool isString = false;
    TRELVON_TRY(CWalker::asType(v, od::json_type::string, isString));
    if (isString) {
        std::string_view s;
        bool control = false;
        TRELVON_TRY(stringText(v, s, control));
        if (assignClean(out, s.data(), s.size()))
            ++cleaned;
        taken = true;
    }
    return simdjson::SUCCESS;
}

// A container member (first of its name) handed to `fn` when it has the wanted type.
template <class Fn>
error_code readContainer(od::value& v, od::json_type want, int depth, bool& taken, Fn&& fn)
{
    bool is = false;
    TRELVON_TRY(CWalker::asType(v, want, is));
    if (!is)
        return simdjson::SUCCESS;
    if (depth + 1 > kMaxAnswerDepth)
        return kGiveUp;
    taken = true;
    if (want == od::json_type::object) {
        od::object object;
        TRELVON_TRY(v.get_object().get(object));
        return fn(object, depth + 1);
    }
    od::array array;
    TRELVON_TRY(v.get_array().get(array));
    return fn(array, depth + 1);
}

// The results list: each object element is one item, `readItem(object, depth)` reads it.
template <class ReadItem> error_code readItems(od::array list, int depth, ReadItem&& readItem)
{
    for (auto element : list) {
        od::value v;
        TRELVON_TRY(std::move(element).get(v));
        od::json_type type;
        TRELVON_TRY(v.type().get(type));
        if (type != od::json_type::object) {
            TRELVON_TRY(checkValue(v, depth));
            continue;
        }
        if (depth + 1 > kMaxAnswerDepth)
            return kGiveUp;
        od::object object;
        TRELVON_TRY(v.get_object().get(object));
        TRELVON_TRY(readItem(object, depth + 1));
    }
    return simdjson::SUCCESS;
}

// The members of an item or result object: each of `names` read once, the first time.
struct Seen
{
    uint32_t bits = 0;
    bool first(int slot)
    {
        const uint32_t bit = 1u << slot;
        const bool was = bits & bit;
        bits |= bit;
        return !was;
    }
};

// An "eventCount" list into one record's counts.
template <class Counts>
error_code readCountList(CWalker& w, od::value& v, int depth, bool& taken, Counts& counts)
{
    return readContainer(v, od::json_type::array, depth, taken, [&](auto list, int d) {
        if constexpr (std::is_same_v<decltype(list), od::array>)
            return w.readCounts(list, d, counts);
        return kGiveUp;
    });
}

error_code readBucket(CWalker& w, od::object item, int depth, BAResultEventType& bucket)
{
    Seen seen;
    return w.eachMember(item, depth, [&](const CMemberName& key, od::value& v, bool& taken) {
        if (key == "time" && seen.first(0))
            return readText(v, bucket.strTime, w.cleaned, taken);
        if (key == "eventCount" && seen.first(1))
            return readCountList(w, v, depth, taken, bucket.mapEventCount);
        return error_code(simdjson::SUCCESS);
    });
}

// A task's text into the open task of `tasks` (slot 0 the ID, 1 the name).
error_code readTaskText(od::value& v, BATaskList& tasks, int slot, std::string& scratch,
                        size_t& cleaned, bool& taken)
{
    bool isString = false;
    TRELVON_TRY(CWalker::asType(v, od::json_type::string, isString));
    if (isString) {
        std::string_view s;
        bool control = false;
        TRELVON_TRY(stringText(v, s, control));
        if (control && assignClean(scratch, s.data(), s.size())) {
            ++cleaned;
            s = scratch;
        }
        tasks.setText(slot, s);
        taken = true;
    }
    return simdjson::SUCCESS;
}

// One task, the open (last) one of `tasks`.
error_code readTask(CWalker& w, od::object item, int depth, BATaskList& tasks,
                    std::string& scratch)
{
    Seen seen;
    return w.eachMember(item, depth, [&](const CMemberName& key, od::value& v, bool& taken) {
        if (key == "taskID" && seen.first(0))
            return readTaskText(v, tasks, 0, scratch, w.cleaned, taken);
        if (key == "taskName" && seen.first(1))
            return readTaskText(v, tasks, 1, scratch, w.cleaned, taken);
        if (key == "eventCount" && seen.first(2))
            return readCountList(w, v, depth, taken, tasks);
        return error_code(simdjson::SUCCESS);
    });
}


error_code readResult(CWalker& w, od::object result, int depth, BAResultByTime& record)
{
    Seen seen;
    return w.eachMember(result, depth, [&](const CMemberName& key, od::value& v, bool& taken) {
        if (key == "results" && seen.first(0))
            return readContainer(v, od::json_type::array, depth, taken, [&](auto list, int d) {
                if constexpr (std::is_same_v<decltype(list), od::array>) {
                    record.vecTimeResult.reserve(31);
                    return readItems(list, d, [&](od::object item, int depth) {
                        record.vecTimeResult.emplace_back();
                        return readBucket(w, item, depth, record.vecTimeResult.back());
                    });
                }
                return kGiveUp;
            });
        if (key == "timeSpanType" && seen.first(1))
            return readText(v, record.strTimeSpanType, w.cleaned, taken);
        return error_code(simdjson::SUCCESS);
    });
}

error_code readResult(CWalker& w, od::object result, int depth, BAResultByEventType& record)
{
    Seen seen;
    return w.eachMember(result, depth, [&](const CMemberName& key, od::value& v, bool& taken) {
        if (key == "eventCount" && seen.first(0))
            return readCountList(w, v, depth, taken, record.mapEventCount);
        return error_code(simdjson::SUCCESS);
    });
}

error_code readResult(CWalker& w, od::object result, int depth, BAResultByTask& record)
{
    Seen seen;
    return w.eachMember(result, depth, [&](const CMemberName& key, od::value& v, bool& taken) {
        if (key == "results" && seen.first(0))
            return readContainer(v, od::json_type::array, depth, taken, [&](auto list, int d) {
                if constexpr (std::is_same_v<decltype(list), od::array>) {
                    // A task takes some 60 bytes of text at the least and a count some 30: room
                    // for all of them at once, instead of a series of copies (pages not written
                    // are not used).
                    record.vecTaskResult.reserve(std::min<size_t>(w.textSize / 64, 1u << 20),
                                                 std::min<size_t>(w.textSize / 30, 1u << 24),
                                                 std::min<size_t>(w.textSize / 4, 1u << 26));
                    std::string scratch;
                    return readItems(list, d, [&](od::object item, int depth) {
                        record.vecTaskResult.openTask();
                        return readTask(w, item, depth, record.vecTaskResult, scratch);
                    });
                }
                return kGiveUp;
            });
        return error_code(simdjson::SUCCESS);
    });
}

template <class Record> constexpr const char* rootName();
template <> constexpr const char* rootName<BAResultByTime>()
{
    return "CountByTimeResult";
}
template <> constexpr const char* rootName<BAResultByEventType>()
{
    return "CountByEventTypeResult";
}
template <> constexpr const char* rootName<BAResultByTask>()
{
    return "CountByTaskResult";
}

template <class Record>
error_code readDocument(od::document& doc, size_t textSize, Record& record)
{
    od::json_type type;
    TRELVON_TRY(doc.type().get(type));
    if (type != od::json_type::object)
        return kGiveUp;
    od::object root;
    TRELVON_TRY(doc.get_object().get(root));
    CWalker walker;
    walker.textSize = textSize;
    Seen seen;
    TRELVON_TRY(walker.eachMember(root, 1, [&](const CMemberName& key, od::value& v, bool& taken) {
        if (key == rootName<Record>() && seen.first(0))
            return readContainer(v, od::json_type::object, 1, taken, [&](auto result, int d) {
                if constexpr (std::is_same_v<decltype(result), od::object>)
                    return readResult(walker, result, d, record);
                return kGiveUp;
            });
        return error_code(simdjson::SUCCESS);
    }));
    record.nCleanedTexts = walker.cleaned;
    // Nothing may follow the root.
    return doc.current_location().error() == simdjson::OUT_OF_BOUNDS ? simdjson::SUCCESS : kGiveUp;
}

// One parser per thread for every kind of answer.
od::parser& threadParser()
{
    thread_local od::parser parser;
    return parser;
}

template <class Record> bool fastReadAnswer(const std::string& text, Record& record)
{
    // The text ends at its first NUL, as for the reference reader.
    const char* nul = static_cast<const char*>(std::memchr(text.data(), '\0', text.size()));
    const size_t length = nul ? static_cast<size_t>(nul - text.data()) : text.size();
    if (length == 0)
        return false;
    od::parser& parser = threadParser();
    Record result;
    error_code error;
    {
        // The text is read where it is when its string has room for simdjson's padding; else
        // from a padded copy.
        simdjson::padded_string copy;
        simdjson::padded_string_view view;
        if (!nul && text.capacity() >= length + simdjson::SIMDJSON_PADDING) {
            view = simdjson::padded_string_view(text.data(), length, text.capacity());
        } else {
            copy = simdjson::padded_string(text.data(), length);
            view = copy;
        }
        od::document doc;
        error = parser.iterate(view).get(doc);
        if (!error)
            error = readDocument(doc, length, result);
    }
    if (parser.capacity() > kKeptCapacity)
        parser = od::parser();
    if (error)
        return false;
    record = std::move(result);
    return true;
}

} // namespace

void releaseFastReaderBuffers()
{
    threadParser() = od::parser();
}

bool fastRead(const std::string& text, BAResultByTime& record)
{
    return fastReadAnswer(text, record);
}
bool fastRead(const std::string& text, BAResultByEventType& record)
{
    return fastReadAnswer(text, record);
}
bool fastRead(const std::string& text, BAResultByTask& record)
{
    return fastReadAnswer(text, record);
}

} // namespace Trelvon::detail
