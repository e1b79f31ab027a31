// The dashboard under device and storage faults: it keeps working, loses nothing and tells the
// user.
#include "ReliabilitySupport.h"

#include "LockHolder.h"

#include "Drumvel/DeviceRegistry.h"
#include "Mirsk/DataStatisticsComm.h"
#include "Mirsk/ErrorPairs.h"
#include "Vorlek/Error.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iostream>

using namespace rel;
using namespace Mirsk::Error;

namespace {

QString setupText(const char* key)
{
    return QCoreApplication::translate("EventDashboard::CSetupDlg", key);
}

std::string joined(const QStringList& texts)
{
    return texts.join(QStringLiteral(" | ")).toStdString();
}

long long served(const char* endpoint)
{
    return simulator()->requestCount(endpoint);
}

// The counts that a search adds to the simulator's statistics.
struct Served
{
    long long byTime = 0, byType = 0, byTask = 0;
    static Served now()
    {
        return {served("countByTime"), served("countByEventType"), served("countByTask")};
    }
};

// A search that must draw exactly what the simulator's store holds for the period.
void expectCorrectSearch(const char* when)
{
    SCOPED_TRACE(when);
    CEventDashboardDlg* v = view();
    ASSERT_NE(v, nullptr);
    clearNotices();
    const Period period = sevenDays();
    ASSERT_TRUE(searchWith(*v, searchRecord(deviceGuid(), period)));
    EXPECT_TRUE(notices().isEmpty()) << joined(notices());
    const int64_t stored = storedCount(period);
    ASSERT_GT(stored, 0) << "the simulator has no events in the period";
    EXPECT_EQ(shownTotal(*v), stored);
    EXPECT_EQ(tableRowCount(*v), storedTaskCount(period));
    EXPECT_EQ(tableSum(*v), stored);
    EXPECT_TRUE(v->refreshTimer().isActive());
}

void clickSave()
{
    QPushButton* ok = readySaveButton();
    ASSERT_NE(ok, nullptr);
    ok->click();
}

// A device fault and what the user is told about it.
struct DeviceFault
{
    const char* name;
    std::function<bool()> arrange; // sets the fault; false when it could not be set
    std::function<void()> undo;    // besides /control/reset
    std::string guid;              // empty: the simulator
    Vorlek::Error::ErrorCode pair; // expected; the zero pair: the search succeeds
    std::function<void(CEventDashboardDlg&)> check; // what is drawn when the search succeeds
    // Requests per endpoint the device may see. libcurl sends a request once more, on a new
    // connection, when a reused one (the digest exchange reuses it) closes without any answer.
    int maxRequests = 1;
    // The one notice of a search that succeeds but has something to tell; null: none.
    const char* notice = nullptr;
};

std::string faultJson(const char* endpoint, const std::string& fields)
{
    return std::string("{\"endpoint\":\"") + endpoint + "\"," + fields + "}";
}

std::string jsonString(const std::string& raw)
{
    std::string out = "\"";
    for (char c : raw) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

class FaultMatrix : public DashboardTest
{
protected:
    static void SetUpTestSuite()
    {
        std::string problem;
        ASSERT_TRUE(openDashboard(&problem)) << problem;
    }
};

} // namespace

TEST_F(FaultMatrix, EveryDeviceFaultIsToldAndTheNextSearchIsRight)
{
    SimulatorProcess& sim = *simulator();
    // Settings saved through the setup dialog before the faults: they must come through unchanged.
    clickSave();
    ASSERT_TRUE(waitUntil([] { return !view()->isSearching(); }));
    const std::string savedRow = storedSettingsRow(settingsDbPath(), deviceGuid());
    ASSERT_FALSE(savedRow.empty()) << "the setup dialog saved nothing";
    const std::string oldPassword = sim.password();

    const std::vector<DeviceFault> cases = {
        {"refused: nobody listens on the port",
         [] {
             Drumvel::CDeviceRegistry::Instance().setOnline(closedPortGuid(), true);
             return true;
         },
         nullptr, closedPortGuid(), transportError(Mirsk::Error::kCouldNotConnect), nullptr},
        {"unreachable: the probe found the device offline",
         [] {
             Drumvel::CDeviceRegistry::Instance().probeAll(1000);
             return !Drumvel::CDeviceRegistry::Instance().isOnline(closedPortGuid());
         },
         nullptr, closedPortGuid(), refusedLocally(kDeviceOffline), nullptr},
        {"401 after a password change", [&] { return sim.setPassword("changed-" + oldPassword); },
         // The refused password is not sent again until the user gives one.
         [&] {
             sim.setPassword(oldPassword);
             Drumvel::CDeviceRegistry::Instance().setPassword(deviceGuid(), oldPassword);
         },
         "", httpStatusError(kUnauthorized), nullptr},
        {"404",
         [&] {
             return sim.setFault(
                 faultJson("countByTime", "\"status\":404,\"withStatusBody\":false"));
         },
         nullptr, "", httpStatusError(kNotFound), nullptr},
        {"500 with a status body",
         [&] {
             return sim.setFault(
                 faultJson("countByEventType", "\"status\":500,\"withStatusBody\":true"));
         },
         nullptr, "", deviceStatusError(kInvalidContent), nullptr},
        {"500 without a status body",
         [&] {
             return sim.setFault(
                 faultJson("countByTask", "\"status\":500,\"withStatusBody\":false"));
         },
         nullptr, "", httpStatusError(kInternalServerError), nullptr},
        {"malformed JSON",
         [&] { return sim.setFault(faultJson("countByTime", "\"body\":\"malformed\"")); }, nullptr,
         "", refusedLocally(kUnreadableAnswer), nullptr},
        {"truncated body",
         [&] { return sim.setFault(faultJson("countByEventType", "\"body\":\"truncated\"")); },
         nullptr, "", refusedLocally(kUnreadableAnswer), nullptr},
        {"dropped connection",
         [&] { return sim.setFault(faultJson("countByTask", "\"drop\":true")); }, nullptr, "",
         transportError(Mirsk::Error::kGotNothing), nullptr, 2},
        {"answer over the size limit",
         [&] { return sim.setFault(faultJson("countByTime", "\"body\":\"oversize\"")); }, nullptr,
         "", refusedLocally(kAnswerTooLarge), nullptr},
        {"counts beyond the 32-bit range",
         [&] {
             return sim.setFault(
                 faultJson("countByEventType",
                           "\"body\":\"custom\",\"customBody\":" +
                               jsonString("{\"CountByEventTypeResult\":{\"eventCount\":["
                                          "{\"eventType\":\"linedetection\",\"count\":5000000000},"
                                          "{\"eventType\":\"loitering\",\"count\":-9000000000},"
                                          "{\"eventType\":\"parking\",\"count\":3}]}}")));
         },
         nullptr,
         "",
         {},
         [](CEventDashboardDlg& v) {
             // Clamped to the signed 32-bit range; the total adds up without wrapping and is
             // marked as a least count.
             EXPECT_EQ(shownTotal(v), int64_t{2147483647} - int64_t{2147483648} + 3);
             EXPECT_TRUE(v.findChild<QLabel*>(QStringLiteral("m_pLabelCountNum"))
                             ->text()
                             .contains(QChar(0x2265)));
         },
         1,
         "CountsCut"},
        {"names with invalid UTF-8",
         [&] {
             return sim.setFault(faultJson(
                 "countByTask",
                 "\"body\":\"custom\",\"customBody\":" +
                     jsonString(
                         "{\"CountByTaskResult\":{\"results\":["
                         "{\"taskID\":\"a\",\"taskName\":\"Gate \xff\xfe\xc3\",\"eventCount\":"
                         "[{\"eventType\":\"loitering\",\"count\":4}]},"
                         "{\"taskID\":\"b\",\"taskName\":\"\xed\xa0\x80 lot\",\"eventCount\":"
                         "[{\"eventType\":\"pa\xffrking\",\"count\":2},{\"eventType\":\"parking\",\"count\":5}]}]}}")));
         },
         nullptr,
         "",
         {},
         [](CEventDashboardDlg& v) {
             EXPECT_EQ(tableRowCount(v), 2);
             EXPECT_EQ(tableSum(v), 9);
         }},
    };

    for (const DeviceFault& c : cases) {
        SCOPED_TRACE(c.name);
        CEventDashboardDlg* v = view();
        ASSERT_NE(v, nullptr);
        clearNotices();
        ASSERT_TRUE(c.arrange()) << "the fault could not be set";
        const Served before = Served::now();
        ASSERT_TRUE(
            searchWith(*v, searchRecord(c.guid.empty() ? deviceGuid() : c.guid, sevenDays())));
        const Served after = Served::now();
        const QStringList shown = notices();
        if (c.pair.isZero()) {
            if (c.notice)
                EXPECT_EQ(shown, QStringList{QCoreApplication::translate(
                                     "EventDashboard::CEventDashboardDlg", c.notice)});
            else
                EXPECT_TRUE(shown.isEmpty()) << joined(shown);
            if (c.check)
                c.check(*v);
        } else {
            ASSERT_EQ(shown.size(), 1) << joined(shown);
            EXPECT_EQ(shown.front(), failureNotice(c.pair.first, c.pair.second)) << joined(shown);
        }
        // One search, never repeated; the requests after the first failure are not sent. A search
        // without failure also asks the per-type count of the period before, for the trend, and
        // the per-day count of the four weeks before, for the usual range, and the period by hour,
        // for when in the week events happen.
        EXPECT_LE(after.byTime - before.byTime, c.maxRequests + (c.pair.isZero() ? 2 : 0));
        EXPECT_LE(after.byType - before.byType, c.maxRequests + (c.pair.isZero() ? 1 : 0));
        EXPECT_LE(after.byTask - before.byTask, c.maxRequests);
        EXPECT_FALSE(v->isSearching());

        if (c.undo)
            c.undo();
        ASSERT_TRUE(sim.reset());
        expectCorrectSearch("the search after the fault");
        EXPECT_EQ(storedSettingsRow(settingsDbPath(), deviceGuid()), savedRow);
    }
}

// A device with 100 000 analysis tasks in the period (imported from CSV): one table row each, with
// the sums of the device's store.
TEST_F(FaultMatrix, HundredThousandTasks)
{
    constexpr int kTasks = 100000;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string csv = dir.filePath("events.csv").toStdString();
    {
        std::ofstream out(csv);
        out << "time,taskID,taskName,eventType\n";
        const int64_t now = QDateTime::currentSecsSinceEpoch();
        for (int i = 0; i < kTasks; ++i) {
            const QString when =
                QDateTime::fromSecsSinceEpoch(now - 3600 - (i % 4) * 86400, Qt::UTC)
                    .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
            for (int n = 0; n <= i % 2; ++n)
                out << when.toStdString() << "Z,task-" << i << ",Task " << i << ","
                    << kSelected[i % 4] << "\n";
        }
    }
    SimulatorOptions options;
    options.generate.clear();
    options.importCsv = csv;
    options.eventTypes = kEventTypes;
    options.password = device().password;
    SimulatorProcess big(options);
    ASSERT_TRUE(big.isRunning()) << big.startError();

    Drumvel::DeviceEntry e;
    e.name = "Many tasks";
    e.baseUrl = big.baseUrl();
    e.user = big.user();
    e.passwordEnv = kPasswordEnv;
    std::string error;
    const std::string guid = Drumvel::CDeviceRegistry::Instance().add(e, &error);
    ASSERT_FALSE(guid.empty()) << error;
    Drumvel::CDeviceRegistry::Instance().setOnline(guid, true);

    const Period period = sevenDays();
    ASSERT_TRUE(searchWith(*view(), searchRecord(guid, period)));
    EXPECT_TRUE(notices().isEmpty()) << joined(notices());
    const int64_t stored = storedCount(period, big.dbPath());
    EXPECT_EQ(stored, kTasks + kTasks / 2);
    EXPECT_EQ(tableRowCount(*view()), kTasks);
    EXPECT_EQ(tableSum(*view()), stored);
    EXPECT_EQ(shownTotal(*view()), stored);
    Drumvel::CDeviceRegistry::Instance().remove(guid);
}

// A request that takes longer than its time-out ends with 1-28 at the communication layer; the next
// one is answered normally.
TEST_F(FaultMatrix, SlowDeviceTimesOutAtTheCommunicationLayer)
{
    SimulatorProcess& sim = *simulator();
    ASSERT_TRUE(sim.setFault(faultJson("capabilities", "\"delayMs\":3000")));
    const char* line = "GET /ISAPI/SDT/Management/analysisResult/capabilities?format=json\r\n";
    Mirsk::PassThroughResult out;
    Vorlek::Error::ClearLastError();
    EXPECT_FALSE(Mirsk::CDataStatisticsComm::passThrough(deviceGuid(), line, "", 500, out));
    EXPECT_EQ(Vorlek::Error::GetLastError(), transportError(Mirsk::Error::kTimedOut));
    EXPECT_FALSE(errorText(kTransport, Mirsk::Error::kTimedOut).isEmpty());

    ASSERT_TRUE(sim.reset());
    Mirsk::PassThroughResult again;
    ASSERT_TRUE(Mirsk::CDataStatisticsComm::passThrough(deviceGuid(), line, "", 5000, again));
    EXPECT_EQ(again.httpStatus, 200);
    EXPECT_NE(again.body.find("supportEventTypes"), std::string::npos);
}

// ---- Storage ----------------------------------------------------------------------------------

// A file locked by another client for longer than the busy time-out: saving fails and says so, the
// search still draws, the stored row survives, and saving works once the lock is gone.
TEST_F(FaultMatrix, SettingsFileLockedByAnotherProcess)
{
    clickSave();
    ASSERT_TRUE(waitUntil([] { return !view()->isSearching(); }));
    const std::string savedRow = storedSettingsRow(settingsDbPath(), deviceGuid());
    ASSERT_FALSE(savedRow.empty());
    clearNotices();
    {
        LockHolder lock(settingsDbPath(), -1);
        ASSERT_TRUE(lock.locked());
        clickSave();
        EXPECT_TRUE(notices().contains(setupText("SaveFailed"))) << joined(notices());
        expectCorrectSearch("a search while the settings file is locked");
        lock.release();
    }
    EXPECT_EQ(storedSettingsRow(settingsDbPath(), deviceGuid()), savedRow);
    clearNotices();
    clickSave();
    EXPECT_TRUE(notices().contains(setupText("SaveSuccessful"))) << joined(notices());
}

// A table of an older shape: the view and dialog start on their defaults, saving reports failure,
// the rows already there are left alone.
TEST_F(FaultMatrix, SettingsTableMissingAColumn)
{
    closeDashboard();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(settingsDbPath().c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    const char* reshape =
        "DROP TABLE IF EXISTS EventDashboardCfg;"
        "CREATE TABLE EventDashboardCfg (ID TEXT PRIMARY KEY NOT NULL, EventType INTEGER,"
        " Is7days INTEGER, IsHalfHour INTEGER);"
        "INSERT INTO EventDashboardCfg VALUES ('other-device', 5, 0, 0);";
    ASSERT_EQ(sqlite3_exec(db, reshape, nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    const std::string otherRow = storedSettingsRow(settingsDbPath(), "other-device");

    std::string problem;
    ASSERT_TRUE(openDashboard(&problem)) << problem;
    expectCorrectSearch("a search with a table of another shape");
    clearNotices();
    clickSave();
    EXPECT_TRUE(notices().contains(setupText("SaveFailed"))) << joined(notices());
    EXPECT_EQ(storedSettingsRow(settingsDbPath(), "other-device"), otherRow);

    // Back to the right shape for the tests after this one.
    closeDashboard();
    ASSERT_EQ(sqlite3_open(settingsDbPath().c_str(), &db), SQLITE_OK);
    const char* restore =
        "DROP TABLE EventDashboardCfg;"
        "CREATE TABLE EventDashboardCfg (ID TEXT PRIMARY KEY NOT NULL, EventType INTEGER,"
        " Is7days INTEGER, IsHalfHour INTEGER, EventTypes TEXT)";
    ASSERT_EQ(sqlite3_exec(db, restore, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(openDashboard(&problem)) << problem;
    clearNotices();
    clickSave();
    EXPECT_TRUE(notices().contains(setupText("SaveSuccessful"))) << joined(notices());
}

// Faults that must be there before the client starts run in a child process of their own.
struct StartFault
{
    const char* name;
    std::function<bool(const std::string& dataDir)> arrange;
    std::string keptFile; // relative to the data folder: must be byte for byte what it was
    // A damaged settings file is moved aside by the first Save, which then succeeds in a fresh
    // file; the kept bytes are then found under "<keptFile>.unreadable-<time>".
    bool movedAside = false;
};

constexpr const char* kGarbageCase = "settings database is garbage";

// The one file "<path>.unreadable-*" beside `path` ("" when there is none or more than one).
std::string movedAsideFile(const std::string& path)
{
    const std::filesystem::path p(path);
    std::string found;
    for (const auto& entry : std::filesystem::directory_iterator(p.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(p.filename().string() + ".unreadable-", 0) == 0) {
            if (!found.empty())
                return std::string();
            found = entry.path().string();
        }
    }
    return found;
}

TEST(StorageFaults, AtStartTheDashboardStillSearchesAndTellsThatSavingFailed)
{
    const std::vector<StartFault> cases = {
        {"data folder of the settings cannot be created",
         [](const std::string& dir) {
             std::ofstream(dir + "components") << "a regular file where the folder belongs\n";
             return true;
         },
         "components"},
        {kGarbageCase,
         [](const std::string& dir) {
             if (!std::filesystem::create_directory(dir + "components"))
                 return false;
             std::ofstream out(dir + "components/EventDashboard", std::ios::binary);
             for (int i = 0; i < 8192; ++i)
                 out.put(static_cast<char>((i * 131 + 17) & 0xff));
             return true;
         },
         "components/EventDashboard", true},
    };
    for (const StartFault& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string dataDir = dir.path().toStdString() + "/";
        ASSERT_TRUE(c.arrange(dataDir));
        const std::string kept = readFile(dataDir + c.keptFile);
        std::string output;
        const int rc = runChild(c.name, dataDir, output);
        EXPECT_EQ(rc, 0) << output;
        const std::string keptAt =
            c.movedAside ? movedAsideFile(dataDir + c.keptFile) : dataDir + c.keptFile;
        ASSERT_FALSE(keptAt.empty()) << "the damaged file was not kept";
        EXPECT_EQ(readFile(keptAt), kept) << "the user's file was changed";
    }
}

constexpr const char* kHeldSettingsCase = "settings file held by another program at start";
constexpr const char* kGarbageCacheCase = "result cache is garbage at start";

// A settings or cache file held or damaged when the client starts: the window comes at once, the
// banner says why, and nothing is lost (StorageChild does the client's side).
TEST(StorageFaults, HeldOrDamagedStoresAtStartNeverDelayTheWindow)
{
    for (const char* name : {kHeldSettingsCase, kGarbageCacheCase}) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string dataDir = dir.path().toStdString() + "/";
        std::string garbage;
        if (name == kGarbageCacheCase) {
            ASSERT_TRUE(std::filesystem::create_directory(dataDir + "components"));
            for (int i = 0; i < 8192; ++i)
                garbage += static_cast<char>((i * 131 + 17) & 0xff);
            std::ofstream(dataDir + "components/EventDashboardCache", std::ios::binary) << garbage;
        }
        std::string output;
        EXPECT_EQ(runChild(name, dataDir, output), 0) << output;
        // The figure of the window's start, for the record.
        const size_t at = output.find("dashboard shown after");
        if (at != std::string::npos)
            std::cout << output.substr(at, output.find('\n', at) - at) << std::endl;
        if (name == kGarbageCacheCase) {
            const std::string kept = movedAsideFile(dataDir + "components/EventDashboardCache");
            ASSERT_FALSE(kept.empty()) << "the damaged cache was not kept";
            EXPECT_EQ(readFile(kept), garbage);
        }
    }
}

namespace {

// The banner about the settings and cache files, "" while hidden.
QString storeBanner()
{
    const auto* banner = window()->findChild<QWidget*>(QStringLiteral("m_pWidSettingsBanner"));
    const auto* text =
        banner ? banner->findChild<QLabel*>(QStringLiteral("m_pLabelBannerText")) : nullptr;
    return banner && text && banner->isVisible() ? text->text() : QString();
}

void heldSettingsChild()
{
    // The settings an earlier run saved, then another program takes the file's lock.
    std::filesystem::create_directories(dataRoot() + "components");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(settingsDbPath().c_str(), &db), SQLITE_OK);
    const std::string sql =
        "CREATE TABLE EventDashboardCfg (ID TEXT PRIMARY KEY NOT NULL, EventType INTEGER,"
        " Is7days INTEGER, IsHalfHour INTEGER, EventTypes TEXT);"
        "INSERT INTO EventDashboardCfg VALUES ('" + deviceGuid() + "', 32767, 1, 1, '" +
        kEventTypes + ",');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    LockHolder lock(settingsDbPath(), -1);
    ASSERT_TRUE(lock.locked());

    QElapsedTimer clock;
    clock.start();
    std::string problem;
    ASSERT_TRUE(openDashboard(&problem)) << problem;
    const qint64 shownAfter = clock.elapsed();
    std::cout << "dashboard shown after " << shownAfter << " ms with the settings file held"
              << std::endl;
    // It waited 6.4 s before; the lock is never waited for now (loading the module is most of it).
    EXPECT_LT(shownAfter, 2000);
    EXPECT_TRUE(storeBanner().contains(QStringLiteral("in use by another program")))
        << storeBanner().toStdString();
    EXPECT_TRUE(view()->setupParameters().EventTypes.empty());
    EXPECT_FALSE(view()->isSearching());
    // Nothing was counted: no 0 stands for it.
    const auto* total = view()->findChild<QLabel*>(QStringLiteral("m_pLabelCountNum"));
    ASSERT_NE(total, nullptr);
    EXPECT_FALSE(total->text().contains(QLatin1Char('0'))) << total->text().toStdString();

    // Once the other program lets go, the stored settings are read and searched by themselves.
    lock.release();
    ASSERT_TRUE(lock.wait());
    ASSERT_TRUE(waitUntil([] {
        return view()->figuresState() == CEventDashboardDlg::FiguresState::Current &&
               !view()->isSearching();
    }));
    EXPECT_EQ(view()->setupParameters().ID, deviceGuid());
    EXPECT_EQ(shownTotal(*view()), storedCount(sevenDays()));
    EXPECT_TRUE(storeBanner().isEmpty()) << storeBanner().toStdString();
}

void garbageCacheChild()
{
    std::string problem;
    ASSERT_TRUE(openDashboard(&problem)) << problem;
    // Moved aside at the first look, with words: the last figures are lost, the copy is kept.
    const QString banner = storeBanner();
    EXPECT_TRUE(banner.contains(QStringLiteral("result cache"))) << banner.toStdString();
    EXPECT_TRUE(banner.contains(QStringLiteral(".unreadable-"))) << banner.toStdString();
    expectCorrectSearch("a search after the cache was moved aside");
    // The fresh cache keeps the search's figures (written on the cache's own thread).
    const auto cachedRows = [] {
        sqlite3* db = nullptr;
        int rows = -1;
        if (sqlite3_open((dataRoot() + "components/EventDashboardCache").c_str(), &db) ==
            SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM ResultCache", -1, &st, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                rows = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return rows;
    };
    EXPECT_TRUE(waitUntil([&] { return cachedRows() == 1; }, 10000)) << cachedRows();
}

} // namespace

// The child's side of StorageFaults: the module loads, searches right, and saving says it failed.
TEST(DISABLED_StorageChild, Runs)
{
    if (childCase() == kHeldSettingsCase)
        return heldSettingsChild();
    if (childCase() == kGarbageCacheCase)
        return garbageCacheChild();
    std::string problem;
    ASSERT_TRUE(openDashboard(&problem)) << problem;
    // The file that cannot be used is named in a banner that stays, with its path.
    const auto settingsBanner = [] { return storeBanner(); };
    EXPECT_TRUE(settingsBanner().contains(QStringLiteral("components")))
        << settingsBanner().toStdString();
    expectCorrectSearch("a search with an unusable settings store");
    clearNotices();
    clickSave();
    // A damaged file is moved aside and the settings saved afresh; any other fault refuses.
    const bool saves = childCase() == kGarbageCase;
    EXPECT_EQ(notices().contains(setupText("SaveFailed")), !saves) << joined(notices());
    EXPECT_EQ(notices().contains(setupText("SaveSuccessful")), saves) << joined(notices());
    // Where the damaged file went.
    EXPECT_EQ(settingsBanner().contains(QStringLiteral(".unreadable-")), saves)
        << settingsBanner().toStdString();
    expectCorrectSearch("the search after the failed save");
}
