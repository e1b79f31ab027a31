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
#include <QTextStream>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>

namespace {

// Names of the variables that hold the right and the wrong password. The client is given the name
// on its command line and the value in its environment; run() fills both once a simulator is
// running.
const char kPasswordEnv[] = "EVENTDASH_REPORT_TEST_PASSWORD";
const char kWrongPasswordEnv[] = "EVENTDASH_REPORT_TEST_WRONG_PASSWORD";
// The order matters: typesOption() passes it to the client, and CsvEqualsAnSqlCountOverTheStore
// expects the columns of the daily table in the same order. The last key also stands for the
// device's second spelling, see rowKey().
const std::vector<std::string> kTypes = {"linedetection", "fielddetection", "loitering", "parking",
                                         "attendedBaggages"};

// An exit code of -1 means that the client crashed or had to be killed, which cannot be mistaken
// for the codes 0 to 5 that these tests expect.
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
    // The key is mapped before the search: "attendedBaggage" is found as "attendedBaggages", while
    // a key such as "getUp", which is not in the default list, does not count.
    return std::find(types.begin(), types.end(), rowKey(key)) != types.end();
}

// Gives "linedetection,fielddetection,loitering,parking,attendedBaggages", the form that --types
// takes.
QString typesOption()
{
    QStringList types;
    for (const std::string& key : kTypes)
        types << QString::fromStdString(key);
    return types.join(QLatin1Char(','));
}

using testsupport::closedPort;

// Also polls the client's stderr file while the client is still writing it; a file that is not
// there yet reads as empty text.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Each test gets its own data folder, output folder and, once it asks for one, simulator. The
// client runs as a separate process for every call of run(), so what one call leaves for the next
// is what lies in those folders and on the simulator.
class ReportTest : public ::testing::Test
{
protected:
    static SimulatorOptions simOptions() { return SimulatorOptions(); }

    // No simulator is started here: a test may first write the events to import, and some need
    // none.
    void SetUp() override
    {
        ASSERT_TRUE(dataDir.isValid());
        ASSERT_TRUE(outDir.isValid());
    }

    // Starts the simulator (once per test) and registers it, a device on a closed port and the
    // simulator again with a wrong password.
    void startDevices(SimulatorOptions options = SimulatorOptions())
    {
        // Set before the registrations below, because run() takes the two passwords from it.
        // AllDevicesCsvRowsEqualEachStoresCounts has simulators of its own and leaves it null.
        sim = std::make_unique<SimulatorProcess>(std::move(options));
        ASSERT_TRUE(sim->isRunning()) << sim->startError();
        const QString url = QString::fromStdString(sim->baseUrl());
        // Registered in this order, which the site report keeps and which makes "Report device"
        // the first one; a report without --device is expected to be about it.
        for (const auto& [name, deviceUrl, env] :
             {std::tuple<QString, QString, QString>{"Report device", url, kPasswordEnv},
              {"Closed device", QStringLiteral("http://127.0.0.1:%1").arg(closedPort()),
               kPasswordEnv},
              {"Wrong password device", url, kWrongPasswordEnv}}) {
            const RunResult added =
                run({"--add-device", name, deviceUrl, "admin", "--password-env", env});
            ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
            // --add-device prints the new device's GUID; the first of the three is the one to
            // keep.
            if (guid.isEmpty())
                guid = added.out.trimmed();
        }
    }

    // The simulator with only the events of a CSV file (in `tz` when given).
    void startDevicesWithEvents(const QString& csvPath, const char* tz = nullptr)
    {
        // An empty `generate` leaves the store with the imported rows alone, so a test knows the
        // counts beforehand.
        SimulatorOptions options;
        options.generate.clear();
        options.importCsv = csvPath.toStdString();
        // Sets the zone of the simulator's process; the client takes its own from the test's
        // environment.
        if (tz)
            options.env["TZ"] = tz;
        startDevices(options);
    }

    // A CSV report of the registered simulator, read back by section; empty (and a failure
    // recorded) when it was not written.
    std::map<QString, csvtest::Records> csvReport(const char* name, const QStringList& options) const
    {
        // A failure recorded here does not end the calling test. That is why callers assert that a
        // section exists before they use at(), which throws on a missing key.
        const RunResult result =
            run(QStringList{"--report", outFile(name), "--device", "Report device"} + options);
        csvtest::Records records;
        // The exit code is looked at first, so a file left by an earlier call with the same name
        // is not taken for the result of a failed one.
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
        // A copy of the test process's environment as it is at this call, so a TZ set by ScopedTz
        // reaches the client.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Nothing set on the machine may point the client at another data folder than the one
        // given by --data-dir.
        env.remove(QStringLiteral("EVENTDASH_DATA_DIR"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the report must choose offscreen itself
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR")); // Qt warns about it: not on the terminal
        // The wrong password is the right one with an "x" added, so the two differ whatever the
        // simulator's is.
        if (sim) {
            env.insert(kPasswordEnv, QString::fromStdString(sim->password()));
            env.insert(kWrongPasswordEnv, QString::fromStdString(sim->password()) + "x");
        }
        // Inserted last, so an entry here replaces a variable of the same name.
        for (const auto& [name, value] : extraEnv)
            env.insert(name, value);
        QProcess process;
        process.setProcessEnvironment(env);
        // The common options come first and `args` last: AutoSetupNamesWhyNoDeviceCanBeChosen
        // passes a second --data-dir there and relies on the later one being used. The messages
        // are compared in English, hence --lang.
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
                // The wait spaces the calls of whileRunning() and lets QProcess notice the end of
                // the client.
                process.waitForFinished(20);
            }
            finished = process.state() == QProcess::NotRunning;
        } else {
            finished = process.waitForFinished(120000);
        }
        // A client still running after 120 seconds is killed, and the default result goes back:
        // exit code -1 and no output.
        if (!finished) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        // After a crash QProcess has no meaningful exit code, so -1 stands in for it.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }

    QString outFile(const char* name) const { return outDir.filePath(QString::fromLatin1(name)); }

    // Holds the device list, the settings and the stored figures that the client keeps between
    // runs.
    QTemporaryDir dataDir;
    QTemporaryDir outDir;
    // Null until startDevices(). Declared after the folders and so destroyed before them.
    std::unique_ptr<SimulatorProcess> sim;
    QString guid; // of "Report device"
    std::map<QString, QString> extraEnv; // more variables for the client (other devices' passwords)
};

} // namespace

// Compares the report's sections with the same counts made in SQL on the simulator's own database,
// so the client's adding-up is checked against a second method.
TEST_F(ReportTest, CsvEqualsAnSqlCountOverTheStore)
{
    startDevices();
    // Local midnight six days back: with today that makes the seven days of --days 7.
    const int64_t start =
        QDateTime(QDate::currentDate().addDays(-6), QTime(0, 0)).toSecsSinceEpoch();
    // The simulator's counters may already have moved during the registrations, so the test
    // compares differences.
    const long long timeRequests = sim->requestCount("countByTime");
    const long long typeRequests = sim->requestCount("countByEventType");
    const long long taskRequests = sim->requestCount("countByTask");
    const RunResult result = run({"--report", outFile("week.csv"), "--device", "Report device",
                                  "--days", "7", "--types", typesOption()});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // On success stdout carries the path of the written file.
    EXPECT_EQ(result.out.trimmed(), outFile("week.csv"));
    // One search, the per-type count of the period before for the trend, the per-day counts of
    // the four weeks before for the usual range and the period by hour for when in the week events
    // happen; the drawing view does not search again.
    EXPECT_EQ(sim->requestCount("countByTime") - timeRequests, 3);
    EXPECT_EQ(sim->requestCount("countByEventType") - typeRequests, 2);
    EXPECT_EQ(sim->requestCount("countByTask") - taskRequests, 1);
    // Read after the client has ended, so it lies at or after the report's own "now".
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
        // The store can hold types that were not asked for; they must not enter the expected
        // counts. Both spellings add to one entry: 2 events of "attendedBaggage" and 3 of
        // "attendedBaggages" give 5.
        if (counted(row[0])) {
            expected[rowKey(row[0])] += std::stoll(row[1]);
            total += std::stoll(row[1]);
        }
    }
    ASSERT_GT(total, 0) << "the generated week has events";
    // The same stretch of the clock a week earlier, by local days, ending at the report's own
    // "now" a week back: this test's clock has run on since, and a week ago those seconds may
    // hold events.
    std::map<std::string, int64_t> previous;
    // Entry 4 of the head holds the label, the start and the end of the previous period, and entry
    // 5 the total.
    const QStringList compared = parts.at(QString()).at(4);
    ASSERT_EQ(compared.value(0), QStringLiteral("Compared with"));
    const int64_t previousStart =
        QDateTime::fromString(compared.value(1), Qt::ISODate).toSecsSinceEpoch();
    const int64_t previousEnd =
        QDateTime::fromString(compared.value(2), Qt::ISODate).toSecsSinceEpoch();
    // addDays() moves by calendar days in local time, so the start stays at midnight even when the
    // clocks changed within the week.
    EXPECT_EQ(previousStart, QDateTime::fromSecsSinceEpoch(start).addDays(-7).toSecsSinceEpoch());
    // The report's "now" and this test's differ by the run time; a minute is allowed for it.
    EXPECT_LE(std::llabs(QDateTime::fromSecsSinceEpoch(end).addDays(-7).toSecsSinceEpoch() -
                         previousEnd),
              60)
        << compared.value(2).toStdString();
    // Not filtered by type, because the loop below looks up nothing but the keys that the report
    // shows.
    for (const auto& row :
         db.rows("SELECT event_type, COUNT(*) FROM events WHERE time >= ?1 AND time <= ?2 "
                 "GROUP BY event_type",
                 previousStart, previousEnd))
        previous[rowKey(row[0])] += std::stoll(row[1]);

    std::map<std::string, int64_t> shown;
    const csvtest::Records& types = parts.at(QStringLiteral("Events by type"));
    // Row 0 holds the titles. Column 1 is the key, 2 the count and 3 the previous count.
    for (size_t i = 1; i < types.size(); ++i) {
        const std::string key = types[i].value(1).toStdString();
        SCOPED_TRACE(key);
        // The report may list a selected type with a count of 0, while GROUP BY yields no row for
        // it; leaving zeros out makes the two maps comparable.
        if (types[i].value(2) != QLatin1String("0"))
            shown[key] = types[i].value(2).toLongLong();
        EXPECT_EQ(types[i].value(3).toLongLong(), previous.count(key) ? previous[key] : 0);
    }
    EXPECT_EQ(shown, expected);
    const csvtest::Records& head = parts.at(QString());
    EXPECT_EQ(head.at(5).value(1).toLongLong(), total);

    // Per day and type (the second name in its row), over the local dates of the period.
    std::map<std::pair<QString, std::string>, int64_t> byDay;
    // SQLite's 'localtime' uses this process's zone, the same one that QDate::currentDate() below
    // takes its dates from.
    for (const auto& row :
         db.rows("SELECT date(time, 'unixepoch', 'localtime') AS d, event_type, COUNT(*) FROM "
                 "events WHERE time >= ?1 AND time <= ?2 GROUP BY d, event_type",
                 start, end))
        byDay[{QString::fromStdString(row[0]), rowKey(row[1])}] += std::stoll(row[2]);
    const csvtest::Records& days = parts.at(QStringLiteral("Events by day"));
    // The titles and seven days.
    ASSERT_EQ(days.size(), 8u);
    for (size_t d = 1; d < days.size(); ++d) {
        const QString date = days[d].value(0);
        // d = 1 is six days ago and d = 7 is today.
        EXPECT_EQ(date,
                  QDate::currentDate().addDays(static_cast<int>(d) - 7).toString(Qt::ISODate));
        int64_t dayTotal = 0;
        // Column 0 is the date, so type k stands in column k + 1 and the day's total after the
        // five types in column 6.
        for (size_t k = 0; k < kTypes.size(); ++k) {
            SCOPED_TRACE(date.toStdString() + " " + kTypes[k]);
            // A day and type without events have no entry in the SQL result; the report must show
            // 0 there.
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
    // Comparing whole maps also fails on a task listed with 0: a task none of whose types were
    // selected must have no row.
    EXPECT_EQ(shownTasks, byTask);
}

// Reads the page text with pdftotext and looks for the figures that SQL gives for the same 31
// days.
TEST_F(ReportTest, PdfShowsTheTotalAndEveryTask)
{
    if (QString::fromLatin1(EVENTDASH_PDFTOTEXT).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    startDevices();
    // 30 days back plus today make the 31 of --days.
    const int64_t start =
        QDateTime(QDate::currentDate().addDays(-30), QTime(0, 0)).toSecsSinceEpoch();
    const RunResult result = run({"--report", outFile("month.pdf"), "--device", "Report device",
                                  "--days", "31", "--types", typesOption()});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const int64_t end = QDateTime::currentSecsSinceEpoch();

    QProcess pdftotext;
    // "-layout" keeps the cells of a table row side by side, so that a task's count follows its
    // name; "-" sends the text to stdout.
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
    // The report groups digits the English way: 1234 reads "1,234".
    EXPECT_TRUE(text.contains(QStringLiteral("Total: ") +
                              QLocale(QLocale::English).toString(static_cast<qlonglong>(total))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Device: Report device")));
    EXPECT_TRUE(text.contains(QStringLiteral("(31 days)")));

    std::map<std::string, std::pair<std::string, int64_t>> byTask; // id -> name, sum
    // task_name is neither grouped nor aggregated, so SQLite takes it from some row of the group;
    // this holds as long as a task ID has one name.
    for (const auto& row :
         db.rows("SELECT task_id, task_name, event_type, COUNT(*) FROM events WHERE time >= ?1 "
                 "AND time <= ?2 GROUP BY task_id, event_type",
                 start, end)) {
        if (!counted(row[2]))
            continue;
        // The counted types of a task add up; the name is simply set again.
        byTask[row[0]].first = row[1];
        byTask[row[0]].second += std::stoll(row[3]);
    }
    ASSERT_FALSE(byTask.empty());
    for (const auto& [id, task] : byTask) {
        SCOPED_TRACE(task.first);
        // Name, blanks, count, blank. The names are escaped because they may hold characters that
        // mean something in a pattern, and the closing blank keeps a count of 12 from matching
        // 123.
        const QString row =
            QRegularExpression::escape(QString::fromStdString(task.first)) +
            QStringLiteral("\\s+") +
            QRegularExpression::escape(
                QLocale(QLocale::English).toString(static_cast<qlonglong>(task.second))) +
            QStringLiteral("\\s");
        EXPECT_TRUE(text.contains(QRegularExpression(row)));
    }
}

// Imports a handful of events placed by hand in both weeks, so that each kind of trend comes up
// with numbers known beforehand: a rise, a fall to nothing, no change and a type that is new.
TEST_F(ReportTest, TrendAgainstKnownCountsInBothPeriods)
{
    // The shown week from local midnight six days ago; the previous period is the same stretch of
    // the clock a week earlier, so the last second before the shown week is not in it (unless
    // the report runs in a day's very last second).
    const QDateTime start(QDate::currentDate().addDays(-6), QTime(0, 0));
    // One hour into the shown week, hence in the past at whatever time the test runs.
    const QString current = start.addSecs(3600).toUTC().toString(Qt::ISODate);
    const QString before = start.addDays(-7).addSecs(3600).toUTC().toString(Qt::ISODate);
    // The 100 parking events placed here would stand out against the 4 expected before and the 0
    // expected now if an end of either period were wrong.
    const QString between = start.addSecs(-1).toUTC().toString(Qt::ISODate);
    const QString csvPath = outDir.filePath(QStringLiteral("events.csv"));
    {
        // The block closes the stream, so the file is complete before the simulator imports it.
        std::ofstream out(csvPath.toStdString());
        out << "time,taskID,taskName,eventType\n";
        // Writes `n` lines alike in time, task and type; the expected counts rely on repeated
        // lines being stored as separate events.
        const auto events = [&out](const QString& when, const char* type, int n) {
            for (int i = 0; i < n; ++i)
                out << when.toStdString() << ",cam-1,Gate," << type << "\n";
        };
        // As shown and previous counts: loitering 3 and 2, parking 0 and 4, linedetection 5 and 5,
        // fielddetection 7 and 0; 15 against 11 in all.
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

    // The title row is in here too, under "Key"; nothing looks it up.
    std::map<QString, QStringList> byKey;
    for (const QStringList& row : parts.at(QStringLiteral("Events by type")))
        byKey[row.value(1)] = row;
    // mid(2) is the count, the previous count and the trend: 3 against 2 is half as many again, 0
    // against 4 a loss of 100 %. From 0 no percentage can be formed, so 7 against 0 reads "new".
    EXPECT_EQ(byKey["loitering"].mid(2), (QStringList{"3", "2", "▲ 50 % vs the same time 7 days earlier"}));
    EXPECT_EQ(byKey["parking"].mid(2), (QStringList{"0", "4", "▼ 100 % vs the same time 7 days earlier"}));
    EXPECT_EQ(byKey["linedetection"].mid(2), (QStringList{"5", "5", "no change"}));
    EXPECT_EQ(byKey["fielddetection"].mid(2), (QStringList{"7", "0", "new"}));
}

// Task names come from the device: in the report's CSV every one that a spreadsheet would run as
// a formula starts with an apostrophe; counts stay numbers.
TEST_F(ReportTest, CsvNeutralisesFormulasInDeviceNames)
{
    // One minute past today's local midnight, inside the seven days.
    const QString current =
        QDateTime(QDate::currentDate(), QTime(0, 0)).addSecs(60).toUTC().toString(Qt::ISODate);
    // First the name as the import file has it, then the cell expected in the report. The
    // HYPERLINK name is quoted with its inner quotes doubled because it holds a comma and quotes.
    // "Gate north" starts with none of the characters =, +, - and @ and must come back unchanged.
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
        // A task ID per name gives each name its own row with a count of 1.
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
    // Parsing strips the CSV quoting, so an apostrophe that is left belongs to the cell itself.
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

// Whatever is selected, the total is the sum of the bars, of the days and of the tasks: the
// device's second form of Object Removal's key counts exactly when Object Removal is selected.
TEST_F(ReportTest, TotalIsTheSumOfTheDaysForEverySelection)
{
    startDevices();
    // Two selections leave out Object Removal, one combines it with another type, one takes it
    // alone, and the last takes ten types at once.
    for (const char* types :
         {"linedetection", "linedetection,attendedBaggages", "attendedBaggages",
          "fielddetection,loitering,parking", "linedetection,fielddetection,regionEntrance,"
                                             "regionExiting,loitering,parking,unattendedBaggage,"
                                             "attendedBaggages,getUp,keyPersonGetUp"}) {
        SCOPED_TRACE(types);
        const auto parts = csvReport("sums.csv", {"--days", "31", "--types", types});
        ASSERT_EQ(parts.count(QStringLiteral("Events by day")), 1u);
        const qlonglong total = parts.at(QString()).at(5).value(1).toLongLong();
        // A negative column counts from the end, since the number of columns in the daily table
        // depends on the selection: with one type a row has five cells and -3 is cell 2, with ten
        // types it has fourteen and -3 is cell 11.
        const auto sum = [&parts](const char* section, int column) {
            qlonglong s = 0;
            const csvtest::Records& rows = parts.at(QString::fromLatin1(section));
            for (size_t i = 1; i < rows.size(); ++i)
                s += rows[i].value(column < 0 ? rows[i].size() + column : column).toLongLong();
            return s;
        };
        // Equal sums of 0 would prove nothing.
        EXPECT_GT(total, 0);
        EXPECT_EQ(sum("Events by type", 2), total);
        EXPECT_EQ(sum("Events by day", -3), total) << "the Total column, before Partial, Unusual";
        EXPECT_EQ(sum("Events by task", 2), total);
    }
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
    // Set before the first date is formed, so `now` and both ends are in the tested zone.
    ScopedTz tz(GetParam()); // the client started by run() inherits it
    const QDateTime now = QDateTime::currentDateTime();
    // 30 days back is where the shown 31 days start; another 31 take it to the start of the
    // previous period.
    const QDateTime previousStart(QDate::currentDate().addDays(-30 - 31), QTime(0, 0));
    // addDays() keeps the wall-clock time and takes the offset that is valid on that day.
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
        // Half an hour on either side of the start and two hours on either side of the end. A
        // start one hour early would count 3 + 4 = 7 and one an hour late none; the wider margin
        // at the end allows for the time the test takes.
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
    // A local time prints without an offset in this format; after the conversion it ends in, say,
    // "+05:30".
    const auto withOffset = [](const QDateTime& t) {
        return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate);
    };
    EXPECT_EQ(compared.value(1), withOffset(previousStart));
    const QDateTime shownEnd = QDateTime::fromString(compared.value(2), Qt::ISODate);
    // The report takes its own "now" a little later, so a minute of difference is allowed.
    EXPECT_LE(std::llabs(shownEnd.secsTo(previousEnd)), 60) << compared.value(2).toStdString();
    // The last six characters are the offset, such as "-05:00".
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
                             // A test name may hold letters, digits and underscores but no slash,
                             // so "America/New_York" becomes "New_York".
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
        // 28 days before the shown week and then its six full days; today gets no events.
        for (QDate day = first.addDays(-28); day < today; day = day.addDays(1)) {
            const int n = day == first ? 5 : day == first.addDays(1) ? 300 : 100;
            // Noon local time, written in UTC: far from both ends of the day it has to be counted
            // in.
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
    // Before them come the date, the two types and Total in columns 0 to 3.
    ASSERT_EQ(days[0].mid(4), (QStringList{"Partial", "Unusual"}));
    // Each entry is Total, Partial and Unusual for one day, oldest first. Today has 0, far below
    // 100, yet gets no "low" because it is marked partial.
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
    // sqlite3_open() creates a missing file but not a missing folder.
    ASSERT_TRUE(QDir(dataDir.path()).mkpath(QStringLiteral("components")));
    {
        // Written straight into the client's settings database while no client runs.
        sqlite3* db = nullptr;
        const std::string path = dataDir.filePath("components/EventDashboard").toStdString();
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // Is7days = 0 selects the 31-day period that is checked below; the type list is written
        // with a comma after its last key.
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
    // No --device either: of the three registered devices the report is about the first.
    const RunResult result = run({"--report", outFile("stored.csv")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The period, the four weeks before and the period by hour.
    EXPECT_EQ(sim->requestCount("countByTime") - timeRequests, 3);
    // The type counts of the period and of the one before.
    EXPECT_EQ(sim->requestCount("countByEventType") - typeRequests, 2);
    EXPECT_EQ(sim->requestCount("countByTask") - taskRequests, 1);

    csvtest::Records records;
    ASSERT_TRUE(csvtest::parseCsv(readAll(outFile("stored.csv")), records));
    const auto parts = csvtest::sections(records);
    EXPECT_EQ(parts.at(QString()).at(0), (QStringList{"Device", "Report device"}));
    EXPECT_EQ(parts.at(QString()).at(1).value(1),
              QDate::currentDate().addDays(-30).toString(Qt::ISODate))
        << "the stored 31 days";
    // Collects the key column including its title, which is taken out again before the comparison.
    std::set<QString> keys;
    for (const QStringList& row : parts.at(QStringLiteral("Events by type")))
        keys.insert(row.value(1));
    keys.erase(QStringLiteral("Key"));
    EXPECT_EQ(keys, (std::set<QString>{"loitering", "parking"}));
}

// Each case runs the client with one thing wrong and checks what a calling script depends on: the
// exit code, a single line on stderr that names the cause after the program's name, and no file.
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
    // The codes told apart here: 2 for wrong usage, 3 for a device that cannot be reached and 4
    // for a password problem.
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
        // The same name in each case, so the check for its absence also covers what an earlier
        // case might have left.
        const QString file = outFile("failed.pdf");
        QStringList args = c.args;
        // That case has empty `args` and is recognised by its name: it passes --days alone, with
        // no --report.
        if (std::string(c.name) != "options without a report")
            args = QStringList{"--report", file} + args;
        else
            args = QStringList{"--days", "7"};
        const RunResult result = run(args);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QString::fromLatin1(c.cause))) << result.err.toStdString();
        // One line for a cron mail: no log line, no Qt warning (the run has no XDG_RUNTIME_DIR).
        EXPECT_EQ(result.err.count(QLatin1Char('\n')), 1) << result.err.toStdString();
        EXPECT_TRUE(result.err.startsWith(QStringLiteral("eventdash-client: ")))
            << result.err.toStdString();
        EXPECT_FALSE(QFile::exists(file));
    }
    // The extension decides the format, so .txt is refused as wrong usage and no file appears.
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
    // The by-task count comes up twice, once per format, as the last of the three requests.
    const Case cases[] = {{"countByTime", "time.pdf"},
                          {"countByEventType", "type.csv"},
                          {"countByTask", "task.pdf"},
                          {"countByTask", "task.csv"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.endpoint) + " " + c.file);
        // The counter is read after the reset and after the fault is set, so neither step can
        // disturb the difference that is checked below.
        ASSERT_TRUE(sim->reset());
        ASSERT_TRUE(sim->setFault(std::string("{\"endpoint\":\"") + c.endpoint +
                                  "\",\"status\":500,\"withStatusBody\":false}"));
        const long long before = sim->requestCount(c.endpoint);
        const RunResult result = run({"--report", outFile(c.file), "--device", "Report device"});
        // Exactly one request: an answer of 500 is not tried again.
        EXPECT_EQ(sim->requestCount(c.endpoint), before + 1) << "the failing request was sent";
        EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
        EXPECT_FALSE(result.err.trimmed().isEmpty());
        EXPECT_EQ(result.err.count(QLatin1Char('\n')), 1) << result.err.toStdString();
        EXPECT_TRUE(result.out.trimmed().isEmpty()) << result.out.toStdString();
        EXPECT_FALSE(QFile::exists(outFile(c.file)));
        // Looks at the whole folder, so a partly written file under another name would be found as
        // well.
        EXPECT_TRUE(QDir(outDir.path()).entryList(QDir::Files).isEmpty())
            << QDir(outDir.path()).entryList(QDir::Files).join(' ').toStdString();
    }
}

// Only the count of the period before fails (it is asked last, after the three): the report is
// written, and its trends say they are unavailable instead of comparing with nothing.
TEST_F(ReportTest, PreviousPeriodFailureSaysTrendUnavailable)
{
    startDevices();
    // Without pdftotext the PDF half is left out and the CSV half still runs.
    const bool withPdf = !QString::fromLatin1(EVENTDASH_PDFTOTEXT).isEmpty();
    for (const char* file : {"trend.csv", "trend.pdf"}) {
        SCOPED_TRACE(file);
        if (QString::fromLatin1(file).endsWith(".pdf") && !withPdf)
            continue;
        ASSERT_TRUE(sim->reset());
        // The by-task request waits 1.5 s at the device; once it has arrived, the per-type
        // count (asked again only for the period before) starts failing.
        ASSERT_TRUE(sim->setFault(R"({"endpoint":"countByTask","delayMs":1500})"));
        // Both counters are read after the fault is set, as the starting points for the callback
        // and for the check after the run.
        const long long tasks = sim->requestCount("countByTask");
        const long long types = sim->requestCount("countByEventType");
        // Turns true when the simulator has accepted the second fault; until then the callback
        // tries again at its next turn.
        bool armed = false;
        const RunResult result =
            run({"--report", outFile(file), "--device", "Report device", "--days", "7", "--types",
                 typesOption()},
                [&] {
                    // Arming earlier would break the first per-type count and fail the whole
                    // report; arming after the by-task answer could be too late for the second.
                    // With 1.5 s of delay and a call about every 20 ms there are some 75 chances
                    // in between.
                    if (!armed && sim->requestCount("countByTask") > tasks)
                        armed = sim->setFault(
                            R"({"endpoint":"countByEventType","status":500,"withStatusBody":false})");
                });
        // If the moment was missed, the results below say nothing about a failed previous period.
        ASSERT_TRUE(armed);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        // The first count was answered and the second failed; there is no third attempt.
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
            // Keeps the loop from passing on a table without rows.
            ASSERT_GT(byType.size(), 1u);
            for (size_t i = 1; i < byType.size(); ++i) {
                SCOPED_TRACE(byType[i].value(1).toStdString());
                // The cell is empty, since a 0 would claim a known count.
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
            // Neither a comparison nor "no change" may appear when there is nothing to compare
            // with.
            EXPECT_FALSE(text.contains(QStringLiteral("vs previous"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("no change"))) << text.toStdString();
        }
    }
}

// --report with a device whose password is not known and no terminal to ask on: exit 4 with the
// reason, and no login is tried. A wrong password costs the device one refused login.
TEST_F(ReportTest, WithoutAPasswordAndNoTerminalExitsFourWithoutTryingOne)
{
    startDevices();
    // Registered without --password-env, so the client knows no password for it. QProcess connects
    // stdin to a pipe, so there is no terminal to ask on.
    const RunResult bare = run({"--add-device", "No password device",
                                QString::fromStdString(sim->baseUrl()), "admin"});
    ASSERT_EQ(bare.exitCode, 0) << bare.err.toStdString();
    // Refused logins are counted at the simulator, which shows an attempt even when the client
    // does not mention it.
    const long long failedBefore = sim->requestCount("failedLogins");

    const RunResult noPassword =
        run({"--report", outFile("none.csv"), "--device", "No password device"});
    EXPECT_EQ(noPassword.exitCode, 4) << noPassword.err.toStdString();
    EXPECT_TRUE(noPassword.err.contains("asks for a password")) << noPassword.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(outFile("none.csv")));
    EXPECT_EQ(sim->requestCount("failedLogins"), failedBefore);

    const RunResult wrong =
        run({"--report", outFile("wrong.csv"), "--device", "Wrong password device"});
    EXPECT_EQ(wrong.exitCode, 4) << wrong.err.toStdString();
    EXPECT_EQ(sim->requestCount("failedLogins"), failedBefore + 1);
}

// --add-device refuses a second device of the same name, whatever its case; --ca-file is kept
// as an absolute path when it holds a certificate and refused when it does not.
TEST_F(ReportTest, AddDeviceRefusesTakenNamesAndCheckedCaFiles)
{
    const QString pem = outFile("ca.pem");
    {
        // Makes a self-signed certificate and a key file on the spot. The key file is used below
        // as a readable file that holds no certificate. If openssl is not installed,
        // waitForFinished() returns false and the test stops here.
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                       "-nodes", "-days", "2", "-subj", "/CN=Test CA", "-keyout",
                       outFile("ca.key"), "-out", pem});
        ASSERT_TRUE(openssl.waitForFinished(60000));
        ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    }
    // No simulator runs in this test: registering is expected to succeed without an answer from
    // the device.
    const RunResult first = run({"--add-device", "Lobby", "https://127.0.0.1:9443", "admin",
                                 "--ca-file", pem});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(readAll(dataDir.filePath("devices.json")).contains(pem));

    struct Case
    {
        const char* name;
        QStringList args;
        int exitCode;
        const char* says;
    };
    // The first two use another address, so the name alone is what clashes; the second shows that
    // case and surrounding blanks do not count. A taken name or a wrong use of options exits 2, a
    // CA file that cannot be used exits 1.
    const Case cases[] = {
        {"same name", {"--add-device", "Lobby", "http://127.0.0.1:1", "admin"}, 2,
         "already registered"},
        {"other case and blanks", {"--add-device", "  lOBBY ", "http://127.0.0.1:1", "admin"}, 2,
         "already registered"},
        {"CA file without a certificate",
         {"--add-device", "Yard", "https://127.0.0.1:1", "admin", "--ca-file", outFile("ca.key")},
         1, "no certificate"},
        {"missing CA file",
         {"--add-device", "Yard", "https://127.0.0.1:1", "admin", "--ca-file", outFile("no.pem")},
         1, "cannot be read"},
        {"--ca-file alone", {"--list-devices", "--ca-file", pem}, 2, "--add-device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult refused = run(c.args);
        EXPECT_EQ(refused.exitCode, c.exitCode) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(QLatin1String(c.says))) << refused.err.toStdString();
        EXPECT_TRUE(refused.out.isEmpty()) << refused.out.toStdString();
    }
    // None of the refused calls may have stored a device.
    const RunResult listed = run({"--list-devices"});
    EXPECT_EQ(listed.out.count(QLatin1Char('\n')), 2) << "the header and Lobby only:\n"
                                                       << listed.out.toStdString();
}

// --list-devices prints name, GUID, URL and user; with --check each device's state and reason.
TEST_F(ReportTest, ListDevicesWithCheckSaysEachDevicesState)
{
    startDevices();
    // A fourth device, with no password given.
    ASSERT_EQ(run({"--add-device", "No password device", QString::fromStdString(sim->baseUrl()),
                   "admin"})
                  .exitCode,
              0);
    // Read after the registrations, so what they did at the simulator is not counted.
    const long long failedBefore = sim->requestCount("failedLogins");
    const RunResult listed = run({"--list-devices", "--check"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    QStringList lines = listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The titles and four devices.
    ASSERT_EQ(lines.size(), 5) << listed.out.toStdString();
    // Takes the title line out of the list, leaving the device lines for the loop.
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("NAME\tGUID\tURL\tUSER\tPASSWORD\tSTATE\tREASON"));
    std::map<QString, QStringList> rows;
    for (const QString& line : lines)
        rows[line.section(QLatin1Char('\t'), 0, 0)] = line.split(QLatin1Char('\t'));
    const struct
    {
        const char* name;
        const char* state;
        const char* reasonHas;
    } cases[] = {
        {"Report device", "reachable", ""},
        {"Closed device", "cannot be reached", "cannot be reached"},
        {"Wrong password device", "wrong password", "refused"},
        {"No password device", "password needed", "none has been entered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList row = rows[QString::fromLatin1(c.name)];
        // Fatal, because at() must not be called past the end of the row; a device missing from
        // the output gives an empty row here.
        ASSERT_EQ(row.size(), 7) << row.join('|').toStdString();
        // The first 17 characters are the part before the port, which can change from run to run.
        EXPECT_EQ(row.at(2).left(17), QStringLiteral("http://127.0.0.1:"));
        EXPECT_EQ(row.at(3), QStringLiteral("admin"));
        EXPECT_EQ(row.at(5), QString::fromLatin1(c.state));
        EXPECT_TRUE(row.at(6).contains(QLatin1String(c.reasonHas))) << row.at(6).toStdString();
    }
    EXPECT_EQ(rows["Report device"].at(1), guid);
    // The device without a password adds none: no login is tried for it.
    EXPECT_EQ(sim->requestCount("failedLogins"), failedBefore + 1) << "one for the wrong password";
}

// --remove-device by name (any case) or GUID takes the device's settings row, stored figures and
// picked period along; the other device's stay. An unknown name is a usage error.
TEST_F(ReportTest, RemoveDeviceTakesItsSettingsAndStoredFiguresAlong)
{
    startDevices();
    const RunResult listed = run({"--list-devices"});
    QString closedGuid;
    // startDevices() keeps the GUID of the first device alone, so this one is read from the list.
    // The tab after the name makes the match exact; column 1 of the line is the GUID.
    for (const QString& line : listed.out.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Closed device\t")))
            closedGuid = line.section(QLatin1Char('\t'), 1, 1);
    ASSERT_FALSE(closedGuid.isEmpty()) << listed.out.toStdString();
    ASSERT_TRUE(QDir(dataDir.path()).mkpath(QStringLiteral("components")));
    // Three separate SQLite files: the settings, the stored figures and the picked periods.
    const std::string settings = dataDir.filePath("components/EventDashboard").toStdString();
    const std::string cache = dataDir.filePath("components/EventDashboardCache").toStdString();
    const std::string periods = dataDir.filePath("components/EventDashboardPeriods").toStdString();
    // sqlite3_open() creates a missing file. Together with CREATE TABLE IF NOT EXISTS in the
    // statements below this works both for a new file and for one that already has its table.
    auto exec = [](const std::string& path, const std::string& sql) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    };
    // Returns -1 when the query fails, for instance without the table, so a result of 0 proves
    // that the table is there and holds no row for the device.
    auto count = [](const std::string& path, const std::string& table, const QString& id) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_stmt* st = nullptr;
        const std::string sql = "SELECT COUNT(*) FROM " + table + " WHERE ID = ?";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        const std::string key = id.toStdString();
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        // Finalized before the close, because sqlite3_close() refuses a connection that still has
        // open statements.
        sqlite3_finalize(st);
        sqlite3_close(db);
        return n;
    };
    // Both devices get a row in each of the three files, so the checks can tell the removal of one
    // device from the loss of a whole table.
    for (const QString& id : {guid, closedGuid}) {
        exec(settings, "CREATE TABLE IF NOT EXISTS EventDashboardCfg (ID TEXT PRIMARY KEY NOT NULL, "
                       "EventType INTEGER, Is7days INTEGER, IsHalfHour INTEGER, EventTypes TEXT);"
                       "INSERT INTO EventDashboardCfg VALUES ('" +
                           id.toStdString() + "', 0, 1, 1, 'loitering,');");
        exec(cache, "CREATE TABLE IF NOT EXISTS ResultCache (ID TEXT PRIMARY KEY NOT NULL, "
                    "EventTypes TEXT, Is7days INTEGER, FetchedAt INTEGER, ByTime TEXT, "
                    "ByEventType TEXT, ByTask TEXT, Previous TEXT, Usual TEXT);"
                    "INSERT INTO ResultCache (ID, EventTypes, Is7days, FetchedAt) VALUES ('" +
                        id.toStdString() + "', 'loitering,', 1, 0);");
        exec(periods, "CREATE TABLE IF NOT EXISTS PeriodChoice (ID TEXT PRIMARY KEY NOT NULL, "
                      "Period TEXT NOT NULL, FromDay TEXT, ToDay TEXT, Bucket TEXT);"
                      "INSERT INTO PeriodChoice (ID, Period) VALUES ('" +
                          id.toStdString() + "', 'last-week');");
    }

    const RunResult unknown = run({"--remove-device", "No such device"});
    EXPECT_EQ(unknown.exitCode, 2) << unknown.err.toStdString();
    EXPECT_TRUE(unknown.err.contains("No such device"));

    // Written in another case than the registered "Report device"; the answer on stdout is the
    // GUID of the removed device.
    const RunResult byName = run({"--remove-device", "report DEVICE"});
    ASSERT_EQ(byName.exitCode, 0) << byName.err.toStdString();
    EXPECT_EQ(byName.out.trimmed(), guid);
    EXPECT_EQ(count(settings, "EventDashboardCfg", guid), 0);
    EXPECT_EQ(count(cache, "ResultCache", guid), 0);
    EXPECT_EQ(count(periods, "PeriodChoice", guid), 0);
    EXPECT_EQ(count(settings, "EventDashboardCfg", closedGuid), 1);
    EXPECT_EQ(count(cache, "ResultCache", closedGuid), 1);
    EXPECT_EQ(count(periods, "PeriodChoice", closedGuid), 1);

    // This time by GUID; in the end the third device is the one left in the list.
    const RunResult byGuid = run({"--remove-device", closedGuid});
    ASSERT_EQ(byGuid.exitCode, 0) << byGuid.err.toStdString();
    EXPECT_EQ(count(settings, "EventDashboardCfg", closedGuid), 0);
    EXPECT_EQ(count(cache, "ResultCache", closedGuid), 0);
    EXPECT_EQ(count(periods, "PeriodChoice", closedGuid), 0);
    const RunResult left = run({"--list-devices"});
    EXPECT_FALSE(left.out.contains(guid));
    EXPECT_FALSE(left.out.contains(closedGuid));
    EXPECT_TRUE(left.out.contains("Wrong password device"));
}

// On a terminal, --report asks for a missing password without echoing it, and the report is
// written with it.
TEST_F(ReportTest, OnATerminalTheMissingPasswordIsAskedWithoutEcho)
{
    startDevices();
    ASSERT_EQ(run({"--add-device", "Typed password device",
                   QString::fromStdString(sim->baseUrl()), "admin"})
                  .exitCode,
              0);
    // run() offers the client no terminal, so this test starts it by hand on a pseudo-terminal:
    // `slave` becomes its stdin, and `master` is the side where the test types and sees what the
    // terminal echoes.
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const std::string errPath = outDir.filePath("stderr.txt").toStdString();
    // Converted before the fork, so the child has ready C strings to pass to execl().
    const std::string file = outFile("typed.csv").toStdString();
    const std::string exe = EVENTDASH_CLIENT_EXE;
    const std::string data = dataDir.path().toStdString();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // In the child, setsid() leaves the test's session, so the client cannot turn to the terminal
    // that the test was started from. Its stdout and stderr go to one file, which the parent
    // watches. _exit() is reached if execl() fails; it leaves without running the test program's
    // exit handlers, and the code 127 then fails the status check.
    if (child == 0) {
        ::setsid();
        ::dup2(slave, STDIN_FILENO);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, STDERR_FILENO);
        ::dup2(err, STDOUT_FILENO);
        ::close(master);
        ::unsetenv("DISPLAY");
        ::unsetenv("QT_QPA_PLATFORM");
        ::execl(exe.c_str(), exe.c_str(), "--data-dir", data.c_str(), "--plugin-dir",
                EVENTDASH_PLUGIN_DIR, "--lang", "en", "--report", file.c_str(), "--device",
                "Typed password device", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(slave);
    // The question comes on stderr; the answer goes to the terminal.
    bool asked = false;
    // At most 600 waits of 50 ms, 30 seconds in all.
    for (int i = 0; i < 600 && !asked; ++i) {
        asked = readAll(QString::fromStdString(errPath)).contains("Password of user");
        if (!asked)
            ::usleep(50 * 1000);
    }
    EXPECT_TRUE(asked) << readAll(QString::fromStdString(errPath)).toStdString();
    // The newline stands for the Enter key, which completes the line that the client is reading.
    const std::string answer = sim->password() + "\n";
    EXPECT_EQ(::write(master, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
    int status = -1;
    // Stays 0 while the client runs; waitpid() with WNOHANG sets it to the process ID at the end.
    pid_t ended = 0;
    std::string echoed;
    // Bounded by the clock: once the terminal's other side is closed, poll answers at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Reads the terminal while waiting for the client, which collects whatever is echoed.
    while (ended == 0 && std::chrono::steady_clock::now() < deadline) {
        char buffer[256];
        pollfd pfd{master, POLLIN, 0};
        ssize_t n = 0;
        // `n` stays 0 with nothing to read and is -1 on a read error, as on a terminal whose other
        // side is closed; both lead to the short sleep below, so the loop does not spin.
        if (::poll(&pfd, 1, 50) == 1 && (pfd.revents & POLLIN))
            n = ::read(master, buffer, sizeof buffer);
        if (n > 0)
            echoed.append(buffer, static_cast<size_t>(n));
        else
            ::usleep(20 * 1000);
        ended = ::waitpid(child, &status, WNOHANG);
    }
    // Ends and reaps a client that overran its minute, so that it does not outlive the test.
    // `ended` is left at 0, which the assertion after the close reports.
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ::close(master);
    ASSERT_NE(ended, 0) << "the report did not end";
    // A client ended by a signal fails this too, since WIFEXITED is then false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << readAll(QString::fromStdString(errPath)).toStdString();
    EXPECT_TRUE(QFileInfo::exists(outFile("typed.csv")));
    EXPECT_EQ(echoed.find(sim->password()), std::string::npos) << "the password was echoed";
    // Nor may the password show up in the client's own output.
    EXPECT_FALSE(readAll(QString::fromStdString(errPath)).contains(
        QString::fromStdString(sim->password())));
}

// --auto-setup with no device it can choose names the cause of each device, not a generic hint.
TEST_F(ReportTest, AutoSetupNamesWhyNoDeviceCanBeChosen)
{
    startDevices(); // for the simulator; each case registers its own device in its own folder
    const QString url = QString::fromStdString(sim->baseUrl());
    struct Case
    {
        const char* name;
        QStringList device; // NAME URL USER [options]; empty: none registered
        const char* says;
    };
    const Case cases[] = {
        {"no device", {}, "No device is registered yet"},
        {"wrong password",
         {"Wrong one", url, "admin", "--password-env", kWrongPasswordEnv},
         "refused the user name or password"},
        {"no password", {"Bare one", url, "admin"}, "asks for a password"},
        {"nobody listens",
         {"Gone one", QStringLiteral("http://127.0.0.1:%1").arg(closedPort()), "admin",
          "--password-env", kPasswordEnv},
         "cannot be reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder with at most the case's one device. The fixture's own folder holds three, one
        // of which could be chosen.
        QTemporaryDir own;
        ASSERT_TRUE(own.isValid());
        if (!c.device.isEmpty()) {
            // This --data-dir comes after the one that run() adds and has to take its place.
            const RunResult added =
                run(QStringList{"--data-dir", own.path(), "--add-device"} + c.device);
            ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
        }
        const long long failedBefore = sim->requestCount("failedLogins");
        // run() removes QT_QPA_PLATFORM and DISPLAY, so the platform is named here.
        const RunResult setup = run({"--data-dir", own.path(), "-platform", "offscreen",
                                     "--auto-setup", "--screenshot", own.filePath("shot.png")});
        EXPECT_EQ(setup.exitCode, 1) << setup.err.toStdString();
        EXPECT_TRUE(setup.err.contains(QLatin1String(c.says))) << setup.err.toStdString();
        // Holds for the cases with a device; the first entry of `device` is its name.
        if (c.device.size() > 1)
            EXPECT_TRUE(setup.err.contains(c.device.front())) << setup.err.toStdString();
        EXPECT_FALSE(setup.err.contains("make sure it is reachable")) << setup.err.toStdString();
        // One refused login is allowed for the wrong password; a second try with it would exceed
        // the limit.
        EXPECT_LE(sim->requestCount("failedLogins") - failedBefore, 1);
    }
}

// Events on a picked period's ends and its windows' edges (31-day windows from 1 January meet at
// 1 February and 4 March), as local times with their offset.
static QString edgeEventsCsv(const QString& path)
{
    // Returns the path so that the call can stand as an argument, and an empty string when the
    // file cannot be opened. On return `out` is destroyed before `file` and flushes its buffer
    // into it.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QTextStream out(&file);
    out << "time,taskID,taskName,eventType\n";
    // The first and the last event lie just outside the quarter from 1 January to 31 March; the
    // five between belong to it.
    const std::pair<QDate, QTime> events[] = {
        {QDate(2025, 12, 31), QTime(23, 59, 59)}, {QDate(2026, 1, 1), QTime(0, 0)},
        {QDate(2026, 1, 31), QTime(23, 59, 59)},  {QDate(2026, 2, 1), QTime(0, 0)},
        {QDate(2026, 3, 4), QTime(0, 0)},         {QDate(2026, 3, 31), QTime(23, 59, 59)},
        {QDate(2026, 4, 1), QTime(0, 0)},
    };
    int n = 0;
    for (const auto& [day, time] : events) {
        // The offset is taken per event, because winter and summer time may differ between January
        // and April.
        const QDateTime t(day, time, Qt::LocalTime);
        out << t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate) << ",task-" << n++
            << ",Gate,linedetection\n";
    }
    return path;
}

// The events sit on the seams: a request window that overlapped its neighbour would count one of
// them twice, and a gap between windows would lose one. The cases differ in the length of the
// period and in how the counts are added up into rows.
TEST_F(ReportTest, PickedPeriodsAreCountedByWeekAndMonthAcrossTheirWindows)
{
    startDevicesWithEvents(edgeEventsCsv(outDir.filePath("edges.csv")));
    struct Case
    {
        const char* name;
        QStringList options;
        const char* section;
        std::vector<std::pair<const char*, int>> rows; // label, total; every other row 0
        size_t rowCount;
        long long timeRequests; // windows of the shown period, and one of its last 28 days
                                // by hour (when in the week events happen)
    };
    // A quarter of 90 days needs three windows of 31 days, with the request by hour 4; a year of
    // 365 days needs twelve, so 13. In ISO weeks 31 January and 1 February share W05. 31 December
    // falls into W01 and 1 April into W14, yet both are outside the quarter, so these weeks count
    // 1. The year takes in 1 April.
    const std::vector<Case> cases = {
        {"by month",
         {"--from", "2026-01-01", "--to", "2026-03-31", "--by", "month"},
         "Events by month",
         {{"2026-01", 2}, {"2026-02", 1}, {"2026-03", 2}},
         3,
         4},
        {"by week",
         {"--from", "2026-01-01", "--to", "2026-03-31", "--by", "week"},
         "Events by week",
         {{"2026-W01", 1}, {"2026-W05", 2}, {"2026-W10", 1}, {"2026-W14", 1}},
         14,
         4},
        {"a year is counted by month without --by",
         {"--from", "2026-01-01", "--to", "2026-12-31"},
         "Events by month",
         {{"2026-01", 2}, {"2026-02", 1}, {"2026-03", 2}, {"2026-04", 1}},
         12,
         13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long long timeBefore = sim->requestCount("countByTime");
        const auto parts =
            csvReport("picked.csv", c.options + QStringList{"--types", "linedetection"});
        ASSERT_EQ(parts.count(QString::fromLatin1(c.section)), 1u);
        // The section of the chosen step replaces the daily one.
        EXPECT_EQ(parts.count(QStringLiteral("Events by day")), 0u);
        EXPECT_EQ(sim->requestCount("countByTime") - timeBefore, c.timeRequests);
        const csvtest::Records& head = parts.at(QString());
        EXPECT_EQ(head.at(1).value(1), QStringLiteral("2026-01-01"));
        const csvtest::Records& rows = parts.at(QString::fromLatin1(c.section));
        ASSERT_EQ(rows.size(), c.rowCount + 1) << "a title row and one row per bucket";
        // The last column is Total here, which is why back() reads it below.
        EXPECT_EQ(rows.front().front(), QStringLiteral("Start"));
        EXPECT_EQ(rows.front().back(), QStringLiteral("Total"));
        int sum = 0;
        for (size_t r = 1; r < rows.size(); ++r) {
            int expected = 0;
            for (const auto& [label, total] : c.rows)
                if (rows[r].front() == QLatin1String(label))
                    expected = total;
            EXPECT_EQ(rows[r].back().toInt(), expected) << rows[r].front().toStdString();
            sum += rows[r].back().toInt();
        }
        // The loop above compares what the report lists, so a label missing from it would go
        // unnoticed there; the sums (5, 5 and 6) catch that.
        int expectedSum = 0;
        for (const auto& row : c.rows)
            expectedSum += row.second;
        EXPECT_EQ(sum, expectedSum);
    }

    // Two days by hour (the simulator counts hours): 48 local hours, each labelled with its start
    // and offset; the two events beside midnight in the hours on either side of it.
    const auto parts = csvReport("hours.csv", {"--from", "2026-01-31", "--to", "2026-02-01", "--by",
                                               "hour", "--types", "linedetection"});
    ASSERT_EQ(parts.count(QStringLiteral("Events by hour")), 1u);
    const csvtest::Records& hours = parts.at(QStringLiteral("Events by hour"));
    ASSERT_EQ(hours.size(), 49u);
    // Builds the label by hand, such as "2026-01-31T00:00:00+05:30". The sign is set apart and
    // both parts use the absolute value: -210 minutes gives "-03:30".
    const auto labelOf = [](const QDateTime& t) {
        const int minutes = t.offsetFromUtc() / 60;
        return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
               QStringLiteral("%1%2:%3")
                   .arg(minutes < 0 ? '-' : '+')
                   .arg(std::abs(minutes) / 60, 2, 10, QLatin1Char('0'))
                   .arg(std::abs(minutes) % 60, 2, 10, QLatin1Char('0'));
    };
    EXPECT_EQ(hours[1].front(), labelOf(QDateTime(QDate(2026, 1, 31), QTime(0, 0))));
    // Row 1 is 00:00, so row 24 is 23:00 and holds the event at 23:59:59; row 25 starts the next
    // day with the event at 00:00.
    EXPECT_EQ(hours[24].front(), labelOf(QDateTime(QDate(2026, 1, 31), QTime(23, 0))));
    EXPECT_EQ(hours[24].back(), QStringLiteral("1"));
    EXPECT_EQ(hours[25].front(), labelOf(QDateTime(QDate(2026, 2, 1), QTime(0, 0))));
    EXPECT_EQ(hours[25].back(), QStringLiteral("1"));
    int hourSum = 0;
    for (size_t r = 1; r < hours.size(); ++r)
        hourSum += hours[r].back().toInt();
    // The other 46 hours must be empty.
    EXPECT_EQ(hourSum, 2);
}

// Runs against a device that could answer, with a valid file name, so that the refusal comes from
// the period options alone. Each message has to contain the option or word that is wrong.
TEST_F(ReportTest, BadPeriodOptionsSayWhatIsWrongAndExitTwo)
{
    startDevices();
    struct Case
    {
        QStringList args;
        const char* cause;
    };
    // Covered in turn: names of periods that are not accepted or are in another case, dates that
    // do not exist (30 February) or lack their zeros, a start without an end or after it, options
    // that exclude one another, steps that are unknown or do not fit the length of the period, and
    // a period in the future.
    const std::vector<Case> cases = {
        {{"--period", "next-week"}, "next-week"},
        {{"--period", "custom"}, "custom"},
        {{"--period", "Last-7-Days"}, "Last-7-Days"},
        {{"--from", "2026-02-30", "--to", "2026-03-01"}, "--from"},
        {{"--from", "2026-3-1", "--to", "2026-03-01"}, "--from"},
        {{"--from", "2026-03-01"}, "--to"},
        {{"--from", "2026-03-02", "--to", "2026-03-01"}, "after"},
        {{"--period", "today", "--days", "7"}, "separate"},
        {{"--period", "today", "--from", "2026-03-01", "--to", "2026-03-02"}, "separate"},
        {{"--by", "fortnight"}, "--by"},
        {{"--period", "last-90-days", "--by", "hour"}, "hour"},
        {{"--period", "today", "--by", "month"}, "month"},
        {{"--from", "2099-01-01", "--to", "2099-01-02"}, "not begun"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const QString file = outFile("bad.csv");
        const RunResult result =
            run(QStringList{"--report", file, "--device", "Report device"} + c.args);
        EXPECT_EQ(result.exitCode, 2) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QString::fromLatin1(c.cause))) << result.err.toStdString();
        EXPECT_EQ(result.err.count(QLatin1Char('\n')), 1) << result.err.toStdString();
        EXPECT_FALSE(QFile::exists(file));
    }
}

// ---- --report --all-devices: the site overview of every registered device ----------------------

namespace {

// Events `daysAgo` days before now, an hour earlier in the day (two when that would lie within
// five minutes of a midnight), `count` of them a second apart: far from every end of the period,
// of the previous one and of the days, whatever the time the test runs at.
void writeEvents(QTextStream& out, const char* type, int daysAgo, int count)
{
    QDateTime t = QDateTime::currentDateTime().addDays(-daysAgo).addSecs(-3600);
    // True in the first five minutes of a day and after 23:54:00 (86400 - 300 - 60 = 86040 s). The
    // extra 60 seconds leave room for up to a minute of events that follow one another.
    const auto nearMidnight = [](const QDateTime& when) {
        const int second = when.time().msecsSinceStartOfDay() / 1000;
        return second < 300 || second > 86400 - 300 - 60;
    };
    // Run at 00:56, the first try is 23:56 on the day before and becomes 22:56.
    if (nearMidnight(t))
        t = t.addSecs(-3600);
    for (int i = 0; i < count; ++i) {
        // The events take turns among three tasks, cam-0 to cam-2; the offset written is the one
        // valid at the event's time.
        const QDateTime when = t.addSecs(i);
        out << when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODate) << ",cam-" << i % 3
            << ",Gate," << type << "\n";
    }
}

// Plan for filling one simulator. In a seven-day report the entries 0 to 6 days back fall into the
// shown period and those 7 to 13 days back into the previous one, unless the hour taken off moves
// them over a midnight.
struct SiteDevice
{
    const char* name;
    // (days ago, events) of two types that every device counts by default.
    std::vector<std::pair<int, int>> crossings;
    std::vector<std::pair<int, int>> parked;
};

// The figures of a row as independent counts over the device's store: the period from the local
// midnight six days back to the row's fetch time, the previous one a week earlier, and today.
struct StoreCounts
{
    int64_t events = 0;
    int64_t previous = 0;
    int64_t today = 0;
};

StoreCounts countStore(const std::string& dbPath, const QDateTime& fetched)
{
    const EventDb db(dbPath);
    // Both ends are included. A query without a row gives -1, which no count in a report can
    // equal.
    const auto count = [&](const QDateTime& from, const QDateTime& to) {
        const auto rows = db.rows("SELECT COUNT(*) FROM events WHERE time >= ?1 AND time <= ?2",
                                  from.toSecsSinceEpoch(), to.toSecsSinceEpoch());
        return rows.empty() ? int64_t{-1} : std::stoll(rows.front().front());
    };
    // The day comes from the fetch time, not from this process's clock, so the counts hold even if
    // midnight passes in between.
    const QDate today = fetched.date();
    StoreCounts counts;
    counts.events = count(QDateTime(today.addDays(-6), QTime(0, 0)), fetched);
    // 13 days back is six plus the seven of the shift; the end moves by the same seven days.
    counts.previous = count(QDateTime(today.addDays(-13), QTime(0, 0)), fetched.addDays(-7));
    counts.today = count(QDateTime(today, QTime(0, 0)), fetched);
    return counts;
}

} // namespace

// Takes three devices into one report and counts each device's store again in SQL, with that row's
// fetch time as the end. The site total must be the sum of the same counts.
TEST_F(ReportTest, AllDevicesCsvRowsEqualEachStoresCounts)
{
    // Run at 15:00, North has 4 + 10 + 3 + 5 = 22 events in the period and 7 + 2 + 1 = 10 before
    // it; South has 11 and 26, East none and 13. The comma and quotes in the last name test the
    // CSV quoting as well.
    const SiteDevice site[] = {
        {"North", {{0, 4}, {1, 10}, {6, 3}, {8, 7}, {13, 2}}, {{2, 5}, {9, 1}}},
        {"South", {{3, 1}}, {{0, 2}, {5, 8}, {10, 20}, {12, 6}}},
        {"East, \"gate\"", {{7, 9}, {11, 4}}, {}}, // nothing in the period: a trend down to 0
    };
    // One simulator per device, kept in the vector so that they run until the test ends. The
    // fixture's own stays unset, which is why the passwords go through `extraEnv`.
    std::vector<std::unique_ptr<SimulatorProcess>> sims;
    for (size_t i = 0; i < std::size(site); ++i) {
        const QString csvPath = outDir.filePath(QStringLiteral("site-%1.csv").arg(i));
        {
            // The block flushes the stream and closes the file before the simulator reads it.
            QFile file(csvPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            QTextStream out(&file);
            out << "time,taskID,taskName,eventType\n";
            for (const auto& [daysAgo, count] : site[i].crossings)
                writeEvents(out, "linedetection", daysAgo, count);
            for (const auto& [daysAgo, count] : site[i].parked)
                writeEvents(out, "parking", daysAgo, count);
        }
        SimulatorOptions options;
        options.generate.clear();
        options.importCsv = csvPath.toStdString();
        sims.push_back(std::make_unique<SimulatorProcess>(options));
        ASSERT_TRUE(sims.back()->isRunning()) << sims.back()->startError();
        const QString env = QStringLiteral("EVENTDASH_SITE_PASSWORD_%1").arg(i);
        extraEnv[env] = QString::fromStdString(sims.back()->password());
        const RunResult added = run({"--add-device", QString::fromUtf8(site[i].name),
                                     QString::fromStdString(sims.back()->baseUrl()), "admin",
                                     "--password-env", env});
        ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    }

    const RunResult result =
        run({"--report", outFile("site.csv"), "--all-devices", "--days", "7"});
    // 0 and not 5, because the three devices have answered.
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out.trimmed(), outFile("site.csv"));
    csvtest::Records records;
    ASSERT_TRUE(csvtest::parseCsv(readAll(outFile("site.csv")), records));
    const auto parts = csvtest::sections(records);
    ASSERT_EQ(parts.count(QStringLiteral("Devices")), 1u);
    const csvtest::Records& rows = parts.at(QStringLiteral("Devices"));
    ASSERT_EQ(rows.size(), std::size(site) + 2) << "titles, a row per device, the site total";
    EXPECT_EQ(rows[0].mid(0, 6), (QStringList{"Device", "State", "Events", "Previous period",
                                              "Trend", "Today"}));
    // Looked up by title; the other columns are read by the positions checked just above.
    const int fetchedColumn = static_cast<int>(rows[0].indexOf(QStringLiteral("Fetched")));
    ASSERT_GE(fetchedColumn, 0);

    StoreCounts sum;
    for (size_t i = 0; i < std::size(site); ++i) {
        const QStringList& row = rows[i + 1];
        SCOPED_TRACE(site[i].name);
        EXPECT_EQ(row.value(0), QString::fromUtf8(site[i].name)) << "in the registry's order";
        EXPECT_EQ(row.value(1), QStringLiteral("current"));
        // The devices need not be asked at the same moment, so each row is compared with a count
        // up to its own fetch time.
        const QDateTime fetched = QDateTime::fromString(row.value(fetchedColumn), Qt::ISODate);
        ASSERT_TRUE(fetched.isValid()) << row.value(fetchedColumn).toStdString();
        const StoreCounts want = countStore(sims[i]->dbPath(), fetched);
        EXPECT_EQ(row.value(2).toLongLong(), want.events);
        EXPECT_EQ(row.value(3).toLongLong(), want.previous);
        EXPECT_EQ(row.value(5).toLongLong(), want.today);
        sum.events += want.events;
        sum.previous += want.previous;
        sum.today += want.today;
    }
    // rows[0] holds the titles, so this is East: 13 events before and none now.
    EXPECT_EQ(rows[3].value(4), QStringLiteral("▼ 100 % vs the same time 7 days earlier"));
    const QStringList& total = rows.back();
    EXPECT_EQ(total.value(0), QStringLiteral("Site total"));
    EXPECT_EQ(total.value(2).toLongLong(), sum.events);
    EXPECT_EQ(total.value(3).toLongLong(), sum.previous);
    EXPECT_EQ(total.value(5).toLongLong(), sum.today);
    // None of the three devices failed.
    EXPECT_EQ(parts.at(QString()).at(4), (QStringList{"Not current", "0", "3"}));
}

// A stopped device and one refusing the password do not stop the report: the file is written with
// their rows saying why, the good device's figures are there, and the exit status says that some
// did not answer. So does a device registered without a password, which is not asked for.
TEST_F(ReportTest, AllDevicesWithFailedDevicesWritesTheirRowsAndExitsFive)
{
    startDevices();
    // Registered last, so its row comes fourth.
    const RunResult added = run({"--add-device", "No password device",
                                 QString::fromStdString(sim->baseUrl()), "admin"});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();

    const RunResult result = run({"--report", outFile("site.csv"), "--all-devices"});
    // 5 says that the report is there but incomplete; a 0 would hide the failures from a script.
    EXPECT_EQ(result.exitCode, 5) << result.err.toStdString();
    EXPECT_EQ(result.out.trimmed(), outFile("site.csv"));
    for (const char* name : {"Closed device", "Wrong password device", "No password device"})
        EXPECT_TRUE(result.err.contains(QLatin1String(name))) << result.err.toStdString();
    // The device that answered is not among the names.
    EXPECT_FALSE(result.err.contains(QStringLiteral("Report device")));
    EXPECT_EQ(result.err.count(QLatin1Char('\n')), 1) << "one line: " << result.err.toStdString();

    csvtest::Records records;
    ASSERT_TRUE(csvtest::parseCsv(readAll(outFile("site.csv")), records));
    const auto parts = csvtest::sections(records);
    ASSERT_EQ(parts.count(QStringLiteral("Devices")), 1u);
    const csvtest::Records& rows = parts.at(QStringLiteral("Devices"));
    // The titles, four devices and the site total.
    ASSERT_EQ(rows.size(), 6u);
    const int reasonColumn = static_cast<int>(rows[0].indexOf(QStringLiteral("Reason")));
    ASSERT_GE(reasonColumn, 0);
    struct Expected
    {
        const char* name;
        const char* state;
        const char* reasonSays; // empty: no reason
    };
    const Expected expected[] = {
        {"Report device", "current", ""},
        {"Closed device", "unreachable", "reached"},
        {"Wrong password device", "wrong-password", "password"},
        {"No password device", "no-password", "password"},
    };
    // Collects the reasons as a set: the size of 3 below shows that no two are alike.
    std::set<QString> reasons;
    for (size_t i = 0; i < std::size(expected); ++i) {
        const QStringList& row = rows[i + 1];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(row.value(0), QLatin1String(expected[i].name));
        EXPECT_EQ(row.value(1), QLatin1String(expected[i].state));
        const QString reason = row.value(reasonColumn);
        // An empty `reasonSays` marks the device that answered; its row must have a count, while
        // the others must leave that cell empty.
        if (*expected[i].reasonSays == '\0') {
            EXPECT_EQ(reason, QString());
            EXPECT_GT(row.value(2).toLongLong(), 0) << "the generated week has events";
        } else {
            EXPECT_TRUE(reason.contains(QLatin1String(expected[i].reasonSays), Qt::CaseInsensitive))
                << reason.toStdString();
            EXPECT_EQ(row.value(2), QString()) << "no figures without an answer";
            reasons.insert(reason);
        }
    }
    EXPECT_EQ(reasons.size(), 3u) << "each failure in its own words";
    EXPECT_EQ(rows.back().value(2), rows[1].value(2)) << "the site total is the one answer";
}

// Exit code 5 is for a report that was written with failed devices in it; where no file is
// written, the codes 1 and 2 of the single-device report apply.
TEST_F(ReportTest, AllDevicesWithNothingWrittenKeepsTheReportsCodes)
{
    struct Case
    {
        const char* name;
        bool devices;
        QStringList options;
        int exitCode;
        const char* cause;
    };
    // The folder `missing` is not created, so a file in it cannot be written.
    const QString missing = outDir.filePath(QStringLiteral("missing/site.csv"));
    // The first case must stay first: startDevices() fills the data folder, and from then on
    // devices are registered for the cases that follow.
    const Case cases[] = {
        {"no device registered", false, {"--report", outFile("site.csv")}, 2, "--add-device"},
        {"not a report file", true, {"--report", outFile("site.txt")}, 2, ".csv"},
        {"a folder that is not there", true, {"--report", missing}, 1, "cannot be written"},
        {"a period that has not begun", true,
         {"--report", outFile("site.csv"), "--from", "2099-01-01", "--to", "2099-01-02"}, 2,
         "has not begun"},
        {"a device of its own", true,
         {"--report", outFile("site.csv"), "--device", "Report device"}, 2, "--device"},
        {"types of its own", true, {"--report", outFile("site.csv"), "--types", "parking"}, 2,
         "--types"},
        {"without --report", true, {}, 2, "--report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts them at the first case that wants them; `sim` being set prevents a second start,
        // which would register the same names again.
        if (c.devices && !sim)
            startDevices();
        const RunResult result = run(c.options + QStringList{"--all-devices"});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QLatin1String(c.cause))) << result.err.toStdString();
        EXPECT_EQ(result.out, QString());
        // The checks cover the three target paths of the cases, whichever one the case used.
        EXPECT_FALSE(QFile::exists(outFile("site.csv")));
        EXPECT_FALSE(QFile::exists(outFile("site.txt")));
        EXPECT_FALSE(QFile::exists(missing));
    }
}

// The CSV tests check the figures; here the other two formats are opened to see that they can be
// read, and the PDF text is searched for the devices.
TEST_F(ReportTest, AllDevicesPdfAndPngAreWritten)
{
    startDevices();
    struct Case
    {
        const char* file;
    };
    for (const Case& c : {Case{"site.pdf"}, Case{"site.png"}}) {
        SCOPED_TRACE(c.file);
        const RunResult result = run({"--report", outFile(c.file), "--all-devices"});
        // The closed device and the one with the wrong password do not answer, hence 5 although
        // the file is written.
        EXPECT_EQ(result.exitCode, 5) << result.err.toStdString();
        QFile file(outFile(c.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (QLatin1String(c.file).endsWith(QLatin1String(".pdf"))) {
            EXPECT_TRUE(bytes.startsWith("%PDF-"));
            // Ends the PDF case here; the PNG case still follows.
            if (QLatin1String(EVENTDASH_PDFTOTEXT).isEmpty())
                continue;
            QProcess text;
            text.start(QStringLiteral(EVENTDASH_PDFTOTEXT), {outFile(c.file), "-"});
            ASSERT_TRUE(text.waitForFinished(30000));
            const QString words = QString::fromUtf8(text.readAllStandardOutput());
            for (const char* name : {"Report device", "Closed device", "Wrong password device"})
                EXPECT_TRUE(words.contains(QLatin1String(name))) << words.toStdString();
            EXPECT_TRUE(words.contains(QStringLiteral("Devices that did not answer")));
        } else {
            QImage image;
            ASSERT_TRUE(image.loadFromData(bytes, "PNG"));
            // The same width that the exporter's own test expects of a small site. The height
            // depends on the rows, so it has a lower bound instead.
            EXPECT_EQ(image.width(), 2200);
            EXPECT_GT(image.height(), 300);
        }
    }
}
