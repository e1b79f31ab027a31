// The dashboard's report without a window: one search of a device, written to a file.
#pragma once

#include "EventDashboard/logical/SetupParameters.h"

#include "Vorlek/Error.h"

#include <QString>

namespace Olvaria {
struct AIReportRequest;
}

namespace EventDashboard {

// Picks the device and settings (stored, or as the request says), searches once (with the
// previous period for the trend), and writes the file. Returns an Olvaria::AIReportResult.
int runReport(const Olvaria::AIReportRequest& request, QString& error);

// The report's result for the error pair of a failed request.
int reportResultOfError(const Vorlek::Error::ErrorCode& code);

} // namespace EventDashboard
