// The device shown by the dashboard: which one a start picks, the header's name and switcher, the
// first steps of an empty dashboard, the device named in exports, and the demo device.
#include "ViewTestSupport.h"

#include "SimulatorProcess.h"

#include "Drumvel/DemoDevice.h"
#include "Drumvel/DeviceRegistry.h"
#include "EventDashboard/logical/EventDashboardCfgDB.h"
#include "EventDashboard/logical/ResultCache.h"
#include "EventDashboard/logical/ShownDevice.h"
#include "EventDashboard/ui/DeviceHeader.h"
#include "EventDashboard/ui/FirstStartPanel.h"
#include "EventDashboard/ui/setup/SetupDlg.h"
#include "EventDashboardWid.h"
#include "Pelgast/DeviceManagerModel.h"
#include "Pelgast/DeviceStatus.h"
#include "TarnelGUIToolkit/LocationComboBox.h"

#include <QAction>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <memory>

namespace {

using EventDashboard::CDeviceHeader;
using EventDashboard::CEventDashboardCfgDB;
using EventDashboard::CFirstStartPanel;
using EventDashboard::CShownDeviceStore;
using viewtest::CEventDashboardDlg;

// The registry is one object shared by the whole test program, so devices added by one test are
// still there for the next unless they are removed.
Drumvel::CDeviceRegistry& registry()
{
    return Drumvel::CDeviceRegistry::Instance();
}

// Tests that count devices, or expect a certain one to be picked, call this first, since the
// registry may still hold entries from an earlier test.
void removeAllDevices()
{
    for (const Drumvel::DeviceEntry& device : registry().list())
        registry().remove(device.guid);
}

// The default address points at port 1 of this machine, for tests that need a registered device
// but no answer from it. Returns the GUID the registry gave the new entry. The check is an EXPECT
// because gtest's ASSERT macros work only in functions returning void; after a failure the caller
// goes on with an empty GUID.
std::string addDevice(const std::string& name, const std::string& url = "http://127.0.0.1:1")
{
    Drumvel::DeviceEntry entry;
    entry.name = name;
    entry.baseUrl = url;
    entry.user = "admin";
    std::string error;
    const std::string guid = registry().add(entry, &error);
    EXPECT_FALSE(guid.empty()) << error;
    return guid;
}

// Gives a device its settings row, whether or not one exists already. Pass false for is7Days to
// get the 31-day period. An ASSERT failing in here leaves only this helper, and the calling test
// runs on.
void storeSettings(const std::string& guid, const std::vector<std::string>& keys,
                   bool is7Days = true)
{
    SetupParameters row = viewtest::record(keys, is7Days);
    // The row is tied to its device by this ID alone, which must be set before either store call.
    row.ID = guid;
    CEventDashboardCfgDB& store = CEventDashboardCfgDB::Instance();
    // Saving is tried first; only when it reports failure does the second call run and change the
    // row already stored for this GUID. The helper fails only if both refuse.
    ASSERT_TRUE(store.SaveConfigToDB(row) || store.ModifyByDeviceGUID(row));
}

// ---- Which device a start shows ------------------------------------------------------------------

struct StartCase
{
    // Becomes the last part of the test's name, so gtest allows only letters, digits and
    // underscores here, and each name must be used once.
    const char* name;
    std::string remembered;
    std::vector<std::string> registered;
    // GUID of the settings row stored last; empty stands for no settings at all.
    std::string lastRow;
    std::string expected;
};

class StartDevice : public ::testing::TestWithParam<StartCase>
{
};

// Fixes the order of preference: the remembered device if it is still registered, then the device
// of the last settings row, then the first registered one, and an empty GUID when there is none.
TEST_P(StartDevice, IsTheRememberedOneWhileRegistered)
{
    const StartCase& c = GetParam();
    EXPECT_EQ(EventDashboard::chooseStartDevice(c.remembered, c.registered, c.lastRow), c.expected);
}

// In RememberedButRemoved, "C" is not among "A" and "B", so the last row's "B" wins. NoSettingsYet
// has neither a remembered device nor a row and falls to "A", the first registered.
// RememberedWithoutSettings keeps "B" although only "A" has a row. NoDevice gives nothing even
// though "A" is remembered.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartDevice,
    ::testing::Values(StartCase{"Remembered", "A", {"A", "B"}, "B", "A"},
                      StartCase{"RememberedButRemoved", "C", {"A", "B"}, "B", "B"},
                      StartCase{"NothingRemembered", "", {"A", "B"}, "B", "B"},
                      StartCase{"NoSettingsYet", "", {"A", "B"}, "", "A"},
                      StartCase{"RememberedWithoutSettings", "B", {"A", "B"}, "A", "B"},
                      StartCase{"NoDevice", "A", {}, "", ""}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return info.param.name; });

// Every step builds a new store on the same path, so a loaded value must have come from the file
// and not from an object's memory. A file that does not exist yet loads as an empty GUID, and a
// second save replaces the first.
TEST(ShownDeviceStore, KeepsTheDeviceForTheNextStart)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("view.ini")).toStdString();
    EXPECT_EQ(CShownDeviceStore(path).load(), "");
    EXPECT_TRUE(CShownDeviceStore(path).save("guid-1"));
    EXPECT_EQ(CShownDeviceStore(path).load(), "guid-1");
    EXPECT_TRUE(CShownDeviceStore(path).save("guid-2"));
    EXPECT_EQ(CShownDeviceStore(path).load(), "guid-2");
}

TEST(ShownDeviceStore, AFileThatCannotBeWrittenIsRefused)
{
    QTemporaryDir dir;
    // A file stands where the store's folder would have to be.
    QFile blocker(dir.filePath(QStringLiteral("folder")));
    // Opening for writing creates the file, which then takes the name the folder would need.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CShownDeviceStore store(dir.filePath(QStringLiteral("folder/view.ini")).toStdString());
    EXPECT_FALSE(store.save("guid-1"));
    // After the refused save the store must not answer with the GUID it failed to write.
    EXPECT_EQ(store.load(), "");
}

struct FileNameCase
{
    const char* name;
    QString deviceName;
    QString expected;
};

class FileNamePart : public ::testing::TestWithParam<FileNameCase>
{
};

// Each run of other characters becomes one dash, and none is left at either end. In a:b*c?"d" the
// neighbouring ? and " give a single dash and the closing quote gives none, so the result is
// a-b-c-d. Letters outside ASCII, such as ü, are kept. A name without any usable character comes
// out empty.
TEST_P(FileNamePart, KeepsOnlyLettersDigitsAndDashes)
{
    EXPECT_EQ(EventDashboard::fileNamePart(GetParam().deviceName), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileNamePart,
    ::testing::Values(
        FileNameCase{"Spaces", QStringLiteral("Lobby analyser"), QStringLiteral("Lobby-analyser")},
        FileNameCase{"PathParts", QStringLiteral("../../etc/passwd"), QStringLiteral("etc-passwd")},
        FileNameCase{"Umlauts", QStringLiteral("Kamera Süd / Tor 2"),
                     QStringLiteral("Kamera-Süd-Tor-2")},
        FileNameCase{"Reserved", QStringLiteral("a:b*c?\"d\""), QStringLiteral("a-b-c-d")},
        FileNameCase{"NothingLeft", QStringLiteral(" /// "), QString()}),
    [](const ::testing::TestParamInfo<FileNameCase>& info) { return info.param.name; });

// ---- The view without a device answering -----------------------------------------------------

class ShownDeviceView : public ::testing::Test
{
protected:
    // Both singletons outlive a test, so each test here starts with no registered device and
    // nothing remembered. An empty GUID counts as nothing remembered.
    void SetUp() override
    {
        removeAllDevices();
        CShownDeviceStore::Instance().save("");
    }
    // Call this only after the devices, their settings and the remembered GUID are in place,
    // because the view picks its device when it is built. The view is not shown here, which is why
    // the tests ask its child widgets for isHidden(): that reports a widget's own state, while
    // isVisible() would also need a visible parent.
    std::unique_ptr<CEventDashboardDlg> makeView()
    {
        auto view = std::make_unique<CEventDashboardDlg>();
        view->resize(1366, 700);
        return view;
    }
};

TEST_F(ShownDeviceView, NoDeviceOffersToAddOneOrTryTheDemo)
{
    auto view = makeView();
    CFirstStartPanel* panel = view->firstStartPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isHidden());
    // The mode decides which of the panel's buttons are offered: adding a device here, choosing
    // settings when a device exists but has none.
    EXPECT_EQ(panel->mode(), CFirstStartPanel::Mode::NoDevice);
    EXPECT_FALSE(panel->addDeviceButton()->isHidden());
    EXPECT_TRUE(panel->chooseSettingsButton()->isHidden());
    // The demo is offered only where the simulator is installed beside the program.
    EXPECT_EQ(panel->demoButton()->isHidden(), !Drumvel::CDemoDevice::isAvailable());
    EXPECT_TRUE(view->shownDeviceName().isEmpty());

    // "Add a device" opens the devices dialog, and with no device its Add form at once.
    QStringList opened;
    // The click below returns only after the dialogs it opens are closed, so they have to be
    // closed from inside their own event loops. A timer still fires there; the test's own next
    // line would not be reached.
    auto* closer = new QTimer(view.get());
    QObject::connect(closer, &QTimer::timeout, [&opened] {
        // Each tick notes and rejects the modal widget on top. The Add form lies over the devices
        // dialog, so it is closed first and the devices dialog on a later tick, which gives the
        // order expected below.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened << modal->objectName();
            static_cast<QDialog*>(modal)->reject();
        }
    });
    closer->start(20);
    panel->addDeviceButton()->click();
    // The timer writes to a local list and would reject whatever modal dialog came next, so it
    // ends as soon as the click has returned.
    closer->stop();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("m_pDlgDeviceFields"),
                                   QStringLiteral("m_pDlgDevices")}));
}

// One registered device with neither a settings row nor a remembered GUID is still the device
// shown; only its figures are missing, so the panel asks for settings instead of a device.
TEST_F(ShownDeviceView, ADeviceWithoutSettingsAsksWhatToShowOnThatDevice)
{
    const std::string guid = addDevice("Lobby analyser");
    auto view = makeView();
    CFirstStartPanel* panel = view->firstStartPanel();
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->mode(), CFirstStartPanel::Mode::NoSettings);
    EXPECT_FALSE(panel->chooseSettingsButton()->isHidden());
    EXPECT_TRUE(panel->addDeviceButton()->isHidden());
    EXPECT_EQ(view->shownDevice(), guid);
    EXPECT_EQ(view->shownDeviceName(), QStringLiteral("Lobby analyser"));

    // Unlike the devices dialog, the settings dialog does not hold up the click, so it can be
    // checked and hidden from here without a timer.
    panel->chooseSettingsButton()->click();
    EXPECT_TRUE(view->setupDlg()->isVisible());
    view->setupDlg()->hide();
}

TEST_F(ShownDeviceView, AfterARestartTheDeviceShownLastComesBackNotTheLastRow)
{
    const std::string first = addDevice("Entrance");
    const std::string second = addDevice("Car park");
    storeSettings(first, {"linedetection"});
    storeSettings(second, {"loitering"}); // the last row
    {
        // This view lives in its own block, so it is gone before the remembered GUID changes. The
        // next view then stands for a new start of the program.
        auto view = makeView();
        EXPECT_EQ(view->shownDevice(), second) << "without a remembered device the last row";
    }
    // Remembers the device that does not own the last row. If the start went by the last row
    // alone, the second view would show "Car park" again.
    CShownDeviceStore::Instance().save(first);
    auto view = makeView();
    EXPECT_EQ(view->shownDevice(), first);
    // Event types are stored as one text with a comma after every key, the last one included.
    EXPECT_EQ(view->setupParameters().EventTypes, "linedetection,");
    EXPECT_EQ(view->deviceHeader()->nameLabel()->text(), QStringLiteral("Entrance"));
    EXPECT_TRUE(view->firstStartPanel()->isHidden());
    // The switcher offers the other device.
    EXPECT_FALSE(view->deviceHeader()->switcher()->isHidden());
}

TEST_F(ShownDeviceView, EntryWidgetCarriesTheDeviceNameAsItsTitle)
{
    const std::string guid = addDevice("Lobby analyser");
    storeSettings(guid, {"linedetection"});
    CShownDeviceStore::Instance().save(guid);
    // Building the entry widget is enough: the dashboard inside it picks the remembered device and
    // its name becomes the window title.
    EventDashboard::CEventDashboardWid widget;
    EXPECT_EQ(widget.windowTitle(), QStringLiteral("Lobby analyser"));
    // The device's name passes through the same clean-up as fileNamePart, so "Lobby analyser"
    // loses its space. On 5 March 2024 the whole name would be
    // event-dashboard-Lobby-analyser-2024-03-05.
    EXPECT_EQ(widget.dashboard()->defaultExportBaseName(),
              QStringLiteral("event-dashboard-Lobby-analyser-") +
                  QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

TEST_F(ShownDeviceView, SwitchingToADeviceWithoutSettingsAsksForThem)
{
    const std::string shown = addDevice("Entrance");
    const std::string other = addDevice("Car park");
    storeSettings(shown, {"linedetection"});
    CShownDeviceStore::Instance().save(shown);
    auto view = makeView();
    QMenu* menu = view->deviceHeader()->switcher()->menu();
    ASSERT_NE(menu, nullptr);
    // Raises the signal a menu sends just before it opens, so that entries built at that moment
    // exist, without putting a popup on the screen that would wait for input.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    QAction* carPark = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QLatin1String("Car park"))
            carPark = action;
    // An ASSERT, since triggering a null action would crash the test program.
    ASSERT_NE(carPark, nullptr);
    carPark->trigger();
    // Nothing was searched: the settings dialog asks for that device's settings.
    EXPECT_TRUE(view->setupDlg()->isVisible());
    // Choosing a device without settings does not change what is shown. The former device stays
    // while the dialog is open, so cancelling leaves the dashboard as it was.
    EXPECT_EQ(view->shownDevice(), shown);
    view->setupDlg()->hide();
    (void)other;
}

TEST_F(ShownDeviceView, RemovedDeviceIsNoLongerShown)
{
    const std::string gone = addDevice("Entrance");
    const std::string stays = addDevice("Car park");
    storeSettings(gone, {"linedetection"});
    CShownDeviceStore::Instance().save(gone);
    auto view = makeView();
    // If the view did not start on this device, its removal would prove nothing, so the test stops
    // here.
    ASSERT_EQ(view->shownDevice(), gone);
    registry().remove(gone);
    // The view is told of the change by this call, after the registry has dropped the entry. It
    // then has to choose anew among the devices left.
    view->onDevicesChanged();
    EXPECT_EQ(view->shownDevice(), stays);
    EXPECT_EQ(view->shownDeviceName(), QStringLiteral("Car park"));
    // The remaining device never got settings in this test, so the view shows its name together
    // with the request to choose some.
    EXPECT_EQ(view->firstStartPanel()->mode(), CFirstStartPanel::Mode::NoSettings);
    EXPECT_FALSE(view->firstStartPanel()->isHidden());
}

TEST(SettingsRows, RemovingADeviceDropsItsRowAndItsCachedResult)
{
    CEventDashboardCfgDB& store = CEventDashboardCfgDB::Instance();
    storeSettings("dev-keep", {"linedetection"});
    storeSettings("dev-drop", {"loitering"});
    // The cache is asked by GUID, so this row carries the same ID as the stored settings it
    // belongs to.
    SetupParameters row = viewtest::record({"loitering"});
    row.ID = "dev-drop";
    EventDashboard::CResultCache& cache = EventDashboard::CResultCache::Instance();
    ASSERT_TRUE(cache.store(row, QDateTime::currentDateTime(), {}, {}, {}));
    ASSERT_TRUE(cache.load("dev-drop").has_value());

    // Settings row and cached result are dropped by two separate calls, and each is checked on its
    // own below.
    EXPECT_TRUE(store.DeleteByDeviceGUID("dev-drop"));
    EXPECT_TRUE(cache.remove("dev-drop"));
    SetupParameters read;
    read.ID = "dev-drop";
    // The lookup succeeds even when the device has no row and then leaves the settings empty. Its
    // return value therefore does not tell whether a row exists; the event types do. The object is
    // new, so their being empty is no leftover of an earlier read.
    ASSERT_TRUE(store.GetConfigByDeviceGUID(read));
    EXPECT_TRUE(read.EventTypes.empty());
    EXPECT_FALSE(cache.load("dev-drop").has_value());
    // The other device's row must survive, which shows that the deletion went by GUID.
    read.ID = "dev-keep";
    ASSERT_TRUE(store.GetConfigByDeviceGUID(read));
    EXPECT_EQ(read.EventTypes, "linedetection,");
    // A device without a row is no failure.
    EXPECT_TRUE(store.DeleteByDeviceGUID("dev-never"));
}

// ---- With a real device --------------------------------------------------------------------------

class ShownDeviceEndToEnd : public ::testing::Test
{
protected:
    // One simulator answers for both devices: the two entries differ in name and GUID but share
    // address and login. The process is a member so that it runs for the whole test.
    void SetUp() override
    {
        removeAllDevices();
        CShownDeviceStore::Instance().save("");
        sim = std::make_unique<SimulatorProcess>();
        ASSERT_TRUE(sim->isRunning()) << sim->startError();
        // The registry entries name this environment variable instead of holding a password, so it
        // must be set before a device is contacted. The last argument makes it replace the value
        // left by an earlier test's simulator.
        setenv("SHOWN_DEVICE_TEST_PASSWORD", sim->password().c_str(), 1);
        for (const char* name : {"Entrance", "Car park"}) {
            Drumvel::DeviceEntry entry;
            entry.name = name;
            entry.baseUrl = sim->baseUrl();
            entry.user = sim->user();
            entry.passwordEnv = "SHOWN_DEVICE_TEST_PASSWORD";
            std::string error;
            guids.push_back(registry().add(entry, &error));
            ASSERT_FALSE(guids.back().empty()) << error;
        }
    }
    std::unique_ptr<SimulatorProcess> sim;
    std::vector<std::string> guids;
};

TEST_F(ShownDeviceEndToEnd, SwitcherShowsTheOtherDevicesFiguresAndRemembersIt)
{
    storeSettings(guids[0], {"linedetection"});
    // Differs from the first device in both event types and period, so every check below can tell
    // whose settings were loaded.
    storeSettings(guids[1], {"linedetection", "loitering"}, false);
    CShownDeviceStore::Instance().save(guids[0]);
    auto view = std::make_unique<CEventDashboardDlg>();
    view->resize(1366, 700);
    // The spy must be in place before the switch, or the name change would go unseen.
    QSignalSpy named(view.get(), &CEventDashboardDlg::shownDeviceNameChanged);
    // Raises the signal the header sends for a chosen device, passing its GUID, so the test does
    // not go through the menu. The call returns when the view's handling of it has ended, so no
    // wait follows.
    QMetaObject::invokeMethod(view->deviceHeader(), "deviceChosen",
                              Q_ARG(QString, QString::fromStdString(guids[1])));
    // The search ran behind its waiting dialog and has ended.
    EXPECT_FALSE(view->isSearching());
    EXPECT_EQ(view->figuresState(), CEventDashboardDlg::FiguresState::Current);
    EXPECT_EQ(view->shownDevice(), guids[1]);
    EXPECT_EQ(view->setupParameters().EventTypes, "linedetection,loitering,");
    EXPECT_FALSE(view->setupParameters().Is7days);
    // The second device was stored with is7Days false, which makes 31 days in the model. Had the
    // first device's settings stayed in use, there would be 7.
    EXPECT_EQ(view->dashboardModel().dayCount(), 31);
    // Only the last announced name counts; the view may announce more than one on the way.
    ASSERT_GE(named.count(), 1);
    EXPECT_EQ(named.last().at(0).toString(), QStringLiteral("Car park"));
    // The choice is written as part of the switch itself, so the next start shows this device.
    EXPECT_EQ(CShownDeviceStore::Instance().load(), guids[1]);
}

TEST_F(ShownDeviceEndToEnd, SettingsDialogOpensOnTheDeviceShown)
{
    storeSettings(guids[0], {"linedetection"});
    // The remembered device is the second one added and has the 31-day period, while the first has
    // 7 days. A dialog that simply opened on the first device would fail both checks below.
    storeSettings(guids[1], {"loitering"}, false);
    CShownDeviceStore::Instance().save(guids[1]);
    auto view = std::make_unique<CEventDashboardDlg>();
    ASSERT_EQ(view->shownDevice(), guids[1]);
    view->showSetupDlg();
    EventDashboard::CSetupDlg* dialog = view->setupDlg();
    auto* devices = dialog->findChild<TarnelGUIToolkit::CMultilevelComboBox*>(
        QStringLiteral("m_pDeviceComboBox"));
    ASSERT_NE(devices, nullptr);
    // The dialog checks its devices in the background. Not being busy is not enough, as the combo
    // box must also have a chosen entry before its GUID can be read. The wait keeps events running
    // and gives up after 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isBusy() && devices->GetCurrentIndex().isValid(); }, 30000));
    EXPECT_EQ(devices->GetCurrentIndex().data(Pelgast::kGuidRole).toString().toStdString(),
              guids[1]);
    // That device's settings are loaded, not the first device's.
    auto* days31 = dialog->findChild<QRadioButton*>(QStringLiteral("m_pBtn31day"));
    ASSERT_NE(days31, nullptr);
    // Only the second device was stored with 31 days, so the checked button shows whose row was
    // read.
    EXPECT_TRUE(days31->isChecked());
    dialog->hide();
}

TEST_F(ShownDeviceEndToEnd, ExportsNameTheDevice)
{
    storeSettings(guids[1], {"linedetection", "loitering"});
    CShownDeviceStore::Instance().save(guids[1]);
    auto view = std::make_unique<CEventDashboardDlg>();
    view->resize(1366, 768);
    // Returns when the search has ended, so the state can be checked at once. An export made
    // before that would have no current figures to write.
    view->refreshNow();
    ASSERT_EQ(view->figuresState(), CEventDashboardDlg::FiguresState::Current);
    QTemporaryDir dir;
    QString error;
    const QString csv = dir.filePath(QStringLiteral("d.csv"));
    // The file name's ending selects the format: the same call writes a CSV here and a PDF further
    // down.
    ASSERT_TRUE(view->exportTo(csv, view->shownDeviceName(), error)) << error.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readLine().startsWith("Device,Car park")) << "the CSV head names it";

    // The tool's path is set when the tests are built and is empty where it was not found. The CSV
    // half has already been checked by then, but gtest reports the whole test as skipped.
    if (QString::fromLatin1(EVENTDASH_PDFTOTEXT).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString pdf = dir.filePath(QStringLiteral("d.pdf"));
    ASSERT_TRUE(view->exportTo(pdf, view->shownDeviceName(), error)) << error.toStdString();
    QProcess pdftotext;
    // The dash as output name makes pdftotext write the text to standard output, where it is read
    // below.
    pdftotext.start(QStringLiteral(EVENTDASH_PDFTOTEXT), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Event Dashboard report — Car park")))
        << text.toStdString();
}

// A device whose password was refused: the settings dialog, opened again and again, lists it with
// its reason and fix and never sends the refused password again; its "Enter password…" asks, and
// the device is then chosen with its settings.
TEST(SettingsWithAFailingDevice, ShowsTheReasonAndTheFixAndSendsTheRefusedPasswordOnce)
{
    removeAllDevices();
    SimulatorProcess sim;
    ASSERT_TRUE(sim.isRunning()) << sim.startError();
    Drumvel::DeviceEntry entry;
    entry.name = "Gate";
    entry.baseUrl = sim.baseUrl();
    entry.user = sim.user();
    std::string error;
    const std::string guid = registry().add(entry, &error);
    ASSERT_FALSE(guid.empty()) << error;
    // Stores a password the simulator will refuse, so that the first check of the device fails at
    // login.
    ASSERT_TRUE(registry().setPassword(guid, "not-the-password"));
    // The 31-day period serves as the mark by which the end of the test recognises this device's
    // own settings.
    storeSettings(guid, {"linedetection"}, false);
    int asked = 0;
    // Stands in for the password prompt: it counts the questions and answers with the right
    // password. It refers to locals of this test, so it must be taken out of the shared registry
    // before they go.
    registry().setPasswordQuestion([&](const Drumvel::PasswordQuestion& question) {
        ++asked;
        EXPECT_EQ(question.device.guid, guid);
        return std::optional<Drumvel::PasswordAnswer>(Drumvel::PasswordAnswer{sim.password(), false});
    });
    // The simulator's own count of failed logins is the evidence here. Later checks use the
    // difference from this value.
    const long long failedBefore = sim.requestCount("failedLogins");
    ASSERT_GE(failedBefore, 0);

    CShownDeviceStore::Instance().save(guid);
    auto view = std::make_unique<CEventDashboardDlg>();
    EventDashboard::CSetupDlg* dialog = view->setupDlg();
    // Each opening checks the devices again.
    for (int opening = 0; opening < 6; ++opening) {
        view->showSetupDlg();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isBusy(); }, 30000));
        // Waits for the problem list as well, since it must appear at every opening, including
        // those where no login is attempted any more.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !dialog->deviceProblems()->isHidden(); }, 30000));
        dialog->hide();
    }
    // Six openings may cost one failed login in total. Sending the refused password each time
    // would make the difference 6.
    EXPECT_EQ(sim.requestCount("failedLogins") - failedBefore, 1)
        << "the refused password was sent again";
    EXPECT_EQ(asked, 0) << "asked without the user asking for it";

    view->showSetupDlg();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isBusy(); }, 30000));
    // The label and button are looked up only now, after the last opening's check has ended, since
    // the list may be rebuilt by each check.
    QLabel* reason = dialog->deviceProblems()->findChild<QLabel*>(
        QStringLiteral("m_pLabelDeviceProblem"));
    ASSERT_NE(reason, nullptr);
    EXPECT_TRUE(reason->text().startsWith(QStringLiteral("Gate"))) << reason->text().toStdString();
    // The button's object name ends in the number of the fix it offers, so the name is built from
    // the enum value instead of a fixed number.
    QPushButton* enter = dialog->deviceProblems()->findChild<QPushButton*>(
        QStringLiteral("m_pBtnDeviceFix%1").arg(static_cast<int>(Pelgast::kFixEnterPassword)));
    ASSERT_NE(enter, nullptr);
    auto* devices = dialog->findChild<TarnelGUIToolkit::CMultilevelComboBox*>(
        QStringLiteral("m_pDeviceComboBox"));
    ASSERT_NE(devices, nullptr);
    // A failing device leaves the combo box without a choice; no other entry may be selected
    // silently in its place.
    EXPECT_FALSE(devices->GetCurrentIndex().isValid()) << "another device took its place";
    enter->click();
    // The question is asked during the click, so the count is right as soon as it returns. The new
    // check of the device runs on afterwards and has to be waited for.
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !dialog->isBusy() && devices->GetCurrentIndex().isValid(); }, 30000));
    EXPECT_EQ(devices->GetCurrentIndex().data(Pelgast::kGuidRole).toString().toStdString(), guid);
    auto* days31 = dialog->findChild<QRadioButton*>(QStringLiteral("m_pBtn31day"));
    ASSERT_NE(days31, nullptr);
    EXPECT_TRUE(days31->isChecked()) << "the device's own settings are loaded";
    EXPECT_TRUE(dialog->deviceProblems()->isHidden());
    // The right password went through at the first try, so the refused one from the start is still
    // the only failure.
    EXPECT_EQ(sim.requestCount("failedLogins") - failedBefore, 1);
    dialog->hide();
    registry().setPasswordQuestion(nullptr);
}

// ---- The demo device -----------------------------------------------------------------------------

TEST(DemoDevice, StartsOnLoopbackRegistersItselfAndStops)
{
    removeAllDevices();
    QTemporaryDir dir;
    // The database path matters beyond this object: the later demo objects get the same path and
    // are expected to find the history already made.
    Drumvel::CDemoDevice demo(registry(), QString::fromStdString(SimulatorProcess::executable()),
                              dir.filePath(QStringLiteral("demo.db")));
    bool answered = false;
    bool ok = false;
    std::string guid;
    QString error;
    // The answer comes through the callback, possibly much later from the event loop, so the
    // results are kept in locals and the test waits for the flag. The locals must outlive that
    // wait.
    demo.start([&](bool started, const std::string& id, const QString& why) {
        answered = true;
        ok = started;
        guid = id;
        error = why;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 120000));
    ASSERT_TRUE(ok) << error.toStdString();
    EXPECT_TRUE(demo.url().startsWith(QLatin1String("http://127.0.0.1:")));
    const std::optional<Drumvel::DeviceEntry> entry = registry().find(guid);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->name, Drumvel::CDemoDevice::deviceName().toStdString());
    EXPECT_EQ(entry->baseUrl, demo.url().toStdString());
    // The password is in memory only: never in the registry's file.
    const std::optional<std::string> password = registry().password(guid);
    ASSERT_TRUE(password.has_value());
    EXPECT_GE(password->size(), 20u);
    QFile file(QString::fromStdString(registry().filePath()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Looks for the password's plain text in the whole file, so it would be found under any key.
    EXPECT_FALSE(file.readAll().contains(QByteArray::fromStdString(*password)));

    // A second start answers with the running device.
    std::string again;
    demo.start([&](bool, const std::string& id, const QString&) { again = id; });
    // Checked without a wait: when the device is already running, the callback is called before
    // start() returns.
    EXPECT_EQ(again, guid);

    EXPECT_TRUE(demo.isRunning());
    demo.stop();
    EXPECT_FALSE(demo.isRunning());

    // The next run brings the same device back, with its history and a new password.
    const QDateTime generated =
        QFileInfo(dir.filePath(QStringLiteral("demo.db"))).lastModified();
    Drumvel::CDemoDevice nextRun(registry(),
                                 QString::fromStdString(SimulatorProcess::executable()),
                                 dir.filePath(QStringLiteral("demo.db")));
    // Unlike start(), this waits itself, for up to the given number of milliseconds, and reports
    // success directly.
    ASSERT_TRUE(nextRun.resume(60000));
    EXPECT_EQ(nextRun.guid(), guid);
    EXPECT_EQ(registry().list().size(), 1u) << "brought back, not added again";
    // The address may differ from run to run, so the existing entry must have been brought up to
    // date with the new one while its GUID stayed.
    EXPECT_EQ(registry().find(guid)->baseUrl, nextRun.url().toStdString());
    const std::optional<std::string> newPassword = registry().password(guid);
    ASSERT_TRUE(newPassword.has_value());
    EXPECT_NE(*newPassword, *password);
    // An unchanged modification time shows that the history was used again and not generated anew.
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("demo.db"))).lastModified(), generated);
    nextRun.stop();

    // A removed demo device is not brought back.
    registry().remove(guid);
    Drumvel::CDemoDevice afterRemoval(registry(),
                                      QString::fromStdString(SimulatorProcess::executable()),
                                      dir.filePath(QStringLiteral("demo.db")));
    // The registry entry is the sign that the user still wants the demo. Without it, resume()
    // refuses and starts no process, even though the database is still there.
    EXPECT_FALSE(afterRemoval.resume(60000));
    EXPECT_FALSE(afterRemoval.isRunning());
}

TEST(DemoDevice, ASimulatorThatCannotStartSaysWhy)
{
    QTemporaryDir dir;
    Drumvel::CDemoDevice demo(registry(), dir.filePath(QStringLiteral("no-such-simulator")),
                              dir.filePath(QStringLiteral("demo.db")));
    bool answered = false;
    // Starts as true, so the false expected below can only have come from the callback.
    bool ok = true;
    QString error;
    demo.start([&](bool started, const std::string&, const QString& why) {
        answered = true;
        ok = started;
        error = why;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 30000));
    EXPECT_FALSE(ok);
    // The message has to name the program that could not be started, which is the part a user can
    // act on.
    EXPECT_TRUE(error.contains(QStringLiteral("no-such-simulator"))) << error.toStdString();
    EXPECT_FALSE(demo.isRunning());
}

} // namespace

int main(int argc, char** argv)
{
    return viewtest::runTests(argc, argv);
}
