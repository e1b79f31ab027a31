// Version stamp of the EventDashboard plug-in, readable with `strings` on the installed library.
#include "EventDashConfig.h"

extern "C" const char* eventDashboardModuleVersion()
{
    return "EventDashboard " EVENTDASH_VERSION;
}
