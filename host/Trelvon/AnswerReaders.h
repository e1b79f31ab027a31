// The two readers of the count answers, for the records' Parse and for the checks that keep them
// alike. Not part of the library's interface.
#pragma once

#include "Trelvon/BARecords.h"

#include <cstdint>
#include <limits>
#include <string>

namespace Trelvon::detail {

// The reference reader: one RapidJSON SAX pass over the text, every rule of BARecords.h. Returns
// whether the text was read; the record holds what it held (empty when not read).
bool referenceRead(const std::string& text, BAResultByTime& record);
bool referenceRead(const std::string& text, BAResultByEventType& record);
bool referenceRead(const std::string& text, BAResultByTask& record);

// The fast reader (simdjson On-Demand). It only decides texts it is sure of: a well-formed answer
// whose root is an object, every value of it checked. It returns false, the record untouched, for
// anything else (malformed, not UTF-8, a number RapidJSON would refuse or read otherwise,
// nesting too deep); the reference reader
// then decides. When it returns true the record holds the text's answer, which was read.
bool fastRead(const std::string& text, BAResultByTime& record);
bool fastRead(const std::string& text, BAResultByEventType& record);
bool fastRead(const std::string& text, BAResultByTask& record);
// Gives back the buffers the fast reader keeps for this thread's next answer.
void releaseFastReaderBuffers();

// The clamping every count goes through: integers into the signed 32-bit range, fractions
// truncated toward zero first.
constexpr int64_t kCountMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kCountMax = std::numeric_limits<int32_t>::max();
inline int32_t clampToInt32(int64_t v)
{
    return static_cast<int32_t>(v < kCountMin ? kCountMin : (v > kCountMax ? kCountMax : v));
}
inline int32_t clampToInt32(uint64_t v)
{
    return v > static_cast<uint64_t>(kCountMax) ? static_cast<int32_t>(kCountMax)
                                                : static_cast<int32_t>(v);
}
int32_t truncateToInt32(double d);

// `out` = the text with each control character replaced by kReplacement; true when one was.
bool assignClean(std::string& out, const char* text, size_t len);

} // namespace Trelvon::detail
