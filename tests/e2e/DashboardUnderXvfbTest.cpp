// The dashboard end to end: eventdash-client under Xvfb loads the real plug-in, saves the first
// device's settings against the real simulator and draws the result into a screenshot.
#include "SimulatorProcess.h"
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

#include <sqlite3.h>

#include <map>

#include <csignal>
#include <cstdlib>
#include <string>

namespace {

struct ClientRun
{
    bool finished = false;
    int exitCode = -1;
    QString out, err;
};

ClientRun runClient(const QStringList& args, const QProcessEnvironment& env, int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(EVENTDASH_CLIENT_EXE), args);
    ClientRun run;
    if (!process.waitForStarted(30000))
        return run;
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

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
    // the period before (the trend), the per-day count for the four weeks before (unusual days).
    EXPECT_EQ(sim.requestCount("countByTime"), 2);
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
    // per-day count also for the four weeks before).
    for (const char* endpoint : endpoints)
        EXPECT_EQ(sim.requestCount(endpoint) - before[endpoint],
                  std::string(endpoint) == "countByTask" ? 1 : 2)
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
    ASSERT_TRUE(sim.setFault("{\"endpoint\":\"countByTime\",\"delayMs\":60000}"));

    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        const long long before = sim.requestCount("countByTime");
        QProcess client;
        client.setProcessEnvironment(env);
        client.start(QStringLiteral(EVENTDASH_CLIENT_EXE),
                     {"--data-dir", data.path(), "--auto-setup"});
        ASSERT_TRUE(client.waitForStarted(30000));
        // The search is waiting once its first request has reached the device (bounded wait).
        bool waiting = false;
        for (int i = 0; i < 600 && !waiting && client.state() == QProcess::Running; ++i) {
            waiting = sim.requestCount("countByTime") > before;
            if (!waiting)
                client.waitForFinished(50);
        }
        ASSERT_TRUE(waiting) << "the search never reached the device";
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

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
