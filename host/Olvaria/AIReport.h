// A module's report without a window: the client resolves the exported function "writeAIReport".
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace Olvaria {

struct AIReportRequest
{
    QString filePath;       // the format follows the extension (.csv, .pdf, .png)
    QString device;         // GUID or name; empty: the device of the stored settings
    int days = 0;           // 7 or 31; 0: the stored period
    QStringList eventTypes; // event type keys; empty: the stored selection
    // A period other than the stored 7 or 31 days (then `days` is 0): a named one in lower case
    // with hyphens ("last-90-days"), or `from` to `to`, local days, both included.
    QString period;
    QDate from;
    QDate to;
    QString bucket; // "hour", "day", "week" or "month"; empty: chosen for the period
    // The site overview instead of one device's dashboard: every registered device, one row each
    // (`device`, `eventTypes` and `bucket` are then empty). Appended last: a module built before
    // it reads the fields above where they always were.
    bool allDevices = false;
};

// What writeAIReport returns; on anything but AIReportWritten and AIReportWrittenWithFailures
// nothing was written, and `error` says why in words.
enum AIReportResult : int
{
    AIReportWritten = 0,
    AIReportFailed = 1,
    AIReportBadArguments = 2,
    AIReportUnreachable = 3,
    AIReportWrongPassword = 4,
    // The overview was written, but some device did not answer: its row says why, and `error`
    // names the devices.
    AIReportWrittenWithFailures = 5,
};

using WriteAIReportFn = int (*)(const AIReportRequest* request, QString* error);

} // namespace Olvaria
