// eventdash-client under a real X server (Xvfb started and stopped by the test): the window shows
// the module bar.
#include "ClientTestSupport.h"
#include "XvfbServer.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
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
