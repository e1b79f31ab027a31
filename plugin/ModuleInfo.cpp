// Version stamp of the EventDashboard plug-in, readable with `strings` on the installed library.
extern "C" const char* eventDashboardModuleVersion()
{
    return "EventDashboard 1.0";
}
