// eventdash-client --report: a module's report written without a window.
#pragma once

#include <QString>
#include <QTextStream>

namespace EventDashClient {

struct ClientOptions;

// Runs in a QApplication that the caller made. Finds the first module of `pluginFolder` that
// offers a report, asks it for the file, and returns the exit code (ClientExitCode); the cause of
// a failure goes to `err`, the written file's path to `out`.
int runReportCommand(const ClientOptions& options, const QString& pluginFolder, QTextStream& out,
                     QTextStream& err);

} // namespace EventDashClient
