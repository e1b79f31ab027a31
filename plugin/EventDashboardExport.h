// Symbol export of the EventDashboard plug-in.
#pragma once

#define EVENTDASHBOARD_EXPORT __attribute__((visibility("default")))
