// The device's time texts, made with the same C library conversion as the offset they carry.
#include "EventDashboard/logical/TimeText.h"

#include "Vorlek/TimeUtil.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace EventDashboard {

std::string isapiTimeText(int64_t seconds)
{
    std::string text = Vorlek::TimeUtil::TimeT2StrDatetime(seconds);
    const size_t blank = text.find(' ');
    if (blank != std::string::npos)
        text[blank] = 'T';

    // The same C library conversion that made the text, so text and offset always agree.
    const time_t t = static_cast<time_t>(seconds);
    struct tm local
    {
    };
    long offsetSeconds = 0;
    if (localtime_r(&t, &local))
        offsetSeconds = local.tm_gmtoff;
    const long offsetMinutes = offsetSeconds / 60;
    if (offsetMinutes == 0)
        return text + "Z";
    const long absMinutes = std::labs(offsetMinutes);
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, "%c%02ld:%02ld", offsetMinutes < 0 ? '-' : '+',
                  absMinutes / 60, absMinutes % 60);
    return text + suffix;
}

void isapiTimeRange(std::string& startText, std::string& endText, const QDateTime& start,
                    const QDateTime& end)
{
    startText = isapiTimeText(start.toSecsSinceEpoch());
    endText = isapiTimeText(end.toSecsSinceEpoch());
}

} // namespace EventDashboard
