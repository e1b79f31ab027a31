// The device's time texts: local date and time "yyyy-MM-ddTHH:mm:ss" followed by the UTC offset in
// force at that instant (+08:00, +05:30, -03:30), or Z when it is zero.
#pragma once

#include <QDateTime>

#include <cstdint>
#include <string>

namespace EventDashboard {

// The text of the instant `seconds` after the epoch.
std::string isapiTimeText(int64_t seconds);
// The texts of a period's start and end.
void isapiTimeRange(std::string& startText, std::string& endText, const QDateTime& start,
                    const QDateTime& end);

} // namespace EventDashboard
