// Time formatting helpers.
#include "Vorlek/TimeUtil.h"

#include <ctime>

namespace Vorlek::TimeUtil {

// Converts through localtime_r, which fills the caller's own struct instead of a shared one, and
// returns the empty text if that fails.
std::string TimeT2StrDatetime(int64_t seconds)
{
    const time_t t = static_cast<time_t>(seconds);
    struct tm local
    {
    };
    if (!localtime_r(&t, &local))
        return {};
    char text[64];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, n);
}

} // namespace Vorlek::TimeUtil
