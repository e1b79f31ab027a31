// eventdash-client under a real X server (Xvfb started and stopped by the test): the window shows
// the module bar.
#include "ClientTestSupport.h"
#include "XvfbServer.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QProcess>
#include <QSettings>
#include <QThread>

#include <signal.h>
#include <sys/wait.h>

using namespace ClientTest;

TEST(ClientUnderXvfb, WindowShowsTheModuleBar)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer server;
    ASSERT_TRUE(server.start(xvfb)) << "Xvfb did not start on any free display";

    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString png = data.filePath("xvfb.png");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), server.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("EVENTDASH_DATA_DIR"));
    const RunResult run = runClient(
        {"--data-dir", data.path(), "--plugin-dir", testPluginDir(), "--screenshot", png}, env);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();

    QImage image;
    ASSERT_TRUE(image.load(png)) << run.err.toStdString();
    EXPECT_GE(image.width(), 640);
    EXPECT_GT(coloursInBand(image, kModuleBarTop, kModuleBarBottom), 4);
    // The module's page is there too (the test module paints a green panel).
    EXPECT_EQ(qGreen(image.pixel(image.width() / 2, image.height() / 2)), 0x7d);
}

namespace {

// A window manager on the test's own display, stopped by its pid when the test ends.
class WindowManager
{
public:
    ~WindowManager()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // True once the manager has claimed the screen (it names itself on the root window).
    bool start(const QString& exe, const QProcessEnvironment& env)
    {
        m_process.setProcessEnvironment(env);
        m_process.start(exe, QStringList{QStringLiteral("--sm-disable")});
        if (!m_process.waitForStarted(10000))
            return false;
        const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
        for (int i = 0; i < 200 && m_process.state() == QProcess::Running; ++i) {
            QProcess probe;
            probe.setProcessEnvironment(env);
            probe.start(xprop, {"-root", "_NET_SUPPORTING_WM_CHECK"});
            probe.waitForFinished(5000);
            if (probe.readAllStandardOutput().contains("window id"))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

private:
    QProcess m_process;
};

QRect savedRect(const QString& iniFile)
{
    return QSettings(iniFile, QSettings::IniFormat).value("window/rect").toRect();
}

} // namespace

// Under a real window manager: the window comes back exactly where it was (no drift by a frame's
// height), and a second start on the same data folder brings the first window to the front and
// exits 0, while a scripted second start says why it cannot run.
TEST(ClientUnderXvfb, OneWindowPerDataFolderKeptInPlace)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox.isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        GTEST_SKIP() << "Xvfb, openbox or xprop is not installed (scripts/install-deps)";
    XvfbServer server;
    ASSERT_TRUE(server.start(xvfb, QStringLiteral("1366x768x24")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), server.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("EVENTDASH_DATA_DIR"));
    WindowManager wm;
    ASSERT_TRUE(wm.start(openbox, env)) << "openbox did not take the screen";

    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString ini = QDir(data.path()).filePath("client-window.ini");
    const QRect placed(132, 20, 1190, 738);
    {
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue("window/rect", placed);
        settings.setValue("window/maximized", false);
    }
    const QStringList args{"--data-dir", data.path(), "--plugin-dir", testPluginDir()};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first start" : "second start");
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(clientExe(), args);
        ASSERT_TRUE(first.waitForStarted(10000));
        // The socket appears once the window listens: the client is up.
        const QString socket = QDir(data.path()).filePath("client.socket");
        for (int i = 0; i < 600 && !QFileInfo::exists(socket) && first.state() == QProcess::Running;
             ++i)
            QThread::msleep(50);
        ASSERT_TRUE(QFileInfo::exists(socket)) << first.readAllStandardError().toStdString();

        if (round == 0) {
            const RunResult second = runClient(args, env);
            ASSERT_TRUE(second.finished);
            EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
            EXPECT_TRUE(second.out.contains("already running")) << second.out.toStdString();
            const RunResult scripted =
                runClient(QStringList(args) << "--screenshot" << data.filePath("x.png"), env);
            ASSERT_TRUE(scripted.finished);
            EXPECT_EQ(scripted.exitCode, 1);
            EXPECT_TRUE(scripted.err.contains("uses the data folder"))
                << scripted.err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(data.filePath("x.png")));
            EXPECT_EQ(first.state(), QProcess::Running);
        }
        // SIGTERM: the client closes its window as a user would and keeps where it was.
        first.terminate();
        ASSERT_TRUE(first.waitForFinished(30000));
        EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
        const QRect r = savedRect(ini);
        EXPECT_EQ(r, placed) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    }
}
