// main() of the reliability tests and their helpers: data folder, simulator, module loading,
// reading the view.
#include "ReliabilitySupport.h"
#include "ClosedPort.h"

#include "ClientApp.h"
#include "PluginLoader.h"

#include "Drumvel/DeviceRegistry.h"
#include "Kestova/UserDataPath.h"
#include "Olvaria/AIInterface.h"
#include "Pelgast/ErrorInfoMgr.h"
#include "Pelgast/InformationMgr.h"
#include "TarnelGUIToolkit/LocationComboBox.h"
#include "TarnelGUIToolkit/TableWidget.h"
#include "TarnelGUIToolkit/UiSingleton.h"
#include "Vorlek/Log.h"
#include "Vorlek/Singleton.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QLocale>
#include <QTranslator>

#include <sqlite3.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace rel {

namespace {

// A non-empty value turns this same program into a child run: runChild() sets it and main() tests
// it through childCase(). The next three variables carry the parent's device across; its password
// travels under kPasswordEnv.
constexpr const char* kChildCaseEnv = "EVENTDASH_REL_CHILD_CASE";
constexpr const char* kChildUrlEnv = "EVENTDASH_REL_DEVICE_URL";
constexpr const char* kChildUserEnv = "EVENTDASH_REL_DEVICE_USER";
constexpr const char* kChildDbEnv = "EVENTDASH_REL_DEVICE_DB";

// State shared by main(), the helpers and the tests. main() fills in the device and the guids
// before the tests run; openDashboard() adds the loader, the window and the widget.
struct World
{
    std::string dataRoot;
    std::unique_ptr<SimulatorProcess> sim;
    Device device;
    std::string guid;
    std::string closedGuid;
    std::unique_ptr<EventDashClient::PluginLoader> loader;
    // Guarded pointers: both turn null when Qt deletes the window with its children, and
    // openDashboard() takes a null widget as the sign that a new one is needed.
    QPointer<QWidget> window;
    QPointer<QWidget> widget;
    std::string programPath;
};

World& world()
{
    static World w;
    return w;
}

using testsupport::closedPort;

// Needs world().device.user, so main() calls it only after filling in the device. An empty result
// means the registry refused the entry, and main() then gives up.
std::string registerDevice(const std::string& name, const std::string& url)
{
    Drumvel::DeviceEntry entry;
    entry.name = name;
    entry.baseUrl = url;
    entry.user = world().device.user;
    // The entry holds the variable's name, not the password, so the variable must be set before a
    // request needs it.
    entry.passwordEnv = kPasswordEnv;
    std::string error;
    const std::string guid = Drumvel::CDeviceRegistry::Instance().add(entry, &error);
    if (guid.empty())
        std::fprintf(stderr, "cannot register %s: %s\n", name.c_str(), error.c_str());
    return guid;
}

} // namespace

std::string dataRoot()
{
    return world().dataRoot;
}
std::string settingsDbPath()
{
    return dataRoot() + "components/EventDashboard";
}
std::string logFilePath()
{
    return dataRoot() + "logs/client.log";
}
std::string registryPath()
{
    return dataRoot() + "devices.json";
}
SimulatorProcess* simulator()
{
    return world().sim.get();
}
const Device& device()
{
    return world().device;
}
std::string deviceGuid()
{
    return world().guid;
}
std::string closedPortGuid()
{
    return world().closedGuid;
}
QWidget* window()
{
    return world().window.data();
}
Olvaria::IAIWidget* widget()
{
    return static_cast<Olvaria::IAIWidget*>(world().widget.data());
}

// Null while the dashboard is closed, and also while the widget holds no dashboard yet;
// openDashboard() uses the second case to decide whether to open the device.
CEventDashboardDlg* view()
{
    if (!world().widget)
        return nullptr;
    // The test does not link the plug-in's code, so qobject_cast cannot be used: its class name
    // tells.
    for (QWidget* w : world().widget->findChildren<QWidget*>())
        if (std::strcmp(w->metaObject()->className(), "EventDashboard::CEventDashboardDlg") == 0)
            return static_cast<CEventDashboardDlg*>(w);
    return nullptr;
}

QDialog* setupDlg()
{
    CEventDashboardDlg* v = view();
    return v ? v->findChild<QDialog*>(QStringLiteral("SetupDlg")) : nullptr;
}

QPushButton* readySaveButton()
{
    QDialog* dlg = setupDlg();
    if (!dlg)
        return nullptr;
    auto* devices =
        dlg->findChild<TarnelGUIToolkit::CMultilevelComboBox*>(QStringLiteral("m_pDeviceComboBox"));
    auto* asking = dlg->findChild<QWidget*>(QStringLiteral("m_pLabelAskingDevice"));
    // isHidden() reads the label's own flag. A label inside a dialog that is not on screen is
    // invisible but not hidden, so testing for "not visible" would end the wait before the
    // question was answered.
    if (!devices || !asking ||
        !waitUntil([&] { return devices->GetCurrentIndex().isValid() && asking->isHidden(); }))
        return nullptr;
    return dlg->findChild<QPushButton*>(QStringLiteral("m_pBtnOK"));
}

// Does nothing when a widget already exists, so consecutive tests share one dashboard until
// closeDashboard() is called.
bool openDashboard(std::string* problem)
{
    World& w = world();
    if (w.widget)
        return true;
    w.window = new QWidget;
    w.window->setObjectName(QStringLiteral("ReliabilityClientWindow"));
    w.window->resize(1920, 1080);
    if (!w.loader) {
        const QString folder = QStringLiteral(EVENTDASH_PLUGIN_DIR);
        w.loader = std::make_unique<EventDashClient::PluginLoader>(folder);
        // The order of the two tests matters: front() is looked at only once exactly one module is
        // known to have loaded, since calling it on an empty list is undefined.
        if (w.loader->loadAll(w.window) != 1 || !w.loader->modules().front().widget) {
            if (problem)
                *problem =
                    "the module did not load: " + w.loader->problems().join('\n').toStdString();
            return false;
        }
        w.widget = w.loader->modules().front().widget;
    } else {
        // The loader outlives each closed window, so reopening asks the loaded module for another
        // widget instead of loading it again.
        w.widget = w.loader->modules().front().interface->getAIWidget(w.window);
    }
    if (!w.widget) {
        if (problem)
            *problem = "the module gave no widget";
        return false;
    }
    w.widget->resize(1920, 1077);
    // With two devices the module opens on its overview of all devices: the dashboard of the
    // simulated one is opened from it, before the window shows, so that the overview asks no
    // device meanwhile.
    if (!view())
        QMetaObject::invokeMethod(w.widget, "openDevice", Qt::DirectConnection,
                                  Q_ARG(QString, QString::fromStdString(w.guid)));
    w.window->show();
    QCoreApplication::processEvents();
    return view() != nullptr;
}

// Deleting null is harmless, so main() can call this after a test that has already closed the
// window.
void closeDashboard()
{
    delete world().window.data();
    QCoreApplication::processEvents();
}

// Today counts as one of the seven days, hence minus six: on the 10th the period starts on the 4th
// at 00:00. The end moves with the clock, so a test comparing a search with storedCount() must use
// one Period for both.
Period sevenDays()
{
    Period p;
    p.start = QDateTime(QDate::currentDate().addDays(-6), QTime(0, 0)).toSecsSinceEpoch();
    p.end = QDateTime::currentSecsSinceEpoch();
    return p;
}

// Turns epoch seconds into UTC text, so 0 gives 1970-01-01T00:00:00Z. A local midnight in a UTC+2
// zone comes out as 22:00 of the day before.
static std::string utcText(int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)
               .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
               .toStdString() +
           "Z";
}

SetupParameters searchRecord(const std::string& guid, const Period& period, bool isHalfHour)
{
    SetupParameters param;
    // Each type is followed by a comma, the last one too:
    // "linedetection,fielddetection,loitering,parking,".
    for (const std::string& key : kSelected)
        param.EventTypes += key + ",";
    param.Is7days = true;
    param.IsHalfHour = isHalfHour;
    param.ID = guid;
    param.StartTime = utcText(period.start);
    param.EndTime = utcText(period.end);
    return param;
}

// The direct call returns when the slot does. True says only that the slot was found and called,
// not that the search succeeded; tests learn that from the notices and the totals. Qt matches the
// argument by its type name as written, so it must agree with the slot's declaration.
bool searchWith(CEventDashboardDlg& view, const SetupParameters& param)
{
    return QMetaObject::invokeMethod(&view, "onSearchData", Qt::DirectConnection,
                                     Q_ARG(SetupParameters, param));
}

bool fireRefresh(CEventDashboardDlg& view)
{
    // Emits the signal at once, without waiting for the interval. The cast is needed because the
    // view hands out its timer as const.
    return QMetaObject::invokeMethod(const_cast<EventDashboard::CTimer*>(&view.refreshTimer()), "timeout",
                                     Qt::DirectConnection);
}

// Gives -1 when the label is missing or holds no number, which keeps a failed reading apart from a
// real total of 0.
int64_t shownTotal(const QWidget& view)
{
    const QLabel* label = view.findChild<QLabel*>(QStringLiteral("m_pLabelCountNum"));
    if (!label)
        return -1;
    // A cut count's total is "≥ n": n all the same.
    const QString text = label->text().remove(QChar(0x2265));
    bool ok = false;
    // For "Total: ≥ 1,234" the sign is already gone; what follows the last colon is trimmed and
    // read as 1234 by a locale that groups with commas. Without a colon lastIndexOf() gives -1, so
    // the whole text is read.
    const int64_t n =
        QLocale().toLongLong(text.mid(text.lastIndexOf(QLatin1Char(':')) + 1).trimmed(), &ok);
    return ok ? n : -1;
}

int tableRowCount(const QWidget& view)
{
    auto* table =
        view.findChild<TarnelGUIToolkit::CTableWidget*>(QStringLiteral("m_pTableViewData"));
    return table ? table->RowCount() : -1;
}

// Like tableRowCount(), returns -1 without a table, while an empty table sums to 0.
int64_t tableSum(const QWidget& view)
{
    auto* table =
        view.findChild<TarnelGUIToolkit::CTableWidget*>(QStringLiteral("m_pTableViewData"));
    if (!table)
        return -1;
    int64_t sum = 0;
    for (int r = 0; r < table->RowCount(); ++r)
        sum += table->Text(r, 1).toLongLong();
    return sum;
}

// Runs a query with two integer parameters and returns the first column of its first row, or -1
// when opening, preparing or stepping fails. Read-only mode also keeps a wrong path from creating
// an empty database.
static int64_t queryInt(const std::string& dbPath, const char* sql, int64_t a, int64_t b)
{
    sqlite3* db = nullptr;
    int64_t value = -1;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // Another connection may hold a lock on the file; wait up to five seconds for it rather
        // than fail at once.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_int64(st, 1, a);
            sqlite3_bind_int64(st, 2, b);
            if (sqlite3_step(st) == SQLITE_ROW)
                value = sqlite3_column_int64(st, 0);
        }
        // Finalizing comes before closing, because sqlite3_close() refuses a connection that still
        // has statements. A null statement is accepted.
        sqlite3_finalize(st);
    }
    // Needed after a failed open too, since SQLite usually hands back a handle even then.
    sqlite3_close(db);
    return value;
}

// Both ends are included: a period of 100 to 200 counts events at 100 and at 200. An empty path
// means the store of the device under test.
int64_t storedCount(const Period& period, const std::string& dbPath)
{
    return queryInt(dbPath.empty() ? device().dbPath : dbPath,
                    "SELECT COUNT(*) FROM events WHERE time >= ?1 AND time <= ?2", period.start,
                    period.end);
}

// Five events from two tasks give 2; rows whose task_id is NULL are not counted.
int storedTaskCount(const Period& period)
{
    return static_cast<int>(
        queryInt(device().dbPath,
                 "SELECT COUNT(DISTINCT task_id) FROM events WHERE time >= ?1 AND time <= ?2",
                 period.start, period.end));
}

// The notice manager is one object for the whole process, so notices from an earlier step show up
// here unless clearNotices() ran in between.
QStringList notices()
{
    return TarnelGUIToolkit::CUiSingleton<Pelgast::CInformationMgr>::Instance().visibleTexts();
}

void clearNotices()
{
    TarnelGUIToolkit::CUiSingleton<Pelgast::CInformationMgr>::Instance().clearAll();
}

QString errorText(int first, int second)
{
    return Vorlek::CSingleton<Pelgast::CErrorInfoMgr>::Instance().GetErrorInfoByCode(first, second);
}

// Builds the expected text from the same translation context and error table as the program, so it
// needs the translator main() installs. Tests compare it for equality, so the single space counts.
QString failureNotice(int first, int second)
{
    return QCoreApplication::translate("EventDashboard::CEventDashboardDlg",
                                       "SearchingTheDataFailed") +
           QLatin1Char(' ') + errorText(first, second);
}

// Joins all columns as "name=value;" in table order, so tests can look for pieces such as
// "ID=<guid>". A database that cannot be opened or a missing table also gives "".
std::string storedSettingsRow(const std::string& dbPath, const std::string& guid)
{
    sqlite3* db = nullptr;
    std::string row;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT * FROM EventDashboardCfg WHERE ID = ?1", -1, &st,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, guid.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(st); ++c) {
                    // SQLite returns a null pointer for a NULL column, and building a string from
                    // that would be undefined; the word NULL stands in.
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                    row += std::string(sqlite3_column_name(st, c)) + "=" + (text ? text : "NULL") +
                           ";";
                }
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return row;
}

// Returns -1 when the child does not start, runs too long or crashes; otherwise its own exit code,
// which is 2 when main() fails in its set-up.
int runChild(const std::string& caseName, const std::string& dataDir, std::string& output)
{
    QProcess child;
    // Starting from this process's environment passes on settings such as QT_QPA_PLATFORM; the
    // inserts below then replace the data folder and add the device.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildCaseEnv), QString::fromStdString(caseName));
    env.insert(QStringLiteral("EVENTDASH_DATA_DIR"), QString::fromStdString(dataDir));
    env.insert(QString::fromLatin1(kChildUrlEnv), QString::fromStdString(device().baseUrl));
    env.insert(QString::fromLatin1(kChildUserEnv), QString::fromStdString(device().user));
    env.insert(QString::fromLatin1(kChildDbEnv), QString::fromStdString(device().dbPath));
    env.insert(QString::fromLatin1(kPasswordEnv), QString::fromStdString(device().password));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Google Test skips tests named DISABLED_ even when the filter selects them, so the second
    // option is needed as well.
    child.start(QString::fromStdString(world().programPath),
                {QStringLiteral("--gtest_filter=DISABLED_StorageChild.Runs"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    if (!child.waitForStarted(30000)) {
        output = "the child did not start";
        return -1;
    }
    if (!child.waitForFinished(240000)) {
        child.kill();
        // After the kill, wait for the process to end, so that its remaining output can be read
        // and the QProcess is not destroyed while it runs.
        child.waitForFinished(10000);
        output = child.readAll().toStdString() + "\n(killed after 240 s)";
        return -1;
    }
    output = child.readAll().toStdString();
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

std::string childCase()
{
    const char* c = std::getenv(kChildCaseEnv);
    return c ? c : "";
}

// The condition is tested before the clock, so one that already holds succeeds even with a
// time-out of 0, and one met during the last pass still counts. Events are handled here, so timers
// and slots can run inside the wait and may delete widgets the caller holds.
bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // processEvents() returns at once when nothing is pending; the short sleep keeps the loop
        // from using a full core.
        QThread::msleep(5);
    }
    return true;
}

// A missing folder gives an empty list, and an error on the way ends the walk with the files found
// so far. Callers that check every file should also check that the expected ones are there.
std::vector<std::string> filesUnder(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file())
            files.push_back(it->path().string());
    return files;
}

// A file that cannot be opened reads as "", just like an empty one.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace rel

// Prepares the world in a fixed order, runs the tests and takes it down again. Exit code 2 means
// the set-up failed, which keeps it apart from the 1 Google Test returns for failed tests.
int main(int argc, char** argv)
{
    using namespace rel;
    World& w = world();
    // Made absolute at the start, while a relative argv[0] still refers to the current folder;
    // runChild() starts this path later.
    w.programPath = std::filesystem::absolute(argv[0]).string();
    // Must be set before QApplication is created, which picks its platform then. A value from the
    // caller is kept, so the tests can also be run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool isChild = !childCase().empty();

    // Before anything asks Kestova for the data folder.
    QTemporaryDir tempData;
    // A child keeps the folder named by runChild(). The parent's own folder is removed when
    // tempData goes out of scope at the end of main().
    if (!isChild) {
        if (!tempData.isValid())
            return 2;
        qputenv("EVENTDASH_DATA_DIR", tempData.path().toLocal8Bit());
    }
    w.dataRoot = Vorlek::CSingleton<Kestova::CUserDataPath>::Instance().dataRoot();
    // The log path is built from w.dataRoot, so this has to follow the assignment above.
    Vorlek::details::CLog::configureFile(logFilePath());

    QApplication app(argc, argv);
    QTranslator translator;
    EventDashClient::installLanguage(QStringLiteral("en"), translator, nullptr);
    ::testing::InitGoogleTest(&argc, argv);

    // The child talks to its parent's simulator and starts none, so w.sim stays null.
    if (isChild) {
        w.device.baseUrl = qEnvironmentVariable(kChildUrlEnv).toStdString();
        w.device.user = qEnvironmentVariable(kChildUserEnv).toStdString();
        w.device.dbPath = qEnvironmentVariable(kChildDbEnv).toStdString();
        w.device.password = qEnvironmentVariable(kPasswordEnv).toStdString();
    } else {
        SimulatorOptions options;
        options.eventTypes = kEventTypes;
        w.sim = std::make_unique<SimulatorProcess>(options);
        if (!w.sim->isRunning()) {
            std::fprintf(stderr, "simulator: %s\n", w.sim->startError().c_str());
            return 2;
        }
        w.device.baseUrl = w.sim->baseUrl();
        w.device.user = w.sim->user();
        w.device.password = w.sim->password();
        w.device.dbPath = w.sim->dbPath();
        // Set before the tests send requests, as the registry entries name only this variable.
        setenv(kPasswordEnv, w.device.password.c_str(), 1);
    }
    w.guid = registerDevice("Simulator", w.device.baseUrl);
    w.closedGuid =
        registerDevice("Closed port", "http://127.0.0.1:" + std::to_string(closedPort()));
    if (w.guid.empty() || w.closedGuid.empty())
        return 2;
    // Known before the setup dialog lists the devices: the closed port is offline.
    Drumvel::CDeviceRegistry::Instance().probeAll(1000);
    // Notices stay long enough to be read back, however slow the machine.
    TarnelGUIToolkit::CUiSingleton<Pelgast::CInformationMgr>::Instance().setTimings(600000, 0);

    // The result is kept so that the clean-up can run before returning.
    const int rc = RUN_ALL_TESTS();
    // Widgets must go before the QApplication, which is destroyed when main() returns, and the
    // dashboard closes while its simulator still runs.
    closeDashboard();
    w.sim.reset();
    return rc;
}
