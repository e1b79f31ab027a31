// A module's report without a window: the client resolves the exported function "writeAIReport".
#pragma once

#include <QString>
#include <QStringList>

namespace Olvaria {

struct AIReportRequest
{
    QString filePath;       // the format follows the extension (.csv, .pdf, .png)
    QString device;         // GUID or name; empty: the device of the stored settings
    int days = 0;           // 7 or 31; 0: the stored period
    QStringList eventTypes; // event type keys; empty: the stored selection
};

// What writeAIReport returns; on anything but AIReportWritten nothing was written and `error`
// says why in words.
enum AIReportResult : int
{
    AIReportWritten = 0,
    AIReportFailed = 1,
    AIReportBadArguments = 2,
    AIReportUnreachable = 3,
    AIReportWrongPassword = 4,
};

using WriteAIReportFn = int (*)(const AIReportRequest* request, QString* error);

} // namespace Olvaria
