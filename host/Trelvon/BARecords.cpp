// Request bodies and answer parsers of the analysis records, written and read with RapidJSON.
#include "Trelvon/BARecords.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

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

// One parsed answer: the document keeps pointers into the buffer, so both live together.
class CParsedText {
public:
    explicit CParsedText(const std::string& text)
    {
        if (text.empty())
            return;
        m_buffer.reset(new char[text.size() + 1]);
        std::memcpy(m_buffer.get(), text.data(), text.size());
        m_buffer[text.size()] = '\0';
        m_doc.ParseInsitu<kParseFlags>(m_buffer.get());
        m_ok = !m_doc.HasParseError() && m_doc.IsObject();
    }
    // The object under the root key, or null when the answer is malformed or the key is missing.
    const Value* root(const char* key) const
    {
        if (!m_ok)
            return nullptr;
        auto it = m_doc.FindMember(key);
        if (it == m_doc.MemberEnd() || !it->value.IsObject())
            return nullptr;
        return &it->value;
    }

private:
    std::unique_ptr<char[]> m_buffer;
    rapidjson::Document m_doc;
    bool m_ok = false;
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

std::string stringOf(const Value* v)
{
    if (!v || !v->IsString())
        return std::string();
    return std::string(v->GetString(), v->GetStringLength());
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
    if (v.IsUint64()) {  // above INT64_MAX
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

void readEventCount(const Value& owner, EventCountMap& map)
{
    const Value* list = findArray(owner, "eventCount");
    if (!list)
        return;
    for (const Value& entry : list->GetArray()) {
        if (!entry.IsObject())
            continue;
        // One pass over the entry's members instead of two look-ups; the first of a repeated key wins.
        const Value* type = nullptr;
        const Value* count = nullptr;
        for (auto m = entry.MemberBegin(); m != entry.MemberEnd(); ++m) {
            const rapidjson::SizeType len = m->name.GetStringLength();
            const char* name = m->name.GetString();
            if (!type && len == 9 && std::memcmp(name, "eventType", 9) == 0)
                type = &m->value;
            else if (!count && len == 5 && std::memcmp(name, "count", 5) == 0)
                count = &m->value;
        }
        if (!type || !type->IsString() || type->GetStringLength() == 0 || !count)
            continue;
        int32_t value = 0;
        if (!readCount(*count, value))
            continue;
        auto res = map.try_emplace(std::string(type->GetString(), type->GetStringLength()), value);
        if (!res.second)
            res.first->second =
                clampToInt32(static_cast<int64_t>(res.first->second) + static_cast<int64_t>(value));
    }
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

template <class Fn>
std::string makeBody(const char* rootKey, Fn&& fields)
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

}  // namespace

// ---- Descriptions --------------------------------------------------------------------------------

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

// ---- Answers -------------------------------------------------------------------------------------

BAResultByTime::BAResultByTime(const std::string& text)
{
    Parse(text);
}

void BAResultByTime::Parse(const std::string& text)
{
    BAResultByTime result;
    CParsedText parsed(text);
    if (const Value* root = parsed.root("CountByTimeResult")) {
        result.strTimeSpanType = stringOf(findMember(*root, "timeSpanType"));
        if (const Value* list = findArray(*root, "results")) {
            result.vecTimeResult.reserve(list->Size());
            for (const Value& item : list->GetArray()) {
                if (!item.IsObject())
                    continue;
                BAResultEventType& bucket = result.vecTimeResult.emplace_back();
                bucket.strTime = stringOf(findMember(item, "time"));
                readEventCount(item, bucket.mapEventCount);
            }
        }
    }
    *this = std::move(result);
}

BAResultByEventType::BAResultByEventType(const std::string& text)
{
    Parse(text);
}

void BAResultByEventType::Parse(const std::string& text)
{
    BAResultByEventType result;
    CParsedText parsed(text);
    if (const Value* root = parsed.root("CountByEventTypeResult"))
        readEventCount(*root, result.mapEventCount);
    *this = std::move(result);
}

BAResultByTask::BAResultByTask(const std::string& text)
{
    Parse(text);
}

void BAResultByTask::Parse(const std::string& text)
{
    BAResultByTask result;
    CParsedText parsed(text);
    if (const Value* root = parsed.root("CountByTaskResult")) {
        if (const Value* list = findArray(*root, "results")) {
            result.vecTaskResult.reserve(list->Size());
            for (const Value& item : list->GetArray()) {
                if (!item.IsObject())
                    continue;
                BAResultTask& task = result.vecTaskResult.emplace_back();
                const Value* id = nullptr;
                const Value* name = nullptr;
                for (auto m = item.MemberBegin(); m != item.MemberEnd(); ++m) {
                    const rapidjson::SizeType len = m->name.GetStringLength();
                    const char* key = m->name.GetString();
                    if (!id && len == 6 && std::memcmp(key, "taskID", 6) == 0)
                        id = &m->value;
                    else if (!name && len == 8 && std::memcmp(key, "taskName", 8) == 0)
                        name = &m->value;
                }
                task.strTaskID = stringOf(id);
                task.strTaskName = stringOf(name);
                readEventCount(item, task.mapEventCount);
            }
        }
    }
    *this = std::move(result);
}

BASupportEvents::BASupportEvents(const std::string& text)
{
    Parse(text);
}

void BASupportEvents::Parse(const std::string& text)
{
    BASupportEvents result;
    CParsedText parsed(text);
    if (const Value* root = parsed.root("AnalysisResultCap")) {
        readStringList(*root, "supportEventTypes", result.vecSupportEvents);
        readStringList(*root, "timeSpanTypes", result.vecTimeSpanTypes);
        int32_t days = 0;
        if (const Value* v = findMember(*root, "maxTimeRangeDays"); v && readCount(*v, days))
            result.iMaxTimeRangeDays = days;
    }
    *this = std::move(result);
}

}  // namespace Trelvon
