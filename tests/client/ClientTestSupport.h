// Shared helpers of the client tests: the QApplication, module folders, running eventdash-client,
// PNG checks.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace ClientTest {

inline QString testPluginDir()
{
    return QStringLiteral(EVENTDASH_TEST_PLUGIN_DIR);
}
inline QString badPluginDir()
{
    return QStringLiteral(EVENTDASH_BAD_PLUGIN_DIR);
}
inline QString testPluginFile()
{
    return testPluginDir() + QStringLiteral("/libEventDashTestPlugin.so");
}
inline QString noEntryPointsFile()
{
    return badPluginDir() + QStringLiteral("/libNoEntryPoints.so");
}
inline QString clientExe()
{
    return QStringLiteral(EVENTDASH_CLIENT_EXE);
}

// Copies `from` to `to` keeping the permissions; fails the test when it cannot.
inline void copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString() << " -> " << to.toStdString();
}

// True when a file whose path contains `text` is mapped into this process (loaded by dlopen).
inline bool mappedInProcess(const QString& text)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return QString::fromLocal8Bit(maps.readAll()).contains(text);
}

struct RunResult
{
    int exitCode = -1;
    bool finished = false;
    QString out;
    QString err;
};

inline RunResult
runClient(const QStringList& args,
          const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
          int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(clientExe(), args);
    RunResult result;
    if (!process.waitForStarted(timeoutMs))
        return result;
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// Number of distinct colours in the rows [top, bottom) of the image.
inline int coloursInBand(const QImage& image, int top, int bottom)
{
    QSet<QRgb> colours;
    for (int y = qMax(0, top); y < qMin(bottom, image.height()); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

// The module bar lies below the 40 px top bar; sample its inside, away from its bottom border.
constexpr int kModuleBarTop = 42;
constexpr int kModuleBarBottom = 76;

} // namespace ClientTest
