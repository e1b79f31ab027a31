// eventdash-client --report: a module's report written without a window.
#include "ReportCommand.h"

#include "ClientOptions.h"
#include "DeviceData.h"
#include "PluginLoader.h"

#include "Olvaria/AIReport.h"
#include "Vorlek/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace EventDashClient {

namespace {

// A free function has no QObject tr() of its own, so the translation context is named here; it
// must match the context in the translation files, or the English text is shown.
QString tr(const char* text)
{
    return QCoreApplication::translate("EventDashClient", text);
}

// The first acceptable module of the folder that exports a report writer; it stays loaded.
Olvaria::WriteAIReportFn findReportWriter(const QString& folder, QString& problem)
{
    const std::vector<QFunctionPointer> writers = moduleFunctions(folder, "writeAIReport");
    // Later writers are ignored. QFunctionPointer carries no signature, so the cast must name the
    // exact type the module exports: the call through it is unchecked.
    if (!writers.empty())
        return reinterpret_cast<Olvaria::WriteAIReportFn>(writers.front());
    // Set on this path alone; the caller reads it after a null result.
    problem = tr("No AI module in \"%1\" can write a report.").arg(folder);
    return nullptr;
}

} // namespace

int runReportCommand(const ClientOptions& options, const QString& pluginFolder, QTextStream& out,
                     QTextStream& err)
{
    QString problem;
    const Olvaria::WriteAIReportFn writer = findReportWriter(pluginFolder, problem);
    if (!writer) {
        err << "eventdash-client: " << problem << Qt::endl;
        return ExitFailed;
    }
    // The options are passed on unchecked; a writer that rejects them answers
    // AIReportBadArguments, which becomes ExitUsage below.
    Olvaria::AIReportRequest request;
    request.filePath = options.reportFile;
    request.device = options.reportDevice;
    request.days = options.reportDays;
    request.eventTypes = options.reportTypes;
    request.period = options.reportPeriod;
    request.from = options.reportFrom;
    request.to = options.reportTo;
    request.bucket = options.reportBucket;
    request.allDevices = options.reportAllDevices;
    QString error;
    const int result = writer(&request, &error);
    if (result == Olvaria::AIReportWritten) {
        out << options.reportFile << Qt::endl;
        return ExitOk;
    }
    // A partial report still yields a file, so its path goes out as on success, and the exit code
    // tells the two apart.
    if (result == Olvaria::AIReportWrittenWithFailures) {
        out << options.reportFile << Qt::endl;
        err << "eventdash-client: " << error << Qt::endl;
        return ExitSomeDevicesFailed;
    }
    // From here on no path is printed, so `out` stays empty for these results.
    err << "eventdash-client: " << error << Qt::endl;
    switch (result) {
    case Olvaria::AIReportBadArguments:
        return ExitUsage;
    case Olvaria::AIReportUnreachable:
        return ExitUnreachable;
    case Olvaria::AIReportWrongPassword:
        return ExitWrongPassword;
    // Also catches result values this client does not know, so an unexpected one counts as a
    // failure.
    default:
        return ExitFailed;
    }
}

} // namespace EventDashClient
