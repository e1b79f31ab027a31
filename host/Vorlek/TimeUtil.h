// Time formatting helpers.
#pragma once

#include <cstdint>
#include <string>

namespace Vorlek::TimeUtil {

// Seconds since 1970-01-01 00:00:00 UTC as local "yyyy-MM-dd HH:mm:ss" (the empty text when the
// value cannot be represented).
std::string TimeT2StrDatetime(int64_t seconds);

} // namespace Vorlek::TimeUtil
