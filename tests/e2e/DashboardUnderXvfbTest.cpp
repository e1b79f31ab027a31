// The dashboard end to end: eventdash-client under Xvfb loads the real plug-in, saves the first
// device's settings against the real simulator and draws the result into a screenshot.
#include "ClientRun.h"
#include "SimulatorProcess.h"
#include "XTestClient.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>
#include <xcb/xcb.h>

#include <map>
#include <memory>
#include <vector>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

using testsupport::runXdotool;
using testsupport::XClient;
using e2e::ClientRun;
using e2e::runClient;

// Pixels within a small distance of a colour (anti-aliasing blends the edges only).
int pixelsNear(const QImage& image, QRgb colour, int tolerance = 6)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) <= tolerance &&
                std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
                std::abs(qBlue(p) - qBlue(colour)) <= tolerance)
                ++n;
        }
    return n;
}

// The settings rows of the plug-in's own database file, read without the product's code.
std::vector<std::pair<std::string, std::string>> storedRows(const std::string& path)
{
    std::vector<std::pair<std::string, std::string>> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT ID, EventTypes FROM EventDashboardCfg", -1, &st,
                               nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                  reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            sqlite3_finalize(st);
        }
    }
    sqlite3_close(db);
    return rows;
}

// Registers the simulator as the client's device in `data` and points `env` at a fresh X server.
// The GUID of the device; "" when anything failed (reported).
std::string prepareClient(const SimulatorProcess& sim, const QTemporaryDir& data,
                          XvfbServer& server, QProcessEnvironment& env)
{
    env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("EVENTDASH_E2E_PASSWORD"), QString::fromStdString(sim.password()));
    env.remove(QStringLiteral("EVENTDASH_DATA_DIR"));
    const ClientRun add =
        runClient({"--data-dir", data.path(), "--add-device", "E2E device",
                   QString::fromStdString(sim.baseUrl()), QString::fromStdString(sim.user()),
                   "--password-env", "EVENTDASH_E2E_PASSWORD"},
                  env);
    EXPECT_TRUE(add.finished);
    EXPECT_EQ(add.exitCode, 0) << add.err.toStdString();
    const std::string guid = add.out.trimmed().toStdString();
    EXPECT_FALSE(guid.empty());
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (!server.start(xvfb, QStringLiteral("1920x1080x24"))) {
        ADD_FAILURE() << "Xvfb did not start";
        return std::string();
    }
    env.insert(QStringLiteral("DISPLAY"), server.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return add.exitCode == 0 ? guid : std::string();
}

bool xvfbInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

} // namespace

// Each test gets the real simulator, a fresh data folder holding it as the client's device, and
// its own X server named in `env`.
class DashboardUnderXvfb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!xvfbInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(sim.isRunning()) << sim.startError();
        ASSERT_TRUE(data.isValid());
        guid = prepareClient(sim, data, server, env);
        ASSERT_FALSE(guid.empty());
    }

    // Starts the client with a device that takes a minute for its first count, and waits until the
    // search waits for it (the waiting dialog is open).
    void startWaitingClient(QProcess& client)
    {
        ASSERT_TRUE(sim.setFault("{\"endpoint\":\"countByTime\",\"delayMs\":60000}"));
        const long long before = sim.requestCount("countByTime");
        client.setProcessEnvironment(env);
        client.start(QStringLiteral(EVENTDASH_CLIENT_EXE),
                     {"--data-dir", data.path(), "--auto-setup"});
        ASSERT_TRUE(client.waitForStarted(30000));
        bool waiting = false;
        for (int i = 0; i < 600 && !waiting && client.state() == QProcess::Running; ++i) {
            waiting = sim.requestCount("countByTime") > before;
            if (!waiting)
                client.waitForFinished(50);
        }
        ASSERT_TRUE(waiting) << "the search never reached the device";
    }

    SimulatorProcess sim;
    QTemporaryDir data;
    XvfbServer server;
    QProcessEnvironment env;
    std::string guid;
};

TEST_F(DashboardUnderXvfb, AutoSetupDrawsTheDevicesStatistics)
{
    const QString png = data.filePath("dashboard.png");
    const ClientRun run =
        runClient({"--data-dir", data.path(), "--auto-setup", "--screenshot", png}, env);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();

    // One search: each count request reached the device once, the per-type count once more for
    // the period before (the trend), the count by time for the four weeks before (unusual days)
    // and by hour (when in the week events happen).
    EXPECT_EQ(sim.requestCount("countByTime"), 3);
    EXPECT_EQ(sim.requestCount("countByEventType"), 2);
    EXPECT_EQ(sim.requestCount("countByTask"), 1);

    // The saved settings are the device's row in the plug-in's database.
    const auto rows = storedRows(data.filePath("components/EventDashboard").toStdString());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].first, guid);
    EXPECT_EQ(rows[0].second.rfind("linedetection,", 0), 0u) << rows[0].second;

    QImage image;
    ASSERT_TRUE(image.load(png)) << run.err.toStdString();
    EXPECT_GE(image.width(), 1280);
    // Not blank: a drawn dashboard has thousands of colours (text, charts, anti-aliasing).
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 200);
    // The chart palette is there: the bars and the first line in #4390FA, and further lines and
    // legend swatches in the next colours.
    EXPECT_GT(pixelsNear(image, qRgb(0x43, 0x90, 0xFA)), 500);
    EXPECT_GT(pixelsNear(image, qRgb(0xFA, 0xA6, 0x43)), 20);
    EXPECT_GT(pixelsNear(image, qRgb(0x00, 0xC0, 0x20)), 20);
}

// After a restart with saved settings the screenshot waits for the search on load: with a slow
// device it shows the fresh figures in the palette's own colours, not the loading state or the
// dimmed cached ones.
TEST_F(DashboardUnderXvfb, ScreenshotAfterARestartWaitsForTheSearchOnLoad)
{
    const ClientRun setup = runClient(
        {"--data-dir", data.path(), "--auto-setup", "--screenshot", data.filePath("first.png")},
        env);
    ASSERT_TRUE(setup.finished);
    ASSERT_EQ(setup.exitCode, 0) << setup.err.toStdString();

    ASSERT_TRUE(sim.setFault("{\"endpoint\":\"countByTime\",\"delayMs\":3000}"));
    const char* const endpoints[] = {"countByTime", "countByEventType", "countByTask"};
    std::map<std::string, long long> before;
    for (const char* endpoint : endpoints)
        before[endpoint] = sim.requestCount(endpoint);
    const QString png = data.filePath("restart.png");
    const ClientRun run = runClient({"--data-dir", data.path(), "--screenshot", png}, env);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // One search, on load, without any click (the per-type count also for the trend's period, the
    // count by time also for the four weeks before and by hour).
    for (const char* endpoint : endpoints)
        EXPECT_EQ(sim.requestCount(endpoint) - before[endpoint],
                  std::string(endpoint) == "countByTask"   ? 1
                  : std::string(endpoint) == "countByTime" ? 3
                                                           : 2)
            << endpoint;

    QImage image;
    ASSERT_TRUE(image.load(png)) << run.err.toStdString();
    EXPECT_GT(pixelsNear(image, qRgb(0x43, 0x90, 0xFA)), 500);
    EXPECT_GT(pixelsNear(image, qRgb(0xFA, 0xA6, 0x43)), 20);
}

// SIGTERM and SIGINT while the waiting dialog waits for a device that takes a minute: the client
// quits through its event loop at once, the request in flight is cut off, and the log's last entry
// says the client stopped.
TEST_F(DashboardUnderXvfb, QuitSignalDuringASearchEndsTheClientAtOnce)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        QProcess client;
        startWaitingClient(client);
        if (HasFatalFailure())
            return;
        QElapsedTimer clock;
        clock.start();
        ::kill(static_cast<pid_t>(client.processId()), signal);
        ASSERT_TRUE(client.waitForFinished(10000));
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();

        QFile log(data.filePath("logs/client.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.last().contains("client stopped")) << lines.last().toStdString();
        // Later requests of the search were never sent.
        EXPECT_EQ(sim.requestCount("countByTask"), 0);
    }
}

// A window manager (openbox) runs on the X server; the test stops it by its pid.
class DashboardUnderAWindowManager : public DashboardUnderXvfb
{
protected:
    void SetUp() override
    {
        DashboardUnderXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "openbox or xdotool is not installed";
        std::vector<std::string> wmEnv;
        for (const QString& entry : env.toStringList())
            wmEnv.push_back(entry.toStdString());
        std::string error;
        wmPid = spawnTiedChild({openbox.toStdString(), "--sm-disable"}, wmEnv, ChildStream(),
                               ChildStream(), ChildStream(), &error);
        ASSERT_GT(wmPid, 0) << error;
        x = std::make_unique<XClient>(server.display());
        ASSERT_TRUE(x->ok());
        bool running = false;
        for (int i = 0; i < 200 && !running; ++i) {
            running = x->windowManagerRunning();
            if (!running)
                QThread::msleep(50);
        }
        ASSERT_TRUE(running) << "openbox did not start";
    }
    void TearDown() override
    {
        x.reset();
        if (wmPid > 0)
            terminateChild(wmPid);
    }

    pid_t wmPid = -1;
    std::unique_ptr<XClient> x;
};

// The client's own ✕ and the window manager's close request end the client at once while the
// modal waiting dialog waits for a hung device, as Ctrl+Q does; the request in flight is cut off.
TEST_F(DashboardUnderAWindowManager, CloseDuringAHungSearchEndsTheClientAtOnce)
{
    enum class How
    {
        CloseButton,
        WindowManager
    };
    const std::pair<const char*, How> cases[] = {{"the title bar's close button", How::CloseButton},
                                                 {"the window manager's close", How::WindowManager}};
    for (const auto& [name, how] : cases) {
        SCOPED_TRACE(name);
        QProcess client;
        startWaitingClient(client);
        if (HasFatalFailure())
            return;
        // Both the main window and the waiting dialog: with only the dialog managed yet, the
        // largest window would be the dialog.
        ASSERT_TRUE(x->waitForWindows(client.processId(), 2)) << "no main window and dialog";
        xcb_window_t window = 0;
        QRect geometry;
        ASSERT_TRUE(x->largestWindowOf(client.processId(), window, geometry));
        QElapsedTimer clock;
        if (how == How::CloseButton) {
            // The ✕ is the last button of the 40-pixel title bar, 4 pixels from the right edge.
            const QPoint closeButton(geometry.right() - 4 - 16, geometry.top() + 20);
            ASSERT_TRUE(runXdotool(env, {"mousemove", "--sync", QString::number(closeButton.x()),
                                         QString::number(closeButton.y())}));
            clock.start();
            ASSERT_TRUE(runXdotool(env, {"click", "1"}));
        } else {
            clock.start();
            x->askWindowManagerToClose(window);
        }
        ASSERT_TRUE(client.waitForFinished(20000)) << "the client did not end";
        const qint64 elapsed = clock.elapsed();
        std::cout << name << ": the client ended " << elapsed << " ms after the close" << std::endl;
        // Well under the search's own time-out (25 s), with room for a loaded machine.
        EXPECT_LT(elapsed, 5000);
        EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(client.exitCode(), 0);
        EXPECT_EQ(sim.requestCount("countByTask"), 0);
        QFile log(data.filePath("logs/client.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
        EXPECT_TRUE(lines.last().contains("client stopped")) << lines.last().toStdString();
    }
}

// Closing only the waiting dialog (through the window manager) cancels the search and leaves the
// client running; the window's own close then ends it.
TEST_F(DashboardUnderAWindowManager, ClosingTheWaitingDialogOnlyCancelsTheSearch)
{
    QProcess client;
    startWaitingClient(client);
    if (HasFatalFailure())
        return;
    // Both windows first: with only the dialog managed yet, it would pass for the main window.
    ASSERT_TRUE(x->waitForWindows(client.processId(), 2)) << "no main window and dialog";
    xcb_window_t mainWindow = 0;
    QRect geometry;
    ASSERT_TRUE(x->largestWindowOf(client.processId(), mainWindow, geometry));
    // The dialog is the client's other window.
    std::vector<xcb_window_t> windows = x->windowsOf(client.processId());
    ASSERT_EQ(windows.size(), 2u) << "no waiting dialog";
    const xcb_window_t dialog = windows[0] == mainWindow ? windows[1] : windows[0];
    x->askWindowManagerToClose(dialog);
    // The dialog goes; the client stays.
    for (int i = 0; i < 200 && windows.size() > 1; ++i) {
        windows = x->windowsOf(client.processId());
        if (windows.size() > 1)
            QThread::msleep(50);
    }
    ASSERT_EQ(windows.size(), 1u) << "the waiting dialog is still open";
    EXPECT_EQ(windows.front(), mainWindow);
    EXPECT_FALSE(client.waitForFinished(500));
    ASSERT_EQ(client.state(), QProcess::Running);
    QElapsedTimer clock;
    clock.start();
    x->askWindowManagerToClose(mainWindow);
    ASSERT_TRUE(client.waitForFinished(20000));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(client.exitCode(), 0);
}

// F5 searches again wherever the focus is in the window, also after a click, a drag or a
// double-click on the client's own title bar (the window manager takes the pointer for a move).
TEST_F(DashboardUnderAWindowManager, F5AfterAClickOnTheTitleBarSearchesAgain)
{
    QProcess client;
    client.setProcessEnvironment(env);
    client.start(QStringLiteral(EVENTDASH_CLIENT_EXE), {"--data-dir", data.path(), "--auto-setup"});
    ASSERT_TRUE(client.waitForStarted(30000));
    // A search has ended when its last request was answered.
    const auto waitForSearches = [&](long long n) {
        for (int i = 0; i < 400 && client.state() == QProcess::Running; ++i) {
            if (sim.requestCount("countByTask") >= n)
                break;
            client.waitForFinished(50);
        }
        client.waitForFinished(500); // the view draws the answer
        return sim.requestCount("countByTask") >= n;
    };
    ASSERT_TRUE(waitForSearches(1)) << "the first search did not end";
    ASSERT_TRUE(x->waitForWindows(client.processId(), 1)) << "no window";
    xcb_window_t window = 0;
    QRect geometry;
    ASSERT_TRUE(x->largestWindowOf(client.processId(), window, geometry));
    // Left of the title bar's buttons, right of its title. (xdotool's --sync waits for the
    // pointer to move, so only the first move to this place may ask for it.)
    const QPoint bar(geometry.left() + geometry.width() / 2, geometry.top() + 20);
    const QString bx = QString::number(bar.x());
    const QString by = QString::number(bar.y());
    const std::pair<const char*, QStringList> clicks[] = {
        {"a click", {"mousemove", "--sync", bx, by, "click", "1"}},
        {"a drag", {"mousemove", bx, by, "sleep", "0.2", "mousedown", "1", "sleep", "0.2",
                    "mousemove_relative", "20", "5", "sleep", "0.2", "mousemove_relative", "20",
                    "5", "sleep", "0.2", "mouseup", "1"}},
        {"a double-click", {"mousemove", bx, by, "sleep", "0.2", "click", "--repeat", "2", "1"}},
    };
    long long searches = sim.requestCount("countByTask");
    for (const auto& [name, args] : clicks) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(runXdotool(env, args));
        client.waitForFinished(300);
        ASSERT_TRUE(runXdotool(env, {"key", "F5"}));
        EXPECT_TRUE(waitForSearches(searches + 1)) << "F5 did not search";
        searches = sim.requestCount("countByTask");
    }
    client.terminate();
    ASSERT_TRUE(client.waitForFinished(20000));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
