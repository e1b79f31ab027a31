// eventdash-client --report run as a program against the real simulator: the written figures
// equal an SQL count over the simulator's store; failures write nothing and exit with their code.
#include "ClosedPort.h"
#include "CsvReader.h"
#include "EventDb.h"
#include "ScopedTimeZone.h"
#include "SimulatorProcess.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

namespace {

const char kPasswordEnv[] = "EVENTDASH_REPORT_TEST_PASSWORD";
const char kWrongPasswordEnv[] = "EVENTDASH_REPORT_TEST_WRONG_PASSWORD";
const std::vector<std::string> kTypes = {"linedetection", "fielddetection", "loitering", "parking",
                                         "attendedBaggages"};

struct RunResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The row a reported key counts for: the device's second name of "object removal" is its row's.
std::string rowKey(const std::string& key)
{
    return key == "attendedBaggage" ? "attendedBaggages" : key;
}

// A selected type counts, and so does the second name when its row is selected.
bool counted(const std::string& key, const std::vector<std::string>& types = kTypes)
{
    return std::find(types.begin(), types.end(), rowKey(key)) != types.end();
}

QString typesOption()
{
    QStringList types;
    for (const std::string& key : kTypes)
        types << QString::fromStdString(key);
    return types.join(QLatin1Char(','));
}

using testsupport::closedPort;

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class ReportTest : public ::testing::Test
{
protected:
    static SimulatorOptions simOptions() { return SimulatorOptions(); }

    void SetUp() override
    {
        ASSERT_TRUE(dataDir.isValid());
        ASSERT_TRUE(outDir.isValid());
    }

    // Starts the simulator (once per test) and registers it, a device on a closed port and the
    // simulator again with a wrong password.
    void startDevices(SimulatorOptions options = SimulatorOptions())
    {
        sim = std::make_unique<SimulatorProcess>(std::move(options));
        ASSERT_TRUE(sim->isRunning()) << sim->startError();
        const QString url = QString::fromStdString(sim->baseUrl());
        for (const auto& [name, deviceUrl, env] :
             {std::tuple<QString, QString, QString>{"Report device", url, kPasswordEnv},
              {"Closed device", QStringLiteral("http://127.0.0.1:%1").arg(closedPort()),
               kPasswordEnv},
              {"Wrong password device", url, kWrongPasswordEnv}}) {
            const RunResult added =
                run({"--add-device", name, deviceUrl, "admin", "--password-env", env});
            ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
            if (guid.isEmpty())
                guid = added.out.trimmed();
        }
    }

    // The simulator with only the events of a CSV file (in `tz` when given).
    void startDevicesWithEvents(const QString& csvPath, const char* tz = nullptr)
    {
        SimulatorOptions options;
        options.generate.clear();
        options.importCsv = csvPath.toStdString();
        if (tz)
            options.env["TZ"] = tz;
        startDevices(options);
    }

    // A CSV report of the registered simulator, read back by section; empty (and a failure
    // recorded) when it was not written.
    std::map<QString, csvtest::Records> csvReport(const char* name, const QStringList& options) const
    {
        const RunResult result =
            run(QStringList{"--report", outFile(name), "--device", "Report device"} + options);
        csvtest::Records records;
        if (result.exitCode != 0 || !csvtest::parseCsv(readAll(outFile(name)), records)) {
            ADD_FAILURE() << "no report: " << result.err.toStdString();
            return {};
        }
        return csvtest::sections(records);
    }

    // `whileRunning` is called about every 20 ms until the client ends (it may change the
    // simulator's faults while the report's requests run).
    RunResult run(const QStringList& args,
                  const std::function<void()>& whileRunning = std::function<void()>()) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("EVENTDASH_DATA_DIR"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the report must choose offscreen itself
        env.remove(QStringLiteral("DISPLAY"));
        if (sim) {
            env.insert(kPasswordEnv, QString::fromStdString(sim->password()));
            env.insert(kWrongPasswordEnv, QString::fromStdString(sim->password()) + "x");
        }
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(EVENTDASH_CLIENT_EXE),
                      QStringList{"--data-dir", dataDir.path(), "--plugin-dir",
                                  QStringLiteral(EVENTDASH_PLUGIN_DIR), "--lang", "en"} +
                          args);
        RunResult result;
        bool finished = false;
        if (whileRunning) {
            // Asked by state: waitForFinished() is false for a process that has already ended.
            QElapsedTimer clock;
            clock.start();
            while (process.state() != QProcess::NotRunning && clock.elapsed() < 120000) {
                whileRunning();
                process.waitForFinished(20);
            }
            finished = process.state() == QProcess::NotRunning;
        } else {
            finished = process.waitForFinished(120000);
        }
        if (!finished) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }

    QString outFile(const char* name) const { return outDir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dataDir;
    QTemporaryDir outDir;
    std::unique_ptr<SimulatorProcess> sim;
    QString guid; // of "Report device"
};

} // namespace

TEST_F(ReportTest, CsvEqualsAnSqlCountOverTheStore)
{
    startDevices();
    const int64_t start =
        QDateTime(QDate::currentDate().addDays(-6), QTime(0, 0)).toSecsSinceEpoch();
    const long long timeRequests = sim->requestCount("countByTime");
    const long long typeRequests = sim->requestCount("countByEventType");
    const long long taskRequests = sim->requestCount("countByTask");
    const RunResult result = run({"--report", outFile("week.csv"), "--device", "Report device",
                                  "--days", "7", "--types", typesOption()});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out.trimmed(), outFile("week.csv"));
    // One search, the per-type count of the period before for the trend and the per-day counts of
    // the four weeks before for the usual range; the drawing view does not search again.
    EXPECT_EQ(sim->requestCount("countByTime") - timeRequests, 2);
    EXPECT_EQ(sim->requestCount("countByEventType") - typeRequests, 2);
    EXPECT_EQ(sim->requestCount("countByTask") - taskRequests, 1);
    const int64_t end = QDateTime::currentSecsSinceEpoch();

    csvtest::Records records;
    ASSERT_TRUE(csvtest::parseCsv(readAll(outFile("week.csv")), records));
    const auto parts = csvtest::sections(records);
    ASSERT_EQ(parts.count(QStringLiteral("Events by type")), 1u);
    const EventDb db(sim->dbPath());

    // Per type, and the previous period of the same length for the trend.
    std::map<std::string, int64_t> expected;
    int64_t total = 0;
    for (const auto& row :
         db.rows("SELECT event_type, COUNT(*) FROM events WHERE time >= ?1 AND time <= ?2 "
                 "GROUP BY event_type",
                 start, end)) {
        if (counted(row[0])) {
            expected[rowKey(row[0])] += std::stoll(row[1]);
            total += std::stoll(row[1]);
        }
    }
    ASSERT_GT(total, 0) << "the generated week has events";
    // The same stretch of the clock a week earlier, by local days.
    std::map<std::string, int64_t> previous;
    const int64_t previousStart = QDateTime::fromSecsSinceEpoch(start).addDays(-7).toSecsSinceEpoch();
    const int64_t previousEnd = QDateTime::fromSecsSinceEpoch(end).addDays(-7).toSecsSinceEpoch();
    for (const auto& row :
         db.rows("SELECT event_type, COUNT(*) FROM events WHERE time >= ?1 AND time <= ?2 "
                 "GROUP BY event_type",
                 previousStart, previousEnd))
        previous[rowKey(row[0])] += std::stoll(row[1]);

    std::map<std::string, int64_t> shown;
    const csvtest::Records& types = parts.at(QStringLiteral("Events by type"));
    for (size_t i = 1; i < types.size(); ++i) {
        const std::string key = types[i].value(1).toStdString();
        SCOPED_TRACE(key);
        if (types[i].value(2) != QLatin1String("0"))
            shown[key] = types[i].value(2).toLongLong();
        // The end of the period is the report's own "now": a second either way moves nothing in a
        // generated history that has no events in the last seconds.
        EXPECT_EQ(types[i].value(3).toLongLong(), previous.count(key) ? previous[key] : 0);
    }
    EXPECT_EQ(shown, expected);
    const csvtest::Records& head = parts.at(QString());
    EXPECT_EQ(head.at(5).value(1).toLongLong(), total);

    // Per day and type (the second name in its row), over the local dates of the period.
    std::map<std::pair<QString, std::string>, int64_t> byDay;
    for (const auto& row :
         db.rows("SELECT date(time, 'unixepoch', 'localtime') AS d, event_type, COUNT(*) FROM "
                 "events WHERE time >= ?1 AND time <= ?2 GROUP BY d, event_type",
                 start, end))
        byDay[{QString::fromStdString(row[0]), rowKey(row[1])}] += std::stoll(row[2]);
    const csvtest::Records& days = parts.at(QStringLiteral("Events by day"));
    ASSERT_EQ(days.size(), 8u);
    for (size_t d = 1; d < days.size(); ++d) {
        const QString date = days[d].value(0);
        EXPECT_EQ(date,
                  QDate::currentDate().addDays(static_cast<int>(d) - 7).toString(Qt::ISODate));
        int64_t dayTotal = 0;
        for (size_t k = 0; k < kTypes.size(); ++k) {
            SCOPED_TRACE(date.toStdString() + " " + kTypes[k]);
            const auto it = byDay.find({date, kTypes[k]});
            const int64_t want = it == byDay.end() ? 0 : it->second;
            EXPECT_EQ(days[d].value(static_cast<int>(k) + 1).toLongLong(), want);
            dayTotal += want;
        }
        EXPECT_EQ(days[d].value(static_cast<int>(kTypes.size()) + 1).toLongLong(), dayTotal);
    }

    // Per task: the sum of the counted types.
    std::map<std::string, int64_t> byTask;
    for (const auto& row :
         db.rows("SELECT task_id, event_type, COUNT(*) FROM events WHERE time >= ?1 AND "
                 "time <= ?2 GROUP BY task_id, event_type",
                 start, end))
        if (counted(row[1]))
            byTask[row[0]] += std::stoll(row[2]);
    std::map<std::string, int64_t> shownTasks;
    const csvtest::Records& tasks = parts.at(QStringLiteral("Events by task"));
    for (size_t i = 1; i < tasks.size(); ++i)
        shownTasks[tasks[i].value(1).toStdString()] = tasks[i].value(2).toLongLong();
    EXPECT_EQ(shownTasks, byTask);
}

TEST_F(ReportTest, PdfShowsTheTotalAndEveryTask)
{
    if (QString::fromLatin1(EVENTDASH_PDFTOTEXT).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    startDevices();
    const int64_t start =
        QDateTime(QDate::currentDate().addDays(-30), QTime(0, 0)).toSecsSinceEpoch();
    const RunResult result = run({"--report", outFile("month.pdf"), "--device", "Report device",
                                  "--days", "31", "--types", typesOption()});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const int64_t end = QDateTime::currentSecsSinceEpoch();

    QProcess pdftotext;
    pdftotext.start(QStringLiteral(EVENTDASH_PDFTOTEXT),
                    {QStringLiteral("-layout"), outFile("month.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());

    const EventDb db(sim->dbPath());
    int64_t total = 0;
    for (const auto& row :
         db.rows("SELECT event_type, COUNT(*) FROM events WHERE time >= ?1 AND time <= ?2 "
                 "GROUP BY event_type",
                 start, end))
        if (counted(row[0]))
            total += std::stoll(row[1]);
    EXPECT_TRUE(text.contains(QStringLiteral("Total: ") +
                              QLocale(QLocale::English).toString(static_cast<qlonglong>(total))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Device: Report device")));
    EXPECT_TRUE(text.contains(QStringLiteral("(31 days)")));

    std::map<std::string, std::pair<std::string, int64_t>> byTask; // id -> name, sum
    for (const auto& row :
         db.rows("SELECT task_id, task_name, event_type, COUNT(*) FROM events WHERE time >= ?1 "
                 "AND time <= ?2 GROUP BY task_id, event_type",
                 start, end)) {
        if (!counted(row[2]))
            continue;
        byTask[row[0]].first = row[1];
        byTask[row[0]].second += std::stoll(row[3]);
    }
    ASSERT_FALSE(byTask.empty());
    for (const auto& [id, task] : byTask) {
        SCOPED_TRACE(task.first);
        const QString row =
            QRegularExpression::escape(QString::fromStdString(task.first)) +
            QStringLiteral("\\s+") +
            QRegularExpression::escape(
                QLocale(QLocale::English).toString(static_cast<qlonglong>(task.second))) +
            QStringLiteral("\\s");
        EXPECT_TRUE(text.contains(QRegularExpression(row)));
    }
}

TEST_F(ReportTest, TrendAgainstKnownCountsInBothPeriods)
{
    // The shown week from local midnight six days ago; the previous period is the same stretch of
    // the clock a week earlier, so the last second before the shown week is not in it (unless
    // the report runs in a day's very last second).
    const QDateTime start(QDate::currentDate().addDays(-6), QTime(0, 0));
    const QString current = start.addSecs(3600).toUTC().toString(Qt::ISODate);
    const QString before = start.addDays(-7).addSecs(3600).toUTC().toString(Qt::ISODate);
    const QString between = start.addSecs(-1).toUTC().toString(Qt::ISODate);
    const QString csvPath = outDir.filePath(QStringLiteral("events.csv"));
    {
        std::ofstream out(csvPath.toStdString());
        out << "time,taskID,taskName,eventType\n";
        const auto events = [&out](const QString& when, const char* type, int n) {
            for (int i = 0; i < n; ++i)
                out << when.toStdString() << ",cam-1,Gate," << type << "\n";
        };
        events(current, "loitering", 3);
        events(before, "loitering", 2);
        events(before, "parking", 4);
        events(current, "linedetection", 5);
        events(before, "linedetection", 5);
        events(current, "fielddetection", 7);
        events(between, "parking", 100);
    }
    SimulatorOptions options;
    options.generate.clear();
    options.importCsv = csvPath.toStdString();
    startDevices(options);

    const RunResult result =
        run({"--report", outFile("trend.csv"), "--device", "Report device", "--days", "7",
             "--types", "linedetection,fielddetection,loitering,parking"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    csvtest::Records records;
    ASSERT_TRUE(csvtest::parseCsv(readAll(outFile("trend.csv")), records));
    const auto parts = csvtest::sections(records);
    EXPECT_EQ(parts.at(QString()).at(5),
              (QStringList{"Total", "15", "▲ 36 % vs the same time 7 days earlier"})); // 15 against 11

    std::map<QString, QStringList> byKey;
    for (const QStringList& row : parts.at(QStringLiteral("Events by type")))
        byKey[row.value(1)] = row;
    EXPECT_EQ(byKey["loitering"].mid(2), (QStringList{"3", "2", "▲ 50 % vs the same time 7 days earlier"}));
    EXPECT_EQ(byKey["parking"].mid(2), (QStringList{"0", "4", "▼ 100 % vs the same time 7 days earlier"}));
    EXPECT_EQ(byKey["linedetection"].mid(2), (QStringList{"5", "5", "no change"}));
    EXPECT_EQ(byKey["fielddetection"].mid(2), (QStringList{"7", "0", "new"}));
}

// Task names come from the device: in the report's CSV every one that a spreadsheet would run as
// a formula starts with an apostrophe; counts stay numbers.
TEST_F(ReportTest, CsvNeutralisesFormulasInDeviceNames)
{
    const QString current =
        QDateTime(QDate::currentDate(), QTime(0, 0)).addSecs(60).toUTC().toString(Qt::ISODate);
    const std::vector<std::pair<std::string, std::string>> names = {
        {"\"=HYPERLINK(\"\"http://127.0.0.1/x\"\",\"\"open\"\")\"",
         "'=HYPERLINK(\"http://127.0.0.1/x\",\"open\")"},
        {"+1+1", "'+1+1"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"Gate north", "Gate north"},
    };
    const QString csvPath = outDir.filePath(QStringLiteral("events.csv"));
    {
        std::ofstream out(csvPath.toStdString());
        out << "time,taskID,taskName,eventType\n";
        int id = 0;
        for (const auto& name : names)
            out << current.toStdString() << ",cam-" << ++id << "," << name.first << ",loitering\n";
    }
    SimulatorOptions options;
    options.generate.clear();
    options.importCsv = csvPath.toStdString();
    startDevices(options);

    const RunResult result = run({"--report", outFile("formulas.csv"), "--device", "Report device",
                                  "--days", "7", "--types", "loitering"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    csvtest::Records records;
    ASSERT_TRUE(csvtest::parseCsv(readAll(outFile("formulas.csv")), records));
    const auto parts = csvtest::sections(records);
    const csvtest::Records& tasks = parts.at(QStringLiteral("Events by task"));
    std::set<std::string> shown;
    for (size_t i = 1; i < tasks.size(); ++i) {
        shown.insert(tasks[i].value(0).toStdString());
        EXPECT_EQ(tasks[i].value(2), QStringLiteral("1")) << tasks[i].value(0).toStdString();
    }
    std::set<std::string> expected;
    for (const auto& name : names)
        expected.insert(name.second);
    EXPECT_EQ(shown, expected);
}

// The report's previous period in a zone with daylight saving time and in one with a half-hour
// offset, the client and the simulator in that zone: the stretch 31 local days earlier, from
// midnight to the same wall-clock time, with each end's own offset (run in December, the New York
// one holds the change of 1 Nov). Events just inside and just outside its ends pin it.
class ReportZones : public ReportTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(ReportZones, PreviousPeriodIsTheSameWallClockStretch31DaysEarlier)
{
    ScopedTz tz(GetParam()); // the client started by run() inherits it
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime previousStart(QDate::currentDate().addDays(-30 - 31), QTime(0, 0));
    const QDateTime previousEnd = now.addDays(-31);
    const QString csvPath = outDir.filePath(QStringLiteral("zone.csv"));
    {
        std::ofstream out(csvPath.toStdString());
        out << "time,taskID,taskName,eventType\n";
        const auto events = [&out](const QDateTime& when, const char* type, int n) {
            for (int i = 0; i < n; ++i)
                out << when.toUTC().toString(Qt::ISODate).toStdString() << ",cam-1,Gate," << type
                    << "\n";
        };
        events(previousStart.addSecs(1800), "loitering", 3);
        events(previousStart.addSecs(-1800), "loitering", 4);
        events(previousEnd.addSecs(-7200), "parking", 5);
        events(previousEnd.addSecs(7200), "parking", 6);
    }
    startDevicesWithEvents(csvPath, GetParam());
    const auto parts = csvReport("zone.csv", {"--days", "31", "--types", "loitering,parking"});
    ASSERT_EQ(parts.count(QString()), 1u);
    const QStringList compared = parts.at(QString()).at(4);
    ASSERT_EQ(compared.value(0), QStringLiteral("Compared with"));
    const auto withOffset = [](const QDateTime& t) {
        return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate);
    };
    EXPECT_EQ(compared.value(1), withOffset(previousStart));
    const QDateTime shownEnd = QDateTime::fromString(compared.value(2), Qt::ISODate);
    EXPECT_LE(std::llabs(shownEnd.secsTo(previousEnd)), 60) << compared.value(2).toStdString();
    EXPECT_EQ(compared.value(2).right(6), withOffset(previousEnd).right(6))
        << "the end's own offset";
    std::map<QString, QString> previous;
    for (const QStringList& row : parts.at(QStringLiteral("Events by type")))
        previous[row.value(1)] = row.value(3);
    EXPECT_EQ(previous[QStringLiteral("loitering")], QStringLiteral("3"));
    EXPECT_EQ(previous[QStringLiteral("parking")], QStringLiteral("5"));
}

INSTANTIATE_TEST_SUITE_P(Zones, ReportZones,
                         ::testing::Values("America/New_York", "Asia/Kolkata"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(
                                 std::string(info.param).find('/') + 1);
                         });

// Unusual days from a store of known counts: 100 events at noon of every day of the four weeks
// before, then a day of the shown week at 5 % and one at 300 % of that; today holds what it has
// so far and is marked partial, never unusual.
TEST_F(ReportTest, UnusualAndPartialDaysAreMarkedInTheCsv)
{
    const QDate today = QDate::currentDate();
    const QDate first = today.addDays(-6);
    const QString csvPath = outDir.filePath(QStringLiteral("usual.csv"));
    {
        std::ofstream out(csvPath.toStdString());
        out << "time,taskID,taskName,eventType\n";
        for (QDate day = first.addDays(-28); day < today; day = day.addDays(1)) {
            const int n = day == first ? 5 : day == first.addDays(1) ? 300 : 100;
            const std::string when =
                QDateTime(day, QTime(12, 0)).toUTC().toString(Qt::ISODate).toStdString();
            for (int i = 0; i < n; ++i)
                out << when << ",cam-1,Gate,loitering\n";
        }
    }
    startDevicesWithEvents(csvPath);
    const auto parts = csvReport("usual.csv", {"--days", "7", "--types", "loitering,parking"});
    ASSERT_EQ(parts.count(QStringLiteral("Events by day")), 1u);
    const csvtest::Records& days = parts.at(QStringLiteral("Events by day"));
    ASSERT_EQ(days.size(), 8u);
    ASSERT_EQ(days[0].mid(4), (QStringList{"Partial", "Unusual"}));
    const std::vector<QStringList> expected = {
        {"5", "", "low"},  {"300", "", "high"}, {"100", "", ""}, {"100", "", ""},
        {"100", "", ""},   {"100", "", ""},     {"0", "partial", ""}};
    for (size_t d = 0; d < expected.size(); ++d) {
        SCOPED_TRACE(days[d + 1].value(0).toStdString());
        EXPECT_EQ(days[d + 1].value(0), first.addDays(static_cast<int>(d)).toString(Qt::ISODate));
        EXPECT_EQ((QStringList{days[d + 1].value(3), days[d + 1].value(4), days[d + 1].value(5)}),
                  expected[d]);
    }
}

// Without options the device's stored settings decide: its types and its period. The view that
// draws the report does not search those settings again.
TEST_F(ReportTest, StoredSettingsDecideAndTheDeviceIsAskedOnce)
{
    startDevices();
    ASSERT_FALSE(guid.isEmpty());
    ASSERT_TRUE(QDir(dataDir.path()).mkpath(QStringLiteral("components")));
    {
        sqlite3* db = nullptr;
        const std::string path = dataDir.filePath("components/EventDashboard").toStdString();
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        const std::string sql =
            "CREATE TABLE IF NOT EXISTS EventDashboardCfg (ID TEXT PRIMARY KEY NOT NULL, "
            "EventType INTEGER, Is7days INTEGER, IsHalfHour INTEGER, EventTypes TEXT);"
            "INSERT INTO EventDashboardCfg VALUES ('" +
            guid.toStdString() + "', 0, 0, 1, 'loitering,parking,');";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    const long long timeRequests = sim->requestCount("countByTime");
    const long long typeRequests = sim->requestCount("countByEventType");
    const long long taskRequests = sim->requestCount("countByTask");
    const RunResult result = run({"--report", outFile("stored.csv")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(sim->requestCount("countByTime") - timeRequests, 2);
    EXPECT_EQ(sim->requestCount("countByEventType") - typeRequests, 2);
    EXPECT_EQ(sim->requestCount("countByTask") - taskRequests, 1);

    csvtest::Records records;
    ASSERT_TRUE(csvtest::parseCsv(readAll(outFile("stored.csv")), records));
    const auto parts = csvtest::sections(records);
    EXPECT_EQ(parts.at(QString()).at(0), (QStringList{"Device", "Report device"}));
    EXPECT_EQ(parts.at(QString()).at(1).value(1),
              QDate::currentDate().addDays(-30).toString(Qt::ISODate))
        << "the stored 31 days";
    std::set<QString> keys;
    for (const QStringList& row : parts.at(QStringLiteral("Events by type")))
        keys.insert(row.value(1));
    keys.erase(QStringLiteral("Key"));
    EXPECT_EQ(keys, (std::set<QString>{"loitering", "parking"}));
}

TEST_F(ReportTest, FailuresWriteNothingAndExitWithTheirCode)
{
    startDevices();
    struct Case
    {
        const char* name;
        QStringList args;
        int exitCode;
        const char* cause; // a part of the message on stderr
    };
    const std::vector<Case> cases = {
        {"unreachable device", {"--device", "Closed device"}, 3, "cannot be reached"},
        {"wrong password", {"--device", "Wrong password device"}, 4, "password"},
        {"unknown device", {"--device", "No such device"}, 2, "No such device"},
        {"bad period", {"--days", "5"}, 2, "--days"},
        {"unknown event type", {"--types", "linedetection,flying"}, 2, "flying"},
        {"options without a report", {}, 2, "--report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = outFile("failed.pdf");
        QStringList args = c.args;
        if (std::string(c.name) != "options without a report")
            args = QStringList{"--report", file} + args;
        else
            args = QStringList{"--days", "7"};
        const RunResult result = run(args);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QString::fromLatin1(c.cause))) << result.err.toStdString();
        EXPECT_FALSE(QFile::exists(file));
    }
    const RunResult badName = run({"--report", outFile("week.txt")});
    EXPECT_EQ(badName.exitCode, 2);
    EXPECT_FALSE(QFile::exists(outFile("week.txt")));
}

// A device failure of any of the three requests, the last one too, leaves no file behind and exits
// 1 with the cause on stderr.
TEST_F(ReportTest, DeviceFailureOfAnyRequestWritesNothingAndExitsOne)
{
    startDevices();
    struct Case
    {
        const char* endpoint;
        const char* file;
    };
    const Case cases[] = {{"countByTime", "time.pdf"},
                          {"countByEventType", "type.csv"},
                          {"countByTask", "task.pdf"},
                          {"countByTask", "task.csv"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.endpoint) + " " + c.file);
        ASSERT_TRUE(sim->reset());
        ASSERT_TRUE(sim->setFault(std::string("{\"endpoint\":\"") + c.endpoint +
                                  "\",\"status\":500,\"withStatusBody\":false}"));
        const long long before = sim->requestCount(c.endpoint);
        const RunResult result = run({"--report", outFile(c.file), "--device", "Report device"});
        EXPECT_EQ(sim->requestCount(c.endpoint), before + 1) << "the failing request was sent";
        EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
        EXPECT_FALSE(result.err.trimmed().isEmpty());
        EXPECT_TRUE(result.out.trimmed().isEmpty()) << result.out.toStdString();
        EXPECT_FALSE(QFile::exists(outFile(c.file)));
        EXPECT_TRUE(QDir(outDir.path()).entryList(QDir::Files).isEmpty())
            << QDir(outDir.path()).entryList(QDir::Files).join(' ').toStdString();
    }
}

// Only the count of the period before fails (it is asked last, after the three): the report is
// written, and its trends say they are unavailable instead of comparing with nothing.
TEST_F(ReportTest, PreviousPeriodFailureSaysTrendUnavailable)
{
    startDevices();
    const bool withPdf = !QString::fromLatin1(EVENTDASH_PDFTOTEXT).isEmpty();
    for (const char* file : {"trend.csv", "trend.pdf"}) {
        SCOPED_TRACE(file);
        if (QString::fromLatin1(file).endsWith(".pdf") && !withPdf)
            continue;
        ASSERT_TRUE(sim->reset());
        // The by-task request waits 1.5 s at the device; once it has arrived, the per-type
        // count (asked again only for the period before) starts failing.
        ASSERT_TRUE(sim->setFault(R"({"endpoint":"countByTask","delayMs":1500})"));
        const long long tasks = sim->requestCount("countByTask");
        const long long types = sim->requestCount("countByEventType");
        bool armed = false;
        const RunResult result =
            run({"--report", outFile(file), "--device", "Report device", "--days", "7", "--types",
                 typesOption()},
                [&] {
                    if (!armed && sim->requestCount("countByTask") > tasks)
                        armed = sim->setFault(
                            R"({"endpoint":"countByEventType","status":500,"withStatusBody":false})");
                });
        ASSERT_TRUE(armed);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_EQ(sim->requestCount("countByEventType"), types + 2);
        if (QString::fromLatin1(file).endsWith(".csv")) {
            csvtest::Records records;
            ASSERT_TRUE(csvtest::parseCsv(readAll(outFile(file)), records));
            const auto parts = csvtest::sections(records);
            const QStringList total = parts.at(QString()).at(5);
            EXPECT_EQ(total.value(0), QStringLiteral("Total"));
            EXPECT_GT(total.value(1).toLongLong(), 0);
            EXPECT_EQ(total.value(2), QStringLiteral("trend unavailable"));
            const csvtest::Records& byType = parts.at(QStringLiteral("Events by type"));
            ASSERT_GT(byType.size(), 1u);
            for (size_t i = 1; i < byType.size(); ++i) {
                SCOPED_TRACE(byType[i].value(1).toStdString());
                EXPECT_EQ(byType[i].value(3), QString()) << "no previous count";
                EXPECT_EQ(byType[i].value(4), QStringLiteral("trend unavailable"));
            }
        } else {
            QProcess pdftotext;
            pdftotext.start(QStringLiteral(EVENTDASH_PDFTOTEXT),
                            {QStringLiteral("-layout"), outFile(file), QStringLiteral("-")});
            ASSERT_TRUE(pdftotext.waitForFinished(30000));
            const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
            EXPECT_TRUE(text.contains(QStringLiteral("trend unavailable"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("vs previous"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("no change"))) << text.toStdString();
        }
    }
}
