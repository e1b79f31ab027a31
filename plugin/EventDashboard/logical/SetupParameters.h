// The settings and search record of one device, as the setup dialog, the view and the store pass it
// around.
#pragma once

#include <QMetaType>

#include <cstdint>
#include <string>

struct SetupParameters
{
    std::string ID;        // device GUID
    std::string StartTime; // search period, ISAPI time texts; never stored
    std::string EndTime;
    int32_t EventType = 0;  // stored and read back unchanged
    bool Is7days = true;    // 7 days, else 31
    bool IsHalfHour = true; // refresh every half hour, else every hour
    std::string EventTypes; // event type list string: each key followed by ','
};

namespace EventDashboard {
using ::SetupParameters;
}

Q_DECLARE_METATYPE(SetupParameters)
