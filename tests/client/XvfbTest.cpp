// eventdash-client under a real X server (Xvfb started and stopped by the test): the window shows the module bar.
#include "ClientTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>
#include <sys/wait.h>

using namespace ClientTest;

namespace {

// One Xvfb on a display number nobody uses; killed by its pid when the test ends.
class XvfbServer
{
public:
    ~XvfbServer() { stop(); }

    bool start(const QString& exe)
    {
        for (int display = 91; display < 160; ++display) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)) ||
                QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)))
                continue;
            m_process.setProgram(exe);
            m_process.setArguments({QStringLiteral(":%1").arg(display), "-nolisten", "tcp", "-screen",
                                    "0", "1280x800x24"});
            m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_process.start();
            if (!m_process.waitForStarted(10000))
                return false;
            // Ready once its socket exists; gone at once when another server won the number.
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
            for (int i = 0; i < 300 && m_process.state() == QProcess::Running; ++i) {
                if (QFileInfo::exists(socket)) {
                    m_display = display;
                    return true;
                }
                m_process.waitForFinished(50);
            }
            stop();
        }
        return false;
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            const qint64 pid = m_process.processId();
            if (pid > 0)
                ::kill(static_cast<pid_t>(pid), SIGTERM);
            if (!m_process.waitForFinished(10000) && pid > 0) {
                ::kill(static_cast<pid_t>(pid), SIGKILL);
                m_process.waitForFinished(5000);
            }
        }
        m_display = -1;
    }

    QString display() const { return QStringLiteral(":%1").arg(m_display); }

private:
    QProcess m_process;
    int m_display = -1;
};

} // namespace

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
    const RunResult run =
        runClient({"--data-dir", data.path(), "--plugin-dir", testPluginDir(), "--screenshot", png}, env);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();

    QImage image;
    ASSERT_TRUE(image.load(png)) << run.err.toStdString();
    EXPECT_GE(image.width(), 640);
    EXPECT_GT(coloursInBand(image, kModuleBarTop, kModuleBarBottom), 4);
    // The module's page is there too (the test module paints a green panel).
    EXPECT_EQ(qGreen(image.pixel(image.width() / 2, image.height() / 2)), 0x7d);
}
