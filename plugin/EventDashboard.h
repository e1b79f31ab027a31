// The plug-in's entry points, looked up by the client under their plain names.
#pragma once

#include "EventDashboardExport.h"

class QWidget;
namespace Olvaria {
class IAIInterface;
class IAIWidget;
struct AIReportRequest;
} // namespace Olvaria
class QString;

extern "C" {
// Creates a new interface object (owned by the caller) and remembers it as the current one.
EVENTDASHBOARD_EXPORT Olvaria::IAIInterface* getAIInterface();
// The current interface object's widget; null before the first getAIInterface, or once the
// current interface object has been destroyed.
EVENTDASHBOARD_EXPORT Olvaria::IAIWidget* getAIWidget(QWidget* parent);
// Searches a device once and writes the dashboard to a file, without a window (Olvaria/AIReport.h).
EVENTDASHBOARD_EXPORT int writeAIReport(const Olvaria::AIReportRequest* request, QString* error);
// Deletes the settings row and the cached result of a removed device (Olvaria/AIDeviceData.h).
EVENTDASHBOARD_EXPORT bool forgetAIDevice(const char* guid, QString* error);
}
