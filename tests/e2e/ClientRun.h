// One run of the real client to its end, as the end-to-end tests start it.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace e2e {

// The initial values describe a client that never started: not finished, exit code -1, no output.
struct ClientRun
{
    bool finished = false;
    int exitCode = -1;
    QString out, err;
};

inline ClientRun runClient(const QStringList& args, const QProcessEnvironment& env, int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(EVENTDASH_CLIENT_EXE), args);
    ClientRun run;
    if (!process.waitForStarted(30000))
        return run;
    run.finished = process.waitForFinished(timeoutMs);
    // On a time-out the client is killed and waited for, so the output it wrote until then is
    // still returned, with `finished` false.
    if (!run.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    // After a crash or a kill, exitCode() means nothing, so -1 stands in for it.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace e2e
