// The site overview end to end: eventdash-client under Xvfb and a window manager with several
// devices (two real simulators, a stopped device and one with a wrong password) shows the overview
// first; Enter opens a device's dashboard and Alt+Left comes back, as a user's keys do; closing
// the window while a device takes a minute to answer ends the client at once.
#include "ClientRun.h"
#include "ClosedPort.h"
#include "SimulatorProcess.h"
#include "XTestClient.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using e2e::ClientRun;
using e2e::runClient;
using testsupport::runXdotool;
using testsupport::XClient;

class OverviewUnderAWindowManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "openbox", "xdotool"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        ASSERT_TRUE(entrance.isRunning()) << entrance.startError();
        ASSERT_TRUE(carPark.isRunning()) << carPark.startError();
        ASSERT_TRUE(data.isValid());
        ASSERT_GT(testsupport::closedPort(), 0);
        env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("EVENTDASH_DATA_DIR"));
        addDevice("Entrance", entrance.baseUrl(), entrance.password());
        addDevice("Car park", carPark.baseUrl(), carPark.password());
        addDevice("Loading bay",
                  "http://127.0.0.1:" + std::to_string(testsupport::closedPort()), "unused");
        addDevice("Roof", entrance.baseUrl(), "not-the-password");
        if (HasFatalFailure())
            return;

        ASSERT_TRUE(server.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                                 QStringLiteral("1366x768x24")));
        env.insert(QStringLiteral("DISPLAY"), server.display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        std::vector<std::string> wmEnv;
        for (const QString& entry : env.toStringList())
            wmEnv.push_back(entry.toStdString());
        std::string error;
        wmPid = spawnTiedChild(
            {QStandardPaths::findExecutable(QStringLiteral("openbox")).toStdString(),
             "--sm-disable"},
            wmEnv, ChildStream(), ChildStream(), ChildStream(), &error);
        ASSERT_GT(wmPid, 0) << error;
        x = std::make_unique<XClient>(server.display());
        ASSERT_TRUE(x->ok());
        ASSERT_TRUE(waitFor([&] { return x->windowManagerRunning(); })) << "openbox did not start";
    }

    void TearDown() override
    {
        if (client.state() != QProcess::NotRunning) {
            client.kill();
            client.waitForFinished(5000);
        }
        x.reset();
        if (wmPid > 0)
            terminateChild(wmPid);
    }

    // Each device's password stays in a variable of its own, which the client reads at start
    // (without it the client would ask for it in a dialog).
    void addDevice(const std::string& name, const std::string& url, const std::string& password)
    {
        const QString variable = QStringLiteral("EVENTDASH_E2E_PASSWORD_%1").arg(++devices);
        env.insert(variable, QString::fromStdString(password));
        const ClientRun add = runClient(
            {"--data-dir", data.path(), "--add-device", QString::fromStdString(name),
             QString::fromStdString(url), "admin", "--password-env", variable},
            env);
        ASSERT_TRUE(add.finished);
        ASSERT_EQ(add.exitCode, 0) << add.err.toStdString();
    }

    // Polls `done` every 50 ms for at most 20 s, while the client runs.
    bool waitFor(const std::function<bool()>& done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > 20000)
                return false;
            if (client.state() == QProcess::Running)
                client.waitForFinished(50);
            else
                QThread::msleep(50);
        }
        return true;
    }

    void startClient()
    {
        client.setProcessEnvironment(env);
        client.start(QStringLiteral(EVENTDASH_CLIENT_EXE),
                     {"--data-dir", data.path(), "--lang", "en"});
        ASSERT_TRUE(client.waitForStarted(30000));
        ASSERT_TRUE(x->waitForWindows(client.processId(), 1)) << "no window";
        ASSERT_TRUE(x->largestWindowOf(client.processId(), window, geometry));
    }

    QString title() { return x->title(window); }

    SimulatorProcess entrance;
    SimulatorProcess carPark;
    QTemporaryDir data;
    XvfbServer server;
    QProcessEnvironment env;
    int devices = 0;
    pid_t wmPid = -1;
    std::unique_ptr<XClient> x;
    QProcess client;
    xcb_window_t window = 0;
    QRect geometry;
};

TEST_F(OverviewUnderAWindowManager, OverviewFirstEnterOpensADashboardAltLeftComesBack)
{
    startClient();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(waitFor([&] { return title().contains(QLatin1String("All devices")); }))
        << title().toStdString();
    // The overview asks the devices itself: both simulators hear from it without a click.
    EXPECT_TRUE(waitFor([&] {
        return entrance.requestCount("countByEventType") > 0 &&
               carPark.requestCount("countByEventType") > 0;
    }));

    // The keys go to the window as a user's would once it has the focus.
    ASSERT_TRUE(runXdotool(env, {"windowactivate", "--sync", QString::number(window)}));
    // The table has the keyboard on the first row (the registry's order): Enter opens it.
    ASSERT_TRUE(runXdotool(env, {"key", "Return"}));
    EXPECT_TRUE(waitFor([&] { return title().contains(QLatin1String("Entrance")); }))
        << title().toStdString();
    ASSERT_TRUE(runXdotool(env, {"key", "alt+Left"}));
    EXPECT_TRUE(waitFor([&] { return title().contains(QLatin1String("All devices")); }))
        << title().toStdString();
    // Down to the second row, Return: that device.
    ASSERT_TRUE(runXdotool(env, {"sleep", "0.3", "key", "Down", "sleep", "0.3", "key", "Return"}));
    EXPECT_TRUE(waitFor([&] { return title().contains(QLatin1String("Car park")); }))
        << title().toStdString();
    ASSERT_TRUE(runXdotool(env, {"key", "BackSpace"}));
    EXPECT_TRUE(waitFor([&] { return title().contains(QLatin1String("All devices")); }))
        << title().toStdString();

    x->askWindowManagerToClose(window);
    ASSERT_TRUE(client.waitForFinished(20000));
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
}

TEST_F(OverviewUnderAWindowManager, CloseDuringASlowRoundEndsTheClientAtOnce)
{
    // The car park takes a minute for its counts by day; the others answer (or fail) at once.
    ASSERT_TRUE(carPark.setFault("{\"endpoint\":\"countByTime\",\"delayMs\":60000}"));
    startClient();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitFor([&] { return carPark.requestCount("countByTime") > 0; }))
        << "the overview never asked the slow device";
    // The others' rows fill meanwhile: the entrance was asked for its types too.
    EXPECT_TRUE(waitFor([&] { return entrance.requestCount("countByEventType") > 0; }));
    QElapsedTimer clock;
    clock.start();
    x->askWindowManagerToClose(window);
    ASSERT_TRUE(client.waitForFinished(20000)) << "the client did not end";
    const qint64 elapsed = clock.elapsed();
    std::cout << "the client ended " << elapsed << " ms after the close" << std::endl;
    // Well under the slow answer's minute and the overview's own time-out, with room for a
    // loaded machine.
    EXPECT_LT(elapsed, 5000);
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 0);
}

} // namespace
