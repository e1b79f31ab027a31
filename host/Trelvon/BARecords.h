// Analysis records of the statistics protocol: request descriptions (Make) and answers (Parse),
// over RapidJSON.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Trelvon {

// Event type key → count. Byte-wise order of the keys; counts are clamped to the signed 32-bit
// range.
using EventCountMap = std::map<std::string, int32_t>;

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
