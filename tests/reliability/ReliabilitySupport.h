// The reliability tests' world: the real plug-in loaded by the client's loader, the real simulator,
// a temporary data folder.
#pragma once

#include "EventDashboard/ui/EventDashboardDlg.h"

#include "SimulatorProcess.h"

#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Olvaria {
class IAIWidget;
}

namespace rel {

using EventDashboard::CEventDashboardDlg;

// The simulator's event types; the searches select all of them, so every stored event counts.
inline const char* const kEventTypes = "linedetection,fielddetection,loitering,parking";
inline const std::vector<std::string> kSelected = {"linedetection", "fielddetection", "loitering",
                                                   "parking"};
// Environment variable through which the registry entry names the simulator's password.
inline const char* const kPasswordEnv = "EVENTDASH_REL_DEVICE_PASSWORD";

// Where the device is and how to reach it (a child process gets it from its parent).
struct Device
{
    std::string baseUrl;
    std::string user;
    std::string password;
    std::string dbPath;
};

// The process's data folder (EVENTDASH_DATA_DIR), with a trailing '/'.
std::string dataRoot();
std::string settingsDbPath(); // <data>/components/EventDashboard
std::string logFilePath();    // <data>/logs/client.log
std::string registryPath();   // <data>/devices.json

// The simulator this process started; null in a child process, which uses its parent's.
SimulatorProcess* simulator();
const Device& device();
std::string deviceGuid();     // the simulator in the registry
std::string closedPortGuid(); // a device whose port nobody listens on

// The client's side: a top-level window holding the module's widget. open() loads the module on
// first use (PluginLoader::loadAll), later asks its interface for a new widget.
QWidget* window();
Olvaria::IAIWidget* widget();
CEventDashboardDlg* view(); // found by class name inside the widget
QDialog* setupDlg();        // found by object name "SetupDlg"
// The setup dialog's Save button once the dialog has checked its devices, chosen one and heard
// its event types (it asks on workers, and refuses Save until a device can be chosen); null when
// that does not happen within the wait.
QPushButton* readySaveButton();
bool openDashboard(std::string* problem = nullptr);
void closeDashboard(); // deletes the top window and everything in it

// One search period: local midnight six days ago to now, the one the view's refresh uses.
struct Period
{
    int64_t start = 0;
    int64_t end = 0;
};
Period sevenDays();
SetupParameters searchRecord(const std::string& guid, const Period& period, bool isHalfHour = true);
// Runs the view's search slot as the setup dialog's signal does.
bool searchWith(CEventDashboardDlg& view, const SetupParameters& param);
// Delivers the refresh timer's timeout as the event loop would.
bool fireRefresh(CEventDashboardDlg& view);

// What the view shows.
int64_t shownTotal(const QWidget& view); // the number after ':' of the total label
int tableRowCount(const QWidget& view);
int64_t tableSum(const QWidget& view); // column 1 added up
// Independent counts from the simulator's SQLite store.
int64_t storedCount(const Period& period, const std::string& dbPath = std::string());
int storedTaskCount(const Period& period);

// Notices on screen and the error text of a pair, as the user reads them.
QStringList notices();
void clearNotices();
QString errorText(int first, int second);
// The dashboard's notice for a failed search with that pair.
QString failureNotice(int first, int second);

// The settings row of a device, read with a connection of our own; "" when there is none.
std::string storedSettingsRow(const std::string& dbPath, const std::string& guid);

// Runs the given case of the child test (DISABLED_StorageChild.Runs) of this binary in a new
// process with the data folder `dataDir`; returns its exit code and collects its output.
int runChild(const std::string& caseName, const std::string& dataDir, std::string& output);
// In the child: the case it was started for ("" in the parent).
std::string childCase();

// Spins the event loop until `done` or the time-out.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30000);

// Every file under a folder, recursively.
std::vector<std::string> filesUnder(const std::string& folder);
std::string readFile(const std::string& path);

// Each case starts from a simulator without faults, the dashboard open and no notice on screen.
class DashboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(simulator(), nullptr);
        ASSERT_TRUE(simulator()->reset());
        std::string problem;
        ASSERT_TRUE(openDashboard(&problem)) << problem;
        clearNotices();
    }
};

} // namespace rel
