// The entry widget with several devices: the overview first, a row opens that device's dashboard
// (click, Enter, Return), Back returns (its button, Alt+Left, Backspace) to the overview as it was
// left, and the dashboard behind the overview starts no search.
#include "ViewTestSupport.h"

#include "Drumvel/DeviceRegistry.h"
#include "EventDashboard/logical/EventDashboardCfgDB.h"
#include "EventDashboard/logical/OverviewCollector.h"
#include "EventDashboard/logical/PeriodChoiceStore.h"
#include "EventDashboard/logical/ShownDevice.h"
#include "EventDashboard/ui/PeriodPicker.h"
#include "EventDashboard/ui/FirstStartPanel.h"
#include "EventDashboard/ui/OverviewModel.h"
#include "EventDashboard/ui/setup/SetupDlg.h"
#include "EventDashboard/ui/OverviewPage.h"
#include "EventDashboardWid.h"
#include "SimulatorProcess.h"
#include "TestCertificates.h"
#include "Pelgast/CertificateDialog.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <QVBoxLayout>
#include <memory>

namespace {

using EventDashboard::CEventDashboardWid;
using EventDashboard::COverviewModel;
using EventDashboard::COverviewPage;
using EventDashboard::CShownDeviceStore;

Drumvel::CDeviceRegistry& registry()
{
    return Drumvel::CDeviceRegistry::Instance();
}

std::string addDevice(const std::string& name)
{
    Drumvel::DeviceEntry entry;
    entry.name = name;
    // A closed port: nothing in these tests may reach a device.
    entry.baseUrl = "http://127.0.0.1:1";
    entry.user = "admin";
    std::string error;
    const std::string guid = registry().add(entry, &error);
    EXPECT_FALSE(guid.empty()) << error;
    return guid;
}

class OverviewFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const Drumvel::DeviceEntry& device : registry().list())
            registry().remove(device.guid);
        CShownDeviceStore::Instance().save("");
        EventDashboard::CPeriodChoiceStore::Instance().remove(
            EventDashboard::CPeriodChoiceStore::kOverviewKey);
    }

    std::unique_ptr<CEventDashboardWid> makeFrame()
    {
        auto frame = std::make_unique<CEventDashboardWid>();
        frame->resize(1366, 720);
        frame->show();
        return frame;
    }

    // The view row of a device in the overview's table.
    static int viewRowOf(COverviewPage& page, const std::string& guid)
    {
        QSortFilterProxyModel* sorted = page.sortedModel();
        for (int i = 0; i < sorted->rowCount(); ++i)
            if (sorted->index(i, 0).data(COverviewModel::DeviceIdRole).toString().toStdString() ==
                guid)
                return i;
        return -1;
    }
};

TEST_F(OverviewFrame, OneDeviceShowsItsDashboardAtOnce)
{
    addDevice("Entrance");
    auto frame = makeFrame();
    EXPECT_EQ(frame->overview(), nullptr);
    ASSERT_NE(frame->dashboard(), nullptr);
    EXPECT_FALSE(frame->dashboard()->isBackVisible());
}

TEST_F(OverviewFrame, SeveralDevicesShowTheOverviewFirst)
{
    const std::string entrance = addDevice("Entrance");
    const std::string carPark = addDevice("Car park");
    const std::string dock = addDevice("Dock");
    auto frame = makeFrame();
    ASSERT_NE(frame->overview(), nullptr);
    EXPECT_TRUE(frame->isOverviewShown());
    // The dashboard is made when a device is opened: nothing is searched for one meanwhile.
    EXPECT_EQ(frame->dashboard(), nullptr);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("All devices"));
    // Every registered device has its row before any answer.
    COverviewModel* model = frame->overview()->model();
    ASSERT_EQ(model->rowCount(), 3);
    for (const std::string& guid : {entrance, carPark, dock}) {
        const int r = model->rowOf(guid);
        ASSERT_GE(r, 0);
        EXPECT_EQ(model->index(r, COverviewModel::StateColumn).data().toString(),
                  QStringLiteral("Waiting for the device…"));
    }
}

enum class Open
{
    Click,
    Enter,
    Return
};
enum class Back
{
    Button,
    AltLeft,
    Backspace
};

struct OpenBackCase
{
    const char* name;
    Open open;
    Back back;
};

class OpenAndBack : public OverviewFrame, public ::testing::WithParamInterface<OpenBackCase>
{
};

TEST_P(OpenAndBack, ARowOpensItsDashboardAndBackReturnsToTheOverviewAsItWas)
{
    const OpenBackCase& c = GetParam();
    addDevice("Entrance");
    const std::string carPark = addDevice("Car park");
    addDevice("Dock");
    auto frame = makeFrame();
    COverviewPage* page = frame->overview();
    ASSERT_NE(page, nullptr);
    QTableView* table = page->table();
    table->sortByColumn(COverviewModel::DeviceColumn, Qt::DescendingOrder);
    const int viewRow = viewRowOf(*page, carPark);
    ASSERT_GE(viewRow, 0);

    switch (c.open) {
    case Open::Click: {
        const QRect cell = table->visualRect(table->model()->index(viewRow, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        break;
    }
    case Open::Enter:
    case Open::Return:
        table->setFocus();
        page->selectDevice(carPark);
        QTest::keyClick(table, c.open == Open::Enter ? Qt::Key_Enter : Qt::Key_Return,
                        c.open == Open::Enter ? Qt::KeypadModifier : Qt::NoModifier);
        break;
    }
    ASSERT_NE(frame->dashboard(), nullptr) << "the row did not open";
    EXPECT_FALSE(frame->isOverviewShown());
    EXPECT_EQ(frame->dashboard()->shownDevice(), carPark);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Car park"));
    EXPECT_TRUE(frame->dashboard()->isBackVisible());
    EXPECT_FALSE(frame->dashboard()->isInBackground());

    // The keys go where the user's would: to the widget with the keyboard in the active window.
    QApplication::setActiveWindow(frame.get());
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    ASSERT_TRUE(frame->dashboard()->isAncestorOf(focus) || focus == frame->dashboard());
    switch (c.back) {
    case Back::Button:
        frame->dashboard()->backButton()->click();
        break;
    case Back::AltLeft:
        QTest::keyClick(focus, Qt::Key_Left, Qt::AltModifier);
        break;
    case Back::Backspace:
        QTest::keyClick(focus, Qt::Key_Backspace);
        break;
    }
    EXPECT_TRUE(frame->isOverviewShown());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("All devices"));
    // As it was left: sorted by name, downwards, the opened device selected.
    EXPECT_EQ(table->horizontalHeader()->sortIndicatorSection(), COverviewModel::DeviceColumn);
    EXPECT_EQ(table->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(page->selectedDevice(), carPark);
    // Behind the overview the dashboard asks no device, not even when told to refresh.
    EXPECT_TRUE(frame->dashboard()->isInBackground());
    frame->dashboard()->refreshNow();
    EXPECT_FALSE(frame->dashboard()->controller().isSearching());
}

INSTANTIATE_TEST_SUITE_P(
    Overview, OpenAndBack,
    ::testing::Values(OpenBackCase{"ClickThenBackButton", Open::Click, Back::Button},
                      OpenBackCase{"EnterThenAltLeft", Open::Enter, Back::AltLeft},
                      OpenBackCase{"ReturnThenBackspace", Open::Return, Back::Backspace}),
    [](const ::testing::TestParamInfo<OpenBackCase>& info) { return std::string(info.param.name); });

// Another device opened later, one without settings: its own first steps, never the figures or
// the name of the device shown before.
TEST_F(OverviewFrame, ADeviceWithoutSettingsOpenedLaterShowsItsOwnFirstSteps)
{
    const std::string entrance = addDevice("Entrance");
    const std::string carPark = addDevice("Car park");
    auto frame = makeFrame();
    frame->openDevice(QString::fromStdString(entrance));
    ASSERT_NE(frame->dashboard(), nullptr);
    frame->showOverview();
    frame->openDevice(QString::fromStdString(carPark));
    EXPECT_FALSE(frame->isOverviewShown());
    EXPECT_EQ(frame->dashboard()->shownDevice(), carPark);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Car park"));
    EXPECT_FALSE(frame->dashboard()->firstStartPanel()->isHidden());
    EXPECT_FALSE(frame->dashboard()->setupDlg()->isVisible());
    // The next start shows it again.
    EXPECT_EQ(CShownDeviceStore::Instance().load(), carPark);
}

TEST_F(OverviewFrame, ASecondClickWhileTheDashboardIsShownOpensNothingElse)
{
    const std::string entrance = addDevice("Entrance");
    const std::string carPark = addDevice("Car park");
    auto frame = makeFrame();
    frame->openDevice(QString::fromStdString(entrance));
    ASSERT_NE(frame->dashboard(), nullptr);
    // The second click of a double click reaches the overview after it gave way.
    frame->openDevice(QString::fromStdString(carPark));
    EXPECT_EQ(frame->dashboard()->shownDevice(), entrance);
}

// The overview's devices are asked while it is on screen: from its first show, stopped by Cancel
// (Refresh goes on) and while a dashboard is shown, again on Back.
TEST_F(OverviewFrame, TheCollectorAsksWhileTheOverviewIsShown)
{
    const std::string entrance = addDevice("Entrance");
    addDevice("Car park");
    auto frame = std::make_unique<CEventDashboardWid>();
    ASSERT_NE(frame->collector(), nullptr);
    EXPECT_FALSE(frame->collector()->isStarted()) << "asked before anything was shown";
    frame->show();
    EXPECT_TRUE(frame->collector()->isStarted());
    COverviewPage* page = frame->overview();
    // Both closed ports are still being asked: the answers come through the event loop.
    ASSERT_TRUE(page->isRoundRunning());
    ASSERT_FALSE(page->cancelButton()->isHidden());
    page->cancelButton()->click();
    EXPECT_FALSE(frame->collector()->isStarted());
    EXPECT_FALSE(page->isRoundRunning());
    EXPECT_TRUE(page->refreshButton()->isEnabled());
    page->refreshButton()->click();
    EXPECT_TRUE(frame->collector()->isStarted());

    frame->openDevice(QString::fromStdString(entrance));
    EXPECT_FALSE(frame->collector()->isStarted());
    EXPECT_FALSE(page->isRoundRunning());
    frame->showOverview();
    EXPECT_TRUE(frame->collector()->isStarted());
}

// The overview's period is picked on the page, kept in the module's own store under a key of its
// own (no device's choice changes), asked of every device at once (after Cancel too) and shown
// again at the next start.
TEST_F(OverviewFrame, APickedPeriodIsKeptAndAskedOfEveryDevice)
{
    using EventDashboard::CPeriodChoiceStore;
    using EventDashboard::PeriodChoice;
    using EventDashboard::PeriodName;
    const std::string entrance = addDevice("Entrance");
    addDevice("Car park");
    const EventDashboard::StoredPeriod deviceOwn{PeriodChoice::named(PeriodName::Today),
                                                 std::nullopt};
    ASSERT_TRUE(CPeriodChoiceStore::Instance().save(entrance, deviceOwn));
    const auto pick = [](COverviewPage* page, PeriodName name) {
        QComboBox* box = page->periodPicker()->periodBox();
        const int index = box->findData(static_cast<int>(name));
        box->setCurrentIndex(index);
        emit box->activated(index);
    };
    {
        auto frame = makeFrame();
        COverviewPage* page = frame->overview();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->periodPicker()->choice(), PeriodChoice::named(PeriodName::Last7Days));
        EXPECT_FALSE(frame->collector()->periodChoice().has_value());

        pick(page, PeriodName::LastWeek);
        ASSERT_TRUE(frame->collector()->periodChoice().has_value());
        EXPECT_EQ(*frame->collector()->periodChoice(), PeriodChoice::named(PeriodName::LastWeek));
        EXPECT_TRUE(frame->collector()->isStarted());
        // Before any device answers the page names the new period; no row keeps the old figures.
        EXPECT_TRUE(page->totalLabel()->text().startsWith(QStringLiteral("Site total (Last week, ")))
            << page->totalLabel()->text().toStdString();
        EXPECT_EQ(page->model()->headerData(COverviewModel::TotalColumn, Qt::Horizontal).toString(),
                  QStringLiteral("Last week"));
        EXPECT_EQ(page->model()->headerData(COverviewModel::TodayColumn, Qt::Horizontal).toString(),
                  QStringLiteral("Last day"));

        // After Cancel a pick asks again: the user wants the new period's figures.
        page->cancelButton()->click();
        ASSERT_FALSE(frame->collector()->isStarted());
        pick(page, PeriodName::Last31Days);
        EXPECT_TRUE(frame->collector()->isStarted());
        EXPECT_TRUE(page->isRoundRunning());
    }
    const std::optional<EventDashboard::StoredPeriod> kept =
        CPeriodChoiceStore::Instance().load(CPeriodChoiceStore::kOverviewKey);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->choice, PeriodChoice::named(PeriodName::Last31Days));
    EXPECT_EQ(CPeriodChoiceStore::Instance().load(entrance), deviceOwn) << "a device's own pick";

    auto again = makeFrame();
    EXPECT_EQ(again->overview()->periodPicker()->choice(), PeriodChoice::named(PeriodName::Last31Days));
    ASSERT_TRUE(again->collector()->periodChoice().has_value());
    EXPECT_EQ(*again->collector()->periodChoice(), PeriodChoice::named(PeriodName::Last31Days));
    EXPECT_EQ(again->overview()->model()->overview().period.days(), 31);
    CPeriodChoiceStore::Instance().remove(entrance);
}

// The registry's changes come to widgets through the event loop: bounded, never a fixed sleep.
bool settles(const std::function<bool()>& done, int tenthsOfASecond = 30)
{
    for (int i = 0; i < tenthsOfASecond * 10 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

// A second device registered while the client shows one device's dashboard brings the overview
// (asking at once, Back on the dashboard); removing it again goes back to the one left.
TEST_F(OverviewFrame, ASecondDeviceBringsTheOverviewAndRemovingItGoesBack)
{
    const std::string entrance = addDevice("Entrance");
    auto frame = makeFrame();
    ASSERT_EQ(frame->overview(), nullptr);
    ASSERT_NE(frame->dashboard(), nullptr);

    const std::string carPark = addDevice("Car park");
    ASSERT_TRUE(settles([&] { return frame->overview() != nullptr; }));
    EXPECT_TRUE(frame->isOverviewShown());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("All devices"));
    EXPECT_EQ(frame->overview()->model()->rowCount(), 2);
    EXPECT_TRUE(frame->collector()->isStarted()) << "the overview shown asks its devices";
    EXPECT_TRUE(frame->dashboard()->isBackVisible());
    EXPECT_TRUE(frame->dashboard()->isInBackground()) << "no search behind the overview";
    frame->openDevice(QString::fromStdString(carPark));
    EXPECT_EQ(frame->dashboard()->shownDevice(), carPark);
    QTest::keyClick(frame->dashboard(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(frame->isOverviewShown()) << "Back from the dashboard";

    registry().remove(carPark);
    ASSERT_TRUE(settles([&] { return frame->overview() == nullptr; }));
    EXPECT_EQ(frame->collector(), nullptr);
    EXPECT_FALSE(frame->isOverviewShown());
    EXPECT_FALSE(frame->dashboard()->isBackVisible());
    EXPECT_EQ(frame->dashboard()->shownDevice(), entrance);
    EXPECT_FALSE(frame->dashboard()->isInBackground());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Entrance"));
}

// A row without a password offers Enter password…: the registry's own question (its prompt) for
// that device, and the device (a real simulator) is asked again with the answer.
TEST_F(OverviewFrame, EnterPasswordFromARowAsksTheRegistryForThatDevice)
{
    SimulatorProcess sim;
    ASSERT_TRUE(sim.isRunning()) << sim.startError();
    addDevice("Entrance");
    Drumvel::DeviceEntry entry;
    entry.name = "Dock";
    entry.baseUrl = sim.baseUrl();
    entry.user = sim.user();
    std::string error;
    const std::string dock = registry().add(entry, &error);
    ASSERT_FALSE(dock.empty()) << error;
    std::vector<std::string> asked;
    registry().setPasswordPrompt([&](const Drumvel::DeviceEntry& device) {
        asked.push_back(device.guid);
        return std::optional<std::string>(sim.password());
    });
    auto frame = makeFrame();
    COverviewPage* page = frame->overview();
    const auto stateOf = [&](const std::string& guid) {
        const int r = page->model()->rowOf(guid);
        return r < 0 ? EventDashboard::DeviceRowState::Waiting
                     : page->model()->overview().rows[static_cast<size_t>(r)].state;
    };
    ASSERT_TRUE(settles([&] { return stateOf(dock) == EventDashboard::DeviceRowState::NoPassword; }))
        << static_cast<int>(stateOf(dock));
    EXPECT_TRUE(asked.empty()) << "the overview itself never asks for a password";
    page->selectDevice(dock);
    ASSERT_FALSE(page->fixButton()->isHidden());
    page->fixButton()->click();
    registry().setPasswordPrompt(nullptr);
    EXPECT_EQ(asked, std::vector<std::string>{dock});
    EXPECT_TRUE(settles([&] { return stateOf(dock) == EventDashboard::DeviceRowState::Current; }))
        << static_cast<int>(stateOf(dock));
    EXPECT_TRUE(page->fixButton()->isHidden()) << "nothing left to fix";
}

// A row whose certificate is not trusted offers Trust certificate…: the device's certificate is
// fetched and shown in Pelgast's dialog; trusting it there pins it and the row fills.
TEST_F(OverviewFrame, TrustCertificateFromARowShowsTheDialogAndTheRowFills)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TestCertificates certificates(dir.path().toStdString());
    ASSERT_TRUE(certificates.makeServer("self", "127.0.0.1", "IP:127.0.0.1", ""))
        << certificates.error();
    SimulatorOptions tls;
    tls.extraArgs = {"--tls-cert", certificates.certificatePath("self"), "--tls-key",
                     certificates.keyPath("self")};
    SimulatorProcess sim(tls);
    ASSERT_TRUE(sim.isRunning()) << sim.startError();
    addDevice("Entrance");
    Drumvel::DeviceEntry entry;
    entry.name = "Dock";
    entry.baseUrl = sim.baseUrl();
    entry.user = sim.user();
    std::string error;
    const std::string dock = registry().add(entry, &error);
    ASSERT_FALSE(dock.empty()) << error;
    registry().setPassword(dock, sim.password());
    auto frame = makeFrame();
    COverviewPage* page = frame->overview();
    const auto stateOf = [&](const std::string& guid) {
        const int r = page->model()->rowOf(guid);
        return r < 0 ? EventDashboard::DeviceRowState::Waiting
                     : page->model()->overview().rows[static_cast<size_t>(r)].state;
    };
    ASSERT_TRUE(settles([&] { return stateOf(dock) == EventDashboard::DeviceRowState::Untrusted; }))
        << static_cast<int>(stateOf(dock));
    page->selectDevice(dock);
    ASSERT_EQ(page->fixButton()->text(), QStringLiteral("Trust certificate…"));
    // The dialog is modal: it is answered from the event loop it runs.
    bool shown = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<Pelgast::CCertificateDialog*>(QApplication::activeModalWidget())) {
            shown = true;
            answer.stop();
            dialog->trustButton()->click();
        }
    });
    answer.start(20);
    page->fixButton()->click();
    EXPECT_TRUE(settles([&] { return shown; }, 60)) << "the certificate dialog came up";
    answer.stop();
    EXPECT_TRUE(settles([&] { return stateOf(dock) == EventDashboard::DeviceRowState::Current; }, 60))
        << static_cast<int>(stateOf(dock));
}

// Started on the overview (no dashboard made yet), all but one removed: that device's dashboard.
TEST_F(OverviewFrame, RemovingAllButOneDeviceShowsTheDashboardOfTheOneLeft)
{
    const std::string entrance = addDevice("Entrance");
    const std::string carPark = addDevice("Car park");
    auto frame = makeFrame();
    ASSERT_TRUE(frame->isOverviewShown());
    ASSERT_EQ(frame->dashboard(), nullptr);
    registry().remove(entrance);
    ASSERT_TRUE(settles([&] { return frame->overview() == nullptr; }));
    ASSERT_NE(frame->dashboard(), nullptr);
    EXPECT_EQ(frame->dashboard()->shownDevice(), carPark);
    EXPECT_FALSE(frame->dashboard()->isBackVisible());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Car park"));
}

// Inside the client's window, Tab from the client's own widgets reaches the overview's buttons
// before its table (the table once took the page's focus and the buttons were skipped).
TEST_F(OverviewFrame, TabReachesTheOverviewsButtonsInsideTheClientsWindow)
{
    addDevice("Entrance");
    addDevice("Car park");
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* client = new QPushButton(QStringLiteral("client"), &window);
    layout->addWidget(client);
    auto* frame = new CEventDashboardWid(&window);
    layout->addWidget(frame);
    window.show();
    QApplication::setActiveWindow(&window);
    client->setFocus();
    std::vector<QWidget*> reached;
    for (int i = 0; i < 6 && QApplication::focusWidget() != frame->overview()->table(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.push_back(QApplication::focusWidget());
    }
    ASSERT_EQ(QApplication::focusWidget(), frame->overview()->table());
    EXPECT_NE(std::find(reached.begin(), reached.end(), frame->overview()->exportButton()),
              reached.end());
}

} // namespace
