// Widget tests of the setup dialog against the real simulator, the real device registry and the
// real settings file.
#include "EventDashboard/ui/setup/SetupDlg.h"

#include "EventDashboard/logical/EventDashboardCfgDB.h"
#include "EventDashboard/logical/EventDashboardMgr.h"
#include "EventDashboard/catalogue/EventTypeCatalogue.h"

#include "HungListener.h"
#include "SimulatorProcess.h"

#include "Drumvel/DeviceRegistry.h"
#include "Pelgast/DeviceManagerModel.h"
#include "Pelgast/InformationMgr.h"
#include "TarnelGUIToolkit/LocationComboBox.h"
#include "TarnelGUIToolkit/UiSingleton.h"
#include "Vorlek/LogCapture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QThreadPool>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using EventDashboard::CEventDashboardCfgDB;
using EventDashboard::CEventSearchMgr;
using EventDashboard::CSetupDlg;
namespace Catalogue = EventDashboard::EventTypeCatalogue;

namespace {

// ---------------------------------------------------------------------------------------------
// Process-wide set-up: data folder, translations, notices.

QTemporaryDir& dataDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The settings file as the store must place it: <data folder>/components/EventDashboard.
std::string storeFilePath()
{
    return dataDir().path().toStdString() + "/components/EventDashboard";
}

// English texts for the keys the dialog's own code looks up, only in the dialog's context: a
// lookup in another context yields the bare key and the test sees it.
class TestTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, "EventDashboard::CSetupDlg") != 0)
            return QString();
        static const std::map<std::string, QString> texts = {
            {"KYDKNDlXsyIJfhzpfqKSoZamYfIy", QStringLiteral("Select at most %1 event types.")},
            {"SaveSuccessful", QStringLiteral("Settings saved.")},
            {"SaveFailed", QStringLiteral("The settings could not be saved.")},
            {"Last%1Days", QStringLiteral("Last %1 days")},
            {"%1h", QStringLiteral("%1 h")},
            {"SelectedOfLimit", QStringLiteral("%1 of %2 selected")},
        };
        const auto it = texts.find(sourceText ? sourceText : "");
        return it == texts.end() ? QString() : it->second;
    }
    bool isEmpty() const override { return false; }
};

const QString kLimitNotice = QStringLiteral("Select at most 15 event types.");
const QString kSavedNotice = QStringLiteral("Settings saved.");
const QString kFailedNotice = QStringLiteral("The settings could not be saved.");

Pelgast::CInformationMgr& notices()
{
    return TarnelGUIToolkit::CUiSingleton<Pelgast::CInformationMgr>::Instance();
}

// ---------------------------------------------------------------------------------------------
// Catalogue helpers (keys by row, list strings).

std::vector<std::string> catalogueKeys()
{
    std::vector<std::string> keys;
    for (const auto& entry : Catalogue::eventTypeTable())
        keys.emplace_back(entry.key);
    return keys;
}

// Catalogue keys of the 1-based rows given.
std::vector<std::string> rows(std::initializer_list<int> oneBased)
{
    const std::vector<std::string> all = catalogueKeys();
    std::vector<std::string> keys;
    for (int r : oneBased)
        keys.push_back(all.at(static_cast<size_t>(r - 1)));
    return keys;
}

std::vector<std::string> rowRange(int firstOneBased, int lastOneBased)
{
    const std::vector<std::string> all = catalogueKeys();
    return std::vector<std::string>(all.begin() + (firstOneBased - 1), all.begin() + lastOneBased);
}

std::string listOf(const std::vector<std::string>& keys)
{
    std::string list;
    for (const std::string& key : keys)
        list += key + ",";
    return list;
}

std::string joinedArg(const std::vector<std::string>& keys)
{
    std::string arg;
    for (const std::string& key : keys)
        arg += (arg.empty() ? "" : ",") + key;
    return arg;
}

std::vector<std::string> firstN(const std::vector<std::string>& keys, size_t n)
{
    return std::vector<std::string>(keys.begin(), keys.begin() + std::min(n, keys.size()));
}

// 20 catalogue types that the device reports out of catalogue order, with the counter type that
// is never offered and a key the catalogue does not know.
const std::vector<std::string> kTwentyInCatalogueOrder =
    rows({1, 2, 4, 5, 7, 8, 9, 10, 12, 13, 14, 16, 18, 20, 22, 25, 26, 29, 31, 34});
std::vector<std::string> twentyAsDeviceReports()
{
    std::vector<std::string> keys = kTwentyInCatalogueOrder;
    std::reverse(keys.begin(), keys.end());
    keys.insert(keys.begin() + 3, "PeopleCounting");
    keys.insert(keys.begin() + 7, "thermalAlarm");
    return keys;
}

// ---------------------------------------------------------------------------------------------
// Time texts, computed here rather than by the search manager.

std::string timeText(const QDateTime& local)
{
    std::string text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
    const int offset = local.offsetFromUtc();
    if (offset == 0)
        return text + "Z";
    const int minutes = std::abs(offset) / 60;
    return text + (offset < 0 ? "-" : "+") +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'))
               .toStdString();
}

std::string midnightDaysBack(const QDate& today, int days)
{
    return timeText(QDateTime(today.addDays(-days), QTime(0, 0)));
}

// ---------------------------------------------------------------------------------------------
// The settings file, read and changed over a connection of our own.

struct StoredRow
{
    std::string id;
    long long eventType = -1;
    long long is7days = -1;
    long long isHalfHour = -1;
    std::string eventTypes;
};

class StoreFile
{
public:
    StoreFile()
    {
        if (sqlite3_open_v2(storeFilePath().c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
        if (m_db)
            sqlite3_busy_timeout(m_db, 5000);
    }
    ~StoreFile() { sqlite3_close(m_db); }
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;
    bool ok() const { return m_db != nullptr; }

    bool exec(const std::string& sql)
    {
        char* error = nullptr;
        const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error);
        if (rc != SQLITE_OK)
            ADD_FAILURE() << sql << ": " << (error ? error : "?");
        sqlite3_free(error);
        return rc == SQLITE_OK;
    }

    std::vector<StoredRow> rowsOf(const std::string& id)
    {
        std::vector<StoredRow> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(
                m_db,
                "SELECT ID, EventType, Is7days, IsHalfHour, EventTypes FROM EventDashboardCfg WHERE ID = ?1",
                -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(m_db);
            return out;
        }
        sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            StoredRow row;
            const auto text = [&](int c) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                return std::string(t ? t : "");
            };
            row.id = text(0);
            row.eventType = sqlite3_column_int64(st, 1);
            row.is7days = sqlite3_column_int64(st, 2);
            row.isHalfHour = sqlite3_column_int64(st, 3);
            row.eventTypes = text(4);
            out.push_back(row);
        }
        sqlite3_finalize(st);
        return out;
    }

    bool insert(const StoredRow& row)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, "INSERT INTO EventDashboardCfg VALUES (?1, ?2, ?3, ?4, ?5)",
                               -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(m_db);
            return false;
        }
        sqlite3_bind_text(st, 1, row.id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, row.eventType);
        sqlite3_bind_int64(st, 3, row.is7days);
        sqlite3_bind_int64(st, 4, row.isHalfHour);
        sqlite3_bind_text(st, 5, row.eventTypes.c_str(), -1, SQLITE_TRANSIENT);
        const bool done = sqlite3_step(st) == SQLITE_DONE;
        if (!done)
            ADD_FAILURE() << sqlite3_errmsg(m_db);
        sqlite3_finalize(st);
        return done;
    }

private:
    sqlite3* m_db = nullptr;
};

// ---------------------------------------------------------------------------------------------
// One simulated device, registered in the data folder's registry while it lives.

class TestDevice
{
public:
    explicit TestDevice(const std::vector<std::string>& eventTypes)
    {
        SimulatorOptions options;
        options.generate.clear(); // the dialog never counts events
        options.eventTypes = joinedArg(eventTypes);
        m_sim = std::make_unique<SimulatorProcess>(options);
        if (!m_sim->isRunning()) {
            m_error = "simulator did not start: " + m_sim->startError();
            return;
        }
        static int counter = 0;
        m_passwordEnv = "EVENTDASH_SETUP_TEST_PASSWORD_" + std::to_string(++counter);
        ::setenv(m_passwordEnv.c_str(), m_sim->password().c_str(), 1);
        Drumvel::DeviceEntry entry;
        entry.name = "Setup test device " + std::to_string(counter);
        entry.baseUrl = m_sim->baseUrl();
        entry.user = m_sim->user();
        entry.passwordEnv = m_passwordEnv;
        std::string error;
        m_guid = Drumvel::CDeviceRegistry::Instance().add(entry, &error);
        if (m_guid.empty())
            m_error = "registry refused the device: " + error;
    }
    ~TestDevice()
    {
        unregister();
        if (!m_passwordEnv.empty())
            ::unsetenv(m_passwordEnv.c_str());
    }
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    const std::string& guid() const { return m_guid; }
    SimulatorProcess& sim() { return *m_sim; }
    long long capabilityRequests() { return m_sim->requestCount("capabilities"); }
    void unregister()
    {
        if (!m_guid.empty())
            Drumvel::CDeviceRegistry::Instance().remove(m_guid);
    }

private:
    std::unique_ptr<SimulatorProcess> m_sim;
    std::string m_guid;
    std::string m_passwordEnv;
    std::string m_error;
};

// ---------------------------------------------------------------------------------------------
// Looking into the dialog by object names.

template <class T> T* child(const QObject& dlg, const QString& name)
{
    T* object = dlg.findChild<T*>(name);
    EXPECT_NE(object, nullptr) << name.toStdString();
    return object;
}

QCheckBox* boxOf(const QObject& dlg, const std::string& key)
{
    const int row = Catalogue::eventTypeRow(key);
    EXPECT_GE(row, 0) << key;
    if (row < 0)
        return nullptr;
    return child<QCheckBox>(
        dlg,
        QString::fromLatin1(Catalogue::eventTypeTable()[static_cast<size_t>(row)].checkBoxName));
}

// Keys of the checked boxes in catalogue order, shown or not.
std::vector<std::string> checkedKeys(const QObject& dlg)
{
    std::vector<std::string> keys;
    for (const std::string& key : catalogueKeys()) {
        QCheckBox* box = boxOf(dlg, key);
        if (box && box->isChecked())
            keys.push_back(key);
    }
    return keys;
}

// Keys of the boxes in the event type grid, read row by row, three per row. A gap or a box out of
// place shows as a "?" entry.
std::vector<std::string> gridKeys(const QObject& dlg)
{
    std::vector<std::string> keys;
    QGridLayout* grid = child<QGridLayout>(dlg, QStringLiteral("gridLayout"));
    if (!grid)
        return keys;
    std::map<QWidget*, std::string> keyOfBox;
    for (const std::string& key : catalogueKeys())
        keyOfBox[boxOf(dlg, key)] = key;
    for (int n = 0; n < grid->count(); ++n) {
        QLayoutItem* item = grid->itemAtPosition(n / 3, n % 3);
        const auto it = item ? keyOfBox.find(item->widget()) : keyOfBox.end();
        keys.push_back(it == keyOfBox.end() ? "?" : it->second);
    }
    return keys;
}

// Keys whose boxes are not hidden (in a shown dialog: on screen).
std::vector<std::string> shownKeys(const QObject& dlg)
{
    std::vector<std::string> keys;
    for (const std::string& key : catalogueKeys()) {
        QCheckBox* box = boxOf(dlg, key);
        if (box && !box->isHidden())
            keys.push_back(key);
    }
    return keys;
}

// The drawn height of the caption filler and the fixed height of the event type grid (-1 when
// not fixed).
std::pair<int, int> areaHeights(const QObject& dlg)
{
    QWidget* caption = child<QWidget>(dlg, QStringLiteral("widget_5"));
    QWidget* grid = child<QWidget>(dlg, QStringLiteral("widget_6"));
    if (!caption || !grid)
        return {-1, -1};
    return {caption->height(),
            grid->minimumHeight() == grid->maximumHeight() ? grid->maximumHeight() : -1};
}

// Waits (bounded) until nothing the dialog asked a worker for is outstanding.
bool settle(const CSetupDlg& dlg, int timeoutMs = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (dlg.isBusy() && clock.elapsed() < timeoutMs)
        QTest::qWait(20);
    return !dlg.isBusy();
}

void click(const QObject& dlg, const char* buttonName)
{
    if (QAbstractButton* button = child<QAbstractButton>(dlg, QString::fromLatin1(buttonName)))
        button->click();
}

bool isChecked(const QObject& dlg, const char* buttonName)
{
    QAbstractButton* button = child<QAbstractButton>(dlg, QString::fromLatin1(buttonName));
    return button && button->isChecked();
}

// Clicks a box as the user would (toggles it and emits clicked); a disabled box gets only the
// mouse press.
void clickBox(const QObject& dlg, const std::string& key)
{
    if (QCheckBox* box = boxOf(dlg, key)) {
        if (box->isEnabled())
            box->click();
        else
            QTest::mouseClick(box, Qt::LeftButton);
    }
}

std::vector<std::string> minus(const std::vector<std::string>& keys,
                               const std::set<std::string>& removed)
{
    std::vector<std::string> out;
    for (const std::string& key : keys)
        if (!removed.count(key))
            out.push_back(key);
    return out;
}

std::vector<std::string> inCatalogueOrder(std::vector<std::string> keys)
{
    std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        return Catalogue::eventTypeRow(a) < Catalogue::eventTypeRow(b);
    });
    return keys;
}

// ---------------------------------------------------------------------------------------------
// Fixture: a parent widget with the search manager (as the dashboard view has), and the dialog.

class SetupDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dataDir().isValid());
        // The store creates its table on first use; the file checks below rely on it.
        CEventDashboardCfgDB::Instance();
        m_parent = std::make_unique<QWidget>();
        CEventSearchMgr::createInstance(m_parent.get());
        ASSERT_NE(CEventSearchMgr::getInstance(), nullptr);
        notices().clearAll();
    }
    void TearDown() override
    {
        m_dlg = nullptr;
        m_parent.reset(); // the dialog and the manager with it
        notices().clearAll();
        m_device.reset();
    }

    // Starts the device and registers it; the dialog lists only this one.
    TestDevice& device(const std::vector<std::string>& eventTypes)
    {
        m_device = std::make_unique<TestDevice>(eventTypes);
        EXPECT_TRUE(m_device->ok()) << m_device->error();
        return *m_device;
    }

    // The dialog once its device list is checked and the chosen device has named its types.
    CSetupDlg& openDialog()
    {
        m_dlg = new CSetupDlg(m_parent.get());
        EXPECT_TRUE(settle(*m_dlg));
        return *m_dlg;
    }

    // A dialog as the user sees it: the view shows it without a modal loop.
    CSetupDlg& showDialog()
    {
        openDialog().show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_dlg));
        EXPECT_TRUE(settle(*m_dlg));
        return *m_dlg;
    }

    // Saves and returns the emitted record (none when the signal did not come exactly once).
    std::optional<SetupParameters> save(CSetupDlg& dlg)
    {
        QSignalSpy spy(&dlg, &CSetupDlg::signalSearchParam);
        click(dlg, "m_pBtnOK");
        EXPECT_EQ(spy.count(), 1);
        if (spy.count() != 1)
            return std::nullopt;
        return spy.at(0).at(0).value<SetupParameters>();
    }

    std::unique_ptr<QWidget> m_parent;
    CSetupDlg* m_dlg = nullptr;
    std::unique_ptr<TestDevice> m_device;
};

// device() has already reported why the device is missing.
#define REQUIRE_DEVICE(dev)                                                                        \
    do {                                                                                           \
        if (!(dev).ok())                                                                           \
            return;                                                                                \
    } while (0)

// ---------------------------------------------------------------------------------------------
// Loading a device without a stored row: the grid and the first 15 supported types.

struct LoadCase
{
    const char* name;
    std::vector<std::string> deviceTypes; // as the device reports them
    std::vector<std::string> gridKeys;    // catalogue order
    int height;
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class SetupDlgLoadTest : public SetupDlgTest, public ::testing::WithParamInterface<LoadCase>
{
};

TEST_P(SetupDlgLoadTest, ShowsSupportedTypesThreePerRowAndChecksTheFirstFifteen)
{
    const LoadCase& c = GetParam();
    TestDevice& dev = device(c.deviceTypes);
    REQUIRE_DEVICE(dev);
    CSetupDlg& dlg = showDialog();

    EXPECT_EQ(gridKeys(dlg), c.gridKeys);
    EXPECT_EQ(shownKeys(dlg), c.gridKeys) << "boxes outside the grid must be hidden";
    EXPECT_EQ(checkedKeys(dlg), firstN(c.gridKeys, 15));
    // The grid is as high as its rows; the caption column beside it stays level with the part of
    // it in view (all of it where the screen has room, else it scrolls).
    const auto [captionHeight, gridHeight] = areaHeights(dlg);
    EXPECT_EQ(gridHeight, c.height);
    QWidget* scroll = child<QWidget>(dlg, QStringLiteral("m_pScrollEventTypes"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(captionHeight, scroll->height());
    EXPECT_GT(captionHeight, 0);
    EXPECT_LE(captionHeight, c.height);
    // Each caption stays level with its control, whatever the event types' height.
    const std::pair<const char*, const char*> rowsBelow[] = {
        {"m_PLabelStatisticTime", "m_pBtn7day"}, {"m_pLabelRefreshTime", "m_pBtnHalfHour"}};
    for (const auto& [caption, control] : rowsBelow) {
        SCOPED_TRACE(caption);
        const auto middle = [&dlg](const char* name) {
            auto* widget = child<QWidget>(dlg, QString::fromLatin1(name));
            return widget ? widget->mapTo(&dlg, widget->rect().center()).y() : -1000;
        };
        EXPECT_NEAR(middle(caption), middle(control), 4);
    }
    EXPECT_TRUE(isChecked(dlg, "m_pBtn7day"));
    EXPECT_TRUE(isChecked(dlg, "m_pBtnHalfHour"));
    EXPECT_FALSE(isChecked(dlg, "m_pBtn31day"));
    EXPECT_FALSE(isChecked(dlg, "m_pBtnOneHour"));
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SetupDlgLoadTest,
    ::testing::Values(LoadCase{"TwentyCatalogueTypesInDeviceOrder", twentyAsDeviceReports(),
                               kTwentyInCatalogueOrder, 245},
                      LoadCase{"ThreeTypesOneRow", rows({20, 3, 11}), rows({3, 11, 20}), 35},
                      LoadCase{"FourTypesTwoRows", rows({34, 1, 17, 8}), rows({1, 8, 17, 34}), 70},
                      LoadCase{"SixTypesFillTwoRows", rows({6, 5, 4, 3, 2, 1}), rowRange(1, 6), 70},
                      LoadCase{"AllCatalogueTypes", catalogueKeys(), catalogueKeys(), 420},
                      // "PeopleCounting" is never offered, so the supported list is empty.
                      LoadCase{"NoSupportedTypes", {"PeopleCounting"}, {}, 35},
                      // A list that holds only keys the catalogue does not know.
                      LoadCase{"OnlyUnknownTypes", {"thermalAlarm", "smokeDetection"}, {}, 35}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST_F(SetupDlgTest, RadioButtonsCarryTranslatedPeriodAndIntervalTexts)
{
    TestDevice& dev = device(rows({1}));
    REQUIRE_DEVICE(dev);
    CSetupDlg& dlg = openDialog();
    EXPECT_EQ(child<QRadioButton>(dlg, "m_pBtn7day")->text(), QStringLiteral("Last 7 days"));
    EXPECT_EQ(child<QRadioButton>(dlg, "m_pBtn31day")->text(), QStringLiteral("Last 31 days"));
    EXPECT_EQ(child<QRadioButton>(dlg, "m_pBtnHalfHour")->text(), QStringLiteral("0.5 h"));
    EXPECT_EQ(child<QRadioButton>(dlg, "m_pBtnOneHour")->text(), QStringLiteral("1 h"));
}

// ---------------------------------------------------------------------------------------------
// The limit of 15.

TEST_F(SetupDlgTest, SixteenthBoxIsRefusedWithTheNoticeUntilAnotherIsUnchecked)
{
    TestDevice& dev = device(kTwentyInCatalogueOrder);
    REQUIRE_DEVICE(dev);
    CSetupDlg& dlg = showDialog();
    const std::vector<std::string> first15 = firstN(kTwentyInCatalogueOrder, 15);
    ASSERT_EQ(checkedKeys(dlg), first15);
    const std::string sixteenth = kTwentyInCatalogueOrder[15];
    const std::string seventeenth = kTwentyInCatalogueOrder[16];

    clickBox(dlg, sixteenth);
    EXPECT_FALSE(boxOf(dlg, sixteenth)->isChecked());
    EXPECT_EQ(checkedKeys(dlg), first15);
    EXPECT_EQ(notices().visibleTexts(), QStringList{kLimitNotice});

    // A refused box does not count: after one uncheck exactly one more box is allowed.
    notices().clearAll();
    clickBox(dlg, first15[4]);
    EXPECT_FALSE(boxOf(dlg, first15[4])->isChecked());
    clickBox(dlg, sixteenth);
    EXPECT_TRUE(boxOf(dlg, sixteenth)->isChecked());
    EXPECT_TRUE(notices().visibleTexts().isEmpty());

    clickBox(dlg, seventeenth);
    EXPECT_FALSE(boxOf(dlg, seventeenth)->isChecked());
    EXPECT_EQ(notices().visibleTexts(), QStringList{kLimitNotice});

    const auto record = save(dlg);
    ASSERT_TRUE(record);
    EXPECT_EQ(
        record->EventTypes,
        listOf(inCatalogueOrder(minus(
            kTwentyInCatalogueOrder, {first15[4], seventeenth, kTwentyInCatalogueOrder[17],
                                      kTwentyInCatalogueOrder[18], kTwentyInCatalogueOrder[19]}))));
}

// ---------------------------------------------------------------------------------------------
// Cancel, close and Escape restore the stored state; Enter saves.

class SetupDlgDismissTest : public SetupDlgTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(SetupDlgDismissTest, RestoresTheStoredStateAndAsksTheDeviceAgain)
{
    TestDevice& dev = device(kTwentyInCatalogueOrder);
    REQUIRE_DEVICE(dev);
    CSetupDlg& dlg = showDialog();

    // Store a selection with the 31-day period and the one-hour interval.
    const std::vector<std::string> stored = rows({2, 8, 13, 34});
    for (const std::string& key : kTwentyInCatalogueOrder)
        if (boxOf(dlg, key)->isChecked() !=
            (std::find(stored.begin(), stored.end(), key) != stored.end()))
            clickBox(dlg, key);
    click(dlg, "m_pBtn31day");
    click(dlg, "m_pBtnOneHour");
    ASSERT_TRUE(save(dlg));
    ASSERT_EQ(StoreFile().rowsOf(dev.guid()).size(), 1u);

    dlg.show();
    ASSERT_TRUE(settle(dlg));
    clickBox(dlg, stored[0]);
    clickBox(dlg, kTwentyInCatalogueOrder[0]);
    clickBox(dlg, kTwentyInCatalogueOrder[19]);
    click(dlg, "m_pBtn7day");
    click(dlg, "m_pBtnHalfHour");
    ASSERT_NE(checkedKeys(dlg), stored);

    const long long before = dev.capabilityRequests();
    if (std::string(GetParam()) == "Escape")
        QTest::keyClick(&dlg, Qt::Key_Escape);
    else
        click(dlg, GetParam());
    EXPECT_TRUE(dlg.isHidden());
    // The stored selection and flags come back at once; the device is asked on a worker.
    EXPECT_EQ(checkedKeys(dlg), stored);
    EXPECT_TRUE(isChecked(dlg, "m_pBtn31day"));
    ASSERT_TRUE(settle(dlg));
    EXPECT_EQ(checkedKeys(dlg), stored);
    EXPECT_TRUE(isChecked(dlg, "m_pBtn31day"));
    EXPECT_FALSE(isChecked(dlg, "m_pBtn7day"));
    EXPECT_TRUE(isChecked(dlg, "m_pBtnOneHour"));
    EXPECT_FALSE(isChecked(dlg, "m_pBtnHalfHour"));
    EXPECT_EQ(gridKeys(dlg), kTwentyInCatalogueOrder);
    EXPECT_EQ(dev.capabilityRequests(), before + 1);

    // Showing again checks the device list (one ability question) but keeps the form as it was.
    dlg.show();
    ASSERT_TRUE(settle(dlg));
    EXPECT_EQ(checkedKeys(dlg), stored);
    EXPECT_EQ(dev.capabilityRequests(), before + 2);
}

INSTANTIATE_TEST_SUITE_P(Buttons, SetupDlgDismissTest,
                         ::testing::Values("m_pBtnCancel", "m_pBtnClosed", "Escape"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             const std::string name(info.param);
                             return name.rfind("m_p", 0) == 0 ? name.substr(2) : name;
                         });

TEST_F(SetupDlgTest, EnterSavesTheEditsWhereverTheFocusIs)
{
    TestDevice& dev = device(kTwentyInCatalogueOrder);
    REQUIRE_DEVICE(dev);
    CSetupDlg& dlg = showDialog();
    QApplication::setActiveWindow(&dlg);
    const std::vector<std::string> initial = checkedKeys(dlg);
    clickBox(dlg, initial[0]);
    click(dlg, "m_pBtn31day");
    for (const char* focus : {"m_pBtn31day", "m_pBtnCancel"}) {
        SCOPED_TRACE(focus);
        dlg.show();
        child<QWidget>(dlg, QString::fromLatin1(focus))->setFocus();
        QSignalSpy spy(&dlg, &CSetupDlg::signalSearchParam);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget()
                                                    : static_cast<QWidget*>(&dlg),
                        Qt::Key_Return);
        ASSERT_EQ(spy.count(), 1);
        const auto record = spy.at(0).at(0).value<SetupParameters>();
        EXPECT_EQ(record.EventTypes,
                  listOf(std::vector<std::string>(initial.begin() + 1, initial.end())));
        EXPECT_FALSE(record.Is7days);
        EXPECT_TRUE(dlg.isHidden());
        const auto saved = StoreFile().rowsOf(dev.guid());
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0].is7days, 0);
    }
}

TEST_F(SetupDlgTest, CountIsLiveAndTheLimitDisablesTheUntickedBoxes)
{
    TestDevice& dev = device(kTwentyInCatalogueOrder);
    REQUIRE_DEVICE(dev);
    CSetupDlg& dlg = showDialog();
    auto* count = child<QLabel>(dlg, QStringLiteral("m_pLabelSelectedCount"));
    ASSERT_NE(count, nullptr);
    const auto enabledUnticked = [&] {
        int n = 0;
        for (const std::string& key : kTwentyInCatalogueOrder)
            if (!boxOf(dlg, key)->isChecked() && boxOf(dlg, key)->isEnabled())
                ++n;
        return n;
    };
    EXPECT_EQ(count->text(), QStringLiteral("15 of 15 selected"));
    EXPECT_EQ(enabledUnticked(), 0);
    for (const std::string& key : firstN(kTwentyInCatalogueOrder, 15))
        EXPECT_TRUE(boxOf(dlg, key)->isEnabled()) << key << ": a ticked box can be unticked";

    clickBox(dlg, kTwentyInCatalogueOrder[2]);
    clickBox(dlg, kTwentyInCatalogueOrder[3]);
    clickBox(dlg, kTwentyInCatalogueOrder[4]);
    EXPECT_EQ(count->text(), QStringLiteral("12 of 15 selected"));
    EXPECT_EQ(enabledUnticked(), 8);
    EXPECT_TRUE(notices().visibleTexts().isEmpty());

    clickBox(dlg, kTwentyInCatalogueOrder[17]);
    EXPECT_EQ(count->text(), QStringLiteral("13 of 15 selected"));
    clickBox(dlg, kTwentyInCatalogueOrder[2]);
    clickBox(dlg, kTwentyInCatalogueOrder[3]);
    EXPECT_EQ(count->text(), QStringLiteral("15 of 15 selected"));
    EXPECT_FALSE(boxOf(dlg, kTwentyInCatalogueOrder[19])->isEnabled());
    // The disabled box still tells why when clicked.
    clickBox(dlg, kTwentyInCatalogueOrder[19]);
    EXPECT_FALSE(boxOf(dlg, kTwentyInCatalogueOrder[19])->isChecked());
    EXPECT_EQ(notices().visibleTexts(), QStringList{kLimitNotice});

    // Cancel brings the stored state (nothing stored: the first 15, once the device has named its
    // types again) and its count back.
    click(dlg, "m_pBtnCancel");
    ASSERT_TRUE(settle(dlg));
    EXPECT_EQ(count->text(), QStringLiteral("15 of 15 selected"));
    EXPECT_EQ(checkedKeys(dlg), firstN(kTwentyInCatalogueOrder, 15));
}

// ---------------------------------------------------------------------------------------------
// Stored selections.

TEST_F(SetupDlgTest, StoredTypeTheDeviceNoLongerHasStaysCheckedHiddenCountsAndIsSavedAgain)
{
    // Rows 3 and 6 are not among the device's types.
    TestDevice& dev = device(kTwentyInCatalogueOrder);
    REQUIRE_DEVICE(dev);
    const std::vector<std::string> stored = inCatalogueOrder(
        {"regionEntrance", "parking", "linedetection", "fielddetection", "regionExiting",
         "loitering", "unattendedBaggage", "attendedBaggages", "getUp", "keyPersonGetUp",
         "leavePosition", "toiletTarry", "audioAbnormal", "yardTarry", "standUp"});
    ASSERT_EQ(stored.size(), 15u);
    {
        StoreFile file;
        ASSERT_TRUE(file.ok());
        ASSERT_TRUE(file.insert({dev.guid(), 0, 0, 1, listOf(stored)}));
    }
    CSetupDlg& dlg = showDialog();

    EXPECT_EQ(checkedKeys(dlg), stored);
    EXPECT_TRUE(boxOf(dlg, "regionEntrance")->isHidden());
    EXPECT_TRUE(boxOf(dlg, "parking")->isHidden());
    EXPECT_EQ(gridKeys(dlg), kTwentyInCatalogueOrder);
    EXPECT_TRUE(isChecked(dlg, "m_pBtn31day"));
    EXPECT_TRUE(isChecked(dlg, "m_pBtnHalfHour"));

    // The two hidden ones count: with 13 shown boxes checked, no shown box can be added.
    clickBox(dlg, "playCellphone");
    EXPECT_FALSE(boxOf(dlg, "playCellphone")->isChecked());
    EXPECT_EQ(notices().visibleTexts(), QStringList{kLimitNotice});

    const auto record = save(dlg);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->EventTypes, listOf(stored));
    const auto saved = StoreFile().rowsOf(dev.guid());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].eventTypes, listOf(stored));
}

TEST_F(SetupDlgTest, StoredListBeyondFifteenChecksOnlyTheFirstFifteenInCatalogueOrder)
{
    TestDevice& dev = device(catalogueKeys());
    REQUIRE_DEVICE(dev);
    // Rows 2, 4 and 20 to 34, written in reverse: rows 2, 4 and 20 to 32 are taken.
    std::vector<std::string> keys = rows({2, 4});
    for (const std::string& key : rowRange(20, 34))
        keys.push_back(key);
    std::vector<std::string> reversed(keys.rbegin(), keys.rend());
    {
        StoreFile file;
        ASSERT_TRUE(file.ok());
        ASSERT_TRUE(file.insert({dev.guid(), 0, 1, 1, listOf(reversed)}));
    }
    CSetupDlg& dlg = openDialog();
    std::vector<std::string> expected = rows({2, 4});
    for (const std::string& key : rowRange(20, 32))
        expected.push_back(key);
    EXPECT_EQ(checkedKeys(dlg), expected);
    clickBox(dlg, "linedetection");
    EXPECT_FALSE(boxOf(dlg, "linedetection")->isChecked());
}

TEST_F(SetupDlgTest, EmptySelectionIsSavedEmptyAndTheNextLoadChecksTheFirstFifteen)
{
    TestDevice& dev = device(kTwentyInCatalogueOrder);
    REQUIRE_DEVICE(dev);
    CSetupDlg& dlg = showDialog();
    for (const std::string& key : checkedKeys(dlg))
        clickBox(dlg, key);
    ASSERT_TRUE(checkedKeys(dlg).empty());
    click(dlg, "m_pBtnOneHour");

    const auto record = save(dlg);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->EventTypes, "");
    const auto saved = StoreFile().rowsOf(dev.guid());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].eventTypes, "");
    EXPECT_EQ(saved[0].isHalfHour, 0);
    EXPECT_EQ(notices().visibleTexts(), QStringList{kSavedNotice});

    // Reloading (Cancel) and a new dialog both fall back to the first 15 supported; the flags stay
    // stored.
    dlg.show();
    click(dlg, "m_pBtnCancel");
    ASSERT_TRUE(settle(dlg));
    EXPECT_EQ(checkedKeys(dlg), firstN(kTwentyInCatalogueOrder, 15));
    EXPECT_TRUE(isChecked(dlg, "m_pBtnOneHour"));
    delete m_dlg;
    CSetupDlg& again = openDialog();
    EXPECT_EQ(checkedKeys(again), firstN(kTwentyInCatalogueOrder, 15));
    EXPECT_TRUE(isChecked(again, "m_pBtnOneHour"));
}

// ---------------------------------------------------------------------------------------------
// Save: the row, then the notice, the dialog hides, and only then the record goes to the view.

struct SaveCase
{
    const char* name;
    bool sevenDays;
    bool halfHour;
};

void PrintTo(const SaveCase& c, std::ostream* os)
{
    *os << c.name;
}

class SetupDlgSaveTest : public SetupDlgTest, public ::testing::WithParamInterface<SaveCase>
{
};

TEST_P(SetupDlgSaveTest, WritesTheRowReportsAndHidesBeforeHandingTheRecordOver)
{
    const SaveCase& c = GetParam();
    TestDevice& dev = device(kTwentyInCatalogueOrder);
    REQUIRE_DEVICE(dev);
    CSetupDlg& dlg = showDialog();
    // Uncheck two and check one beyond the first 15: the list follows the catalogue, not the
    // clicks.
    const std::string added = kTwentyInCatalogueOrder[17];
    clickBox(dlg, kTwentyInCatalogueOrder[0]);
    clickBox(dlg, kTwentyInCatalogueOrder[9]);
    clickBox(dlg, added);
    const std::vector<std::string> selected =
        inCatalogueOrder(minus(firstN(kTwentyInCatalogueOrder, 15),
                               {kTwentyInCatalogueOrder[0], kTwentyInCatalogueOrder[9]}));
    std::vector<std::string> expectedKeys = selected;
    expectedKeys.push_back(added);
    expectedKeys = inCatalogueOrder(expectedKeys);
    click(dlg, c.sevenDays ? "m_pBtn7day" : "m_pBtn31day");
    click(dlg, c.halfHour ? "m_pBtnHalfHour" : "m_pBtnOneHour");

    // What the receiver (the view, which searches in it) sees: the row written, the notice
    // shown, the dialog hidden.
    bool rowDuringEmit = false;
    bool hiddenDuringEmit = false;
    QStringList noticesDuringEmit{QStringLiteral("not emitted")};
    QObject::connect(&dlg, &CSetupDlg::signalSearchParam, &dlg, [&](const SetupParameters&) {
        rowDuringEmit = !StoreFile().rowsOf(dev.guid()).empty();
        hiddenDuringEmit = dlg.isHidden();
        noticesDuringEmit = notices().visibleTexts();
    });

    const QDate today = QDate::currentDate();
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const auto record = save(dlg);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(record);
    EXPECT_TRUE(rowDuringEmit);
    EXPECT_TRUE(hiddenDuringEmit);
    EXPECT_EQ(noticesDuringEmit, QStringList{kSavedNotice});

    EXPECT_EQ(record->ID, dev.guid());
    EXPECT_EQ(record->EventType, 0);
    EXPECT_EQ(record->Is7days, c.sevenDays);
    EXPECT_EQ(record->IsHalfHour, c.halfHour);
    EXPECT_EQ(record->EventTypes, listOf(expectedKeys));
    const int daysBack = c.sevenDays ? 6 : 30;
    EXPECT_TRUE(record->StartTime == midnightDaysBack(today, daysBack) ||
                record->StartTime == midnightDaysBack(QDate::currentDate(), daysBack))
        << record->StartTime;
    const QDateTime end =
        QDateTime::fromString(QString::fromStdString(record->EndTime), Qt::ISODate);
    ASSERT_TRUE(end.isValid()) << record->EndTime;
    EXPECT_GE(end.toSecsSinceEpoch(), before);
    EXPECT_LE(end.toSecsSinceEpoch(), after);
    EXPECT_EQ(timeText(end.toLocalTime()), record->EndTime);

    const auto saved = StoreFile().rowsOf(dev.guid());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].eventType, 0);
    EXPECT_EQ(saved[0].is7days, c.sevenDays ? 1 : 0);
    EXPECT_EQ(saved[0].isHalfHour, c.halfHour ? 1 : 0);
    EXPECT_EQ(saved[0].eventTypes, listOf(expectedKeys));
    EXPECT_EQ(notices().visibleTexts(), QStringList{kSavedNotice});
    EXPECT_TRUE(dlg.isHidden());
}

INSTANTIATE_TEST_SUITE_P(Periods, SetupDlgSaveTest,
                         ::testing::Values(SaveCase{"SevenDaysHalfHour", true, true},
                                           SaveCase{"SevenDaysOneHour", true, false},
                                           SaveCase{"ThirtyOneDaysHalfHour", false, true},
                                           SaveCase{"ThirtyOneDaysOneHour", false, false}),
                         [](const ::testing::TestParamInfo<SaveCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// The source lines of onBtnSave in the dialog's file, relative to the source root.
std::pair<int, int> saveFunctionLines(const std::string& file)
{
    std::ifstream in(std::string(EVENTDASH_SOURCE_DIR) + "/" + file);
    std::pair<int, int> range{0, 0};
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        if (text.rfind("void CSetupDlg::onBtnSave()", 0) == 0)
            range.first = line;
        else if (range.first && !range.second && text == "}")
            range.second = line;
    }
    return range;
}

// A save entry names the save function and its own line in it, the file relative to the source
// root.
void expectLoggedInSave(const Vorlek::details::LogEntry& e)
{
    EXPECT_EQ(e.function, "EventDashboard::CSetupDlg::onBtnSave");
    EXPECT_EQ(e.file, "plugin/EventDashboard/ui/setup/SetupDlg.cpp");
    const auto [first, last] = saveFunctionLines(e.file);
    ASSERT_GT(first, 0) << "onBtnSave not found in " << e.file;
    EXPECT_GT(e.line, first);
    EXPECT_LT(e.line, last);
}

} // namespace

TEST_F(SetupDlgTest, SecondSaveUpdatesTheRowAndLogsTheFailedInsert)
{
    TestDevice& dev = device(rows({1, 2, 3, 4}));
    REQUIRE_DEVICE(dev);
    CSetupDlg& dlg = showDialog();
    {
        Vorlek::details::CLogCapture log;
        ASSERT_TRUE(save(dlg));
        EXPECT_FALSE(log.contains("onBtnSave")) << "a successful insert logs nothing";
    }
    dlg.show();
    clickBox(dlg, "fielddetection");
    click(dlg, "m_pBtn31day");
    notices().clearAll();

    Vorlek::details::CLogCapture log;
    const auto record = save(dlg);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->EventTypes, listOf(rows({1, 3, 4})));

    const auto saved = StoreFile().rowsOf(dev.guid());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].eventTypes, listOf(rows({1, 3, 4})));
    EXPECT_EQ(saved[0].is7days, 0);
    EXPECT_EQ(notices().visibleTexts(), QStringList{kSavedNotice});

    std::vector<Vorlek::details::LogEntry> ours;
    for (const auto& e : log.entries())
        if (e.message.find("onBtnSave") != std::string::npos)
            ours.push_back(e);
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_EQ(ours[0].message, "EventDashboard::onBtnSave SaveConfigToDB failed.");
    EXPECT_EQ(ours[0].level, "INFO");
    EXPECT_EQ(ours[0].first, "");
    // The host log keeps the class and method that log4cxx reads out of the full signature.
    EXPECT_EQ(ours[0].function, "EventDashboard::CSetupDlg::onBtnSave");
    expectLoggedInSave(ours[0]);
}

// Makes the settings table refuse every insert and update while it lives.
class RefusingTable
{
public:
    RefusingTable()
    {
        m_ok = m_file.ok() &&
               m_file.exec("CREATE TRIGGER setup_test_no_insert BEFORE INSERT ON EventDashboardCfg "
                           "BEGIN SELECT RAISE(ABORT, 'read-only for the test'); END;") &&
               m_file.exec("CREATE TRIGGER setup_test_no_update BEFORE UPDATE ON EventDashboardCfg "
                           "BEGIN SELECT RAISE(ABORT, 'read-only for the test'); END;");
    }
    ~RefusingTable()
    {
        m_file.exec("DROP TRIGGER IF EXISTS setup_test_no_insert;");
        m_file.exec("DROP TRIGGER IF EXISTS setup_test_no_update;");
    }
    bool ok() const { return m_ok; }

private:
    StoreFile m_file;
    bool m_ok = false;
};

TEST_F(SetupDlgTest, TableThatRefusesWritesGivesTheFailureNoticeAndBothLogEntries)
{
    TestDevice& dev = device(rows({1, 2, 3, 4}));
    REQUIRE_DEVICE(dev);
    struct Case
    {
        const char* name;
        bool rowExists; // update path: the row is there before the table starts refusing
    };
    for (const Case c : {Case{"NoRowYet", false}, Case{"RowExists", true}}) {
        SCOPED_TRACE(c.name);
        if (c.rowExists) {
            ASSERT_TRUE(StoreFile().insert({dev.guid(), 0, 1, 1, listOf(rows({1}))}));
        }
        CSetupDlg& dlg = showDialog();
        click(dlg, "m_pBtn31day");
        notices().clearAll();
        {
            RefusingTable refusing;
            ASSERT_TRUE(refusing.ok());
            Vorlek::details::CLogCapture log;
            QSignalSpy emitted(&dlg, &CSetupDlg::signalSearchParam);
            click(dlg, "m_pBtnOK");
            EXPECT_EQ(emitted.count(), 0) << "settings that were not written started a search";
            EXPECT_EQ(notices().visibleTexts(), QStringList{kFailedNotice});
            std::vector<std::string> messages;
            for (const auto& e : log.entries()) {
                if (e.message.find("onBtnSave") != std::string::npos) {
                    messages.push_back(e.level + " " + e.message);
                    expectLoggedInSave(e);
                }
            }
            EXPECT_EQ(messages, (std::vector<std::string>{
                                    "INFO EventDashboard::onBtnSave ModifyByDeviceGUID failed.",
                                    "INFO EventDashboard::onBtnSave SaveConfigToDB failed."}));
            EXPECT_TRUE(dlg.isHidden());
        }
        const auto rowsNow = StoreFile().rowsOf(dev.guid());
        if (c.rowExists) {
            ASSERT_EQ(rowsNow.size(), 1u);
            EXPECT_EQ(rowsNow[0].is7days, 1) << "the refused update left the row as it was";
            EXPECT_EQ(rowsNow[0].eventTypes, listOf(rows({1})));
        } else {
            EXPECT_TRUE(rowsNow.empty());
        }
        delete m_dlg;
        m_dlg = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// The device list and the device's failures.

TEST_F(SetupDlgTest, ComboBoxLosingItsEntryDoesNotReload)
{
    TestDevice& dev = device(kTwentyInCatalogueOrder);
    REQUIRE_DEVICE(dev);
    CSetupDlg& dlg = showDialog();
    auto* combo =
        child<TarnelGUIToolkit::CMultilevelComboBox>(dlg, QStringLiteral("m_pDeviceComboBox"));
    auto* model = dlg.findChild<Pelgast::BAAbilityFilterDeviceManagerModel*>();
    ASSERT_TRUE(combo && model);
    ASSERT_EQ(combo->GetCurrentIndex().data(Pelgast::kGuidRole).toString().toStdString(),
              dev.guid());
    const std::vector<std::string> initial = checkedKeys(dlg);
    clickBox(dlg, initial[0]); // an unsaved change that a reload would undo
    const std::vector<std::string> changed = checkedKeys(dlg);

    QSignalSpy indexes(combo, SIGNAL(currentIndexChanged(int)));
    long long requests = dev.capabilityRequests();
    combo->SetCurrentIndex(QModelIndex());
    ASSERT_EQ(indexes.count(), 1);
    EXPECT_EQ(indexes.at(0).at(0).toInt(), -1);
    EXPECT_EQ(dev.capabilityRequests(), requests);
    EXPECT_EQ(checkedKeys(dlg), changed);

    // Choosing the device again reloads it (the counter above can move).
    combo->SetCurrentIndex(model->indexOfGuid(QString::fromStdString(dev.guid())));
    ASSERT_TRUE(settle(dlg));
    ASSERT_EQ(indexes.count(), 2);
    EXPECT_NE(indexes.at(1).at(0).toInt(), -1);
    EXPECT_EQ(dev.capabilityRequests(), requests + 1);
    EXPECT_EQ(checkedKeys(dlg), initial);

    // The model emptied: the device left the registry.
    clickBox(dlg, initial[0]);
    dev.unregister();
    requests = dev.capabilityRequests();
    model->refresh();
    ASSERT_EQ(model->deviceCount(), 0);
    ASSERT_TRUE(settle(dlg));
    ASSERT_EQ(indexes.count(), 3);
    EXPECT_EQ(indexes.at(2).at(0).toInt(), -1);
    EXPECT_EQ(dev.capabilityRequests(), requests);
    EXPECT_EQ(checkedKeys(dlg), changed);
    EXPECT_EQ(gridKeys(dlg), kTwentyInCatalogueOrder);
}

// First settings for a device whose event-type answer cannot be read: nothing is selected and
// nothing is known, so Save says why and writes no row that would show an empty dashboard.
TEST_F(SetupDlgTest, UnreadableCapabilityAnswerWithoutStoredSettingsIsNotSaved)
{
    TestDevice& dev = device(kTwentyInCatalogueOrder);
    REQUIRE_DEVICE(dev);
    CSetupDlg& dlg = showDialog();
    ASSERT_EQ(gridKeys(dlg), kTwentyInCatalogueOrder);
    // Cancel reloads the dialog, which asks the device again, now with an unreadable answer.
    ASSERT_TRUE(dev.sim().setFault(R"({"endpoint":"capabilities","body":"malformed"})"));
    click(dlg, "m_pBtnCancel");
    dlg.show();
    ASSERT_TRUE(settle(dlg));
    ASSERT_TRUE(gridKeys(dlg).empty());
    ASSERT_TRUE(checkedKeys(dlg).empty());

    notices().clearAll();
    QSignalSpy emitted(&dlg, &CSetupDlg::signalSearchParam);
    click(dlg, "m_pBtnOK");
    EXPECT_EQ(emitted.count(), 0);
    EXPECT_EQ(notices().visibleTexts(), QStringList{QStringLiteral("EventTypesNotAnswered")});
    EXPECT_FALSE(dlg.isHidden());
    EXPECT_TRUE(StoreFile().rowsOf(dev.guid()).empty());
}

TEST_F(SetupDlgTest, FailingCapabilityRequestShowsNoBoxAndSaveKeepsTheStoredSelection)
{
    TestDevice& dev = device(kTwentyInCatalogueOrder);
    REQUIRE_DEVICE(dev);
    const std::vector<std::string> stored = rows({1, 5, 9, 3});
    ASSERT_TRUE(StoreFile().insert({dev.guid(), 0, 0, 0, listOf(inCatalogueOrder(stored))}));
    CSetupDlg& dlg = showDialog();
    ASSERT_EQ(gridKeys(dlg), kTwentyInCatalogueOrder);

    // The device was listed (its ability answered); now its capability answers fail.
    ASSERT_TRUE(
        dev.sim().setFault(R"({"endpoint":"capabilities","status":500,"withStatusBody":true})"));
    const long long before = dev.capabilityRequests();
    click(dlg, "m_pBtnCancel");
    ASSERT_TRUE(settle(dlg));
    EXPECT_EQ(dev.capabilityRequests(), before + 1) << "the reload asked the device";
    EXPECT_TRUE(gridKeys(dlg).empty());
    EXPECT_TRUE(shownKeys(dlg).empty());
    EXPECT_EQ(checkedKeys(dlg), inCatalogueOrder(stored));
    EXPECT_TRUE(isChecked(dlg, "m_pBtn31day"));
    EXPECT_TRUE(isChecked(dlg, "m_pBtnOneHour"));

    const auto record = save(dlg);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->EventTypes, listOf(inCatalogueOrder(stored)));
    const auto saved = StoreFile().rowsOf(dev.guid());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].eventTypes, listOf(inCatalogueOrder(stored)));
    EXPECT_EQ(saved[0].is7days, 0);
    EXPECT_EQ(saved[0].isHalfHour, 0);

    // Opened again, the list is checked afresh: the device stays listed with its reason, cannot
    // be chosen, and Save is refused without writing.
    notices().clearAll();
    dlg.show();
    ASSERT_TRUE(settle(dlg));
    EXPECT_TRUE(shownKeys(dlg).empty());
    EXPECT_EQ(areaHeights(dlg), std::make_pair(35, 35));
    auto* model = dlg.findChild<Pelgast::BAAbilityFilterDeviceManagerModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex listed = model->indexOfGuid(QString::fromStdString(dev.guid()));
    ASSERT_TRUE(listed.isValid());
    EXPECT_TRUE(listed.data().toString().endsWith(QStringLiteral(" (no analysis ability)")))
        << listed.data().toString().toStdString();
    EXPECT_FALSE(model->flags(listed) & Qt::ItemIsSelectable);
    clickBox(dlg, stored[0]);
    QSignalSpy emitted(&dlg, &CSetupDlg::signalSearchParam);
    click(dlg, "m_pBtnOK");
    EXPECT_EQ(emitted.count(), 0);
    EXPECT_EQ(notices().visibleTexts(), QStringList{QStringLiteral("NoDeviceToSaveFor")});
    EXPECT_FALSE(dlg.isHidden());
    EXPECT_EQ(StoreFile().rowsOf(dev.guid())[0].eventTypes, listOf(inCatalogueOrder(stored)));
}

// ---------------------------------------------------------------------------------------------
// Nothing the dialog asks a device for holds the GUI thread.

QWidget* askingLabel(const QObject& dlg)
{
    return child<QWidget>(dlg, QStringLiteral("m_pLabelAskingDevice"));
}

// A device that takes the connection and never answers: the dialog opens, shows it as being
// checked, and Cancel, the close button and deleting the dialog all take no time.
TEST_F(SetupDlgTest, HungDeviceNeitherDelaysOpeningNorClosing)
{
    HungListener hung;
    ASSERT_NE(hung.port(), 0);
    Drumvel::DeviceEntry entry;
    entry.name = "Hung device";
    entry.baseUrl = hung.baseUrl();
    entry.user = "admin";
    entry.passwordEnv = "EVENTDASH_SETUP_TEST_HUNG_PASSWORD";
    ::setenv(entry.passwordEnv.c_str(), "unused", 1);
    std::string error;
    const std::string guid = Drumvel::CDeviceRegistry::Instance().add(entry, &error);
    ASSERT_FALSE(guid.empty()) << error;

    for (const char* button : {"m_pBtnCancel", "m_pBtnClosed"}) {
        SCOPED_TRACE(button);
        QElapsedTimer clock;
        clock.start();
        m_dlg = new CSetupDlg(m_parent.get());
        m_dlg->show();
        EXPECT_LT(clock.elapsed(), 1000) << "opening waited for the device";
        auto* model = m_dlg->findChild<Pelgast::BAAbilityFilterDeviceManagerModel*>();
        ASSERT_NE(model, nullptr);
        EXPECT_TRUE(model->isChecking());
        EXPECT_EQ(model->indexOfGuid(QString::fromStdString(guid)).data().toString(),
                  QStringLiteral("Hung device (checking…)"));
        clock.restart();
        click(*m_dlg, button);
        EXPECT_TRUE(m_dlg->isHidden());
        delete m_dlg;
        m_dlg = nullptr;
        EXPECT_LT(clock.elapsed(), 1000) << "closing waited for the device";
    }
    Drumvel::CDeviceRegistry::Instance().remove(guid);
    ::unsetenv(entry.passwordEnv.c_str());
}

// A device slow to name its event types: the area says the dialog is asking, the boxes come with
// the answer; a device chosen meanwhile wins, and the late answer of the first one is dropped.
TEST_F(SetupDlgTest, SlowEventTypeAnswerShowsTheAskingTextAndALateOneIsDropped)
{
    TestDevice& slow = device(rows({1, 2, 3, 4, 5}));
    REQUIRE_DEVICE(slow);
    TestDevice other(rows({10, 11}));
    ASSERT_TRUE(other.ok()) << other.error();
    CSetupDlg& dlg = showDialog();
    auto* combo =
        child<TarnelGUIToolkit::CMultilevelComboBox>(dlg, QStringLiteral("m_pDeviceComboBox"));
    auto* model = dlg.findChild<Pelgast::BAAbilityFilterDeviceManagerModel*>();
    ASSERT_TRUE(combo && model);
    combo->SetCurrentIndex(model->indexOfGuid(QString::fromStdString(slow.guid())));
    ASSERT_TRUE(settle(dlg));
    ASSERT_EQ(gridKeys(dlg), rows({1, 2, 3, 4, 5}));

    ASSERT_TRUE(slow.sim().setFault(R"({"endpoint":"capabilities","delayMs":1500})"));
    click(dlg, "m_pBtnCancel"); // reloads: asks the slow device again
    dlg.show();
    EXPECT_TRUE(dlg.isAskingDevice());
    EXPECT_FALSE(askingLabel(dlg)->isHidden());
    EXPECT_EQ(child<QLabel>(dlg, QStringLiteral("m_pLabelAskingDevice"))->text(),
              QStringLiteral("AskingTheDeviceForItsEventTypes"));
    EXPECT_TRUE(shownKeys(dlg).empty());
    ASSERT_TRUE(settle(dlg));
    EXPECT_TRUE(askingLabel(dlg)->isHidden());
    EXPECT_EQ(gridKeys(dlg), rows({1, 2, 3, 4, 5}));
    EXPECT_EQ(checkedKeys(dlg), rows({1, 2, 3, 4, 5}));

    // Asked again, then the other device is chosen before the slow one answers.
    click(dlg, "m_pBtnCancel");
    ASSERT_TRUE(dlg.isAskingDevice());
    combo->SetCurrentIndex(model->indexOfGuid(QString::fromStdString(other.guid())));
    ASSERT_TRUE(settle(dlg));
    EXPECT_EQ(gridKeys(dlg), rows({10, 11}));
    // The slow answer comes in now (the query was told to stop, or it ran out): nothing changes.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(gridKeys(dlg), rows({10, 11}));
    EXPECT_EQ(checkedKeys(dlg), rows({10, 11}));
}

// A device whose ability check fails is listed with its reason and cannot be chosen; once it
// answers again, the open dialog's next check lists it as usable and chooses it.
TEST_F(SetupDlgTest, DeviceThatComesBackAppearsInTheOpenDialog)
{
    TestDevice& dev = device(rows({1, 2, 3}));
    REQUIRE_DEVICE(dev);
    ASSERT_TRUE(dev.sim().setFault(R"({"endpoint":"capabilities","drop":true})"));
    Vorlek::details::CLogCapture log;
    CSetupDlg& dlg = showDialog();
    auto* model = dlg.findChild<Pelgast::BAAbilityFilterDeviceManagerModel*>();
    auto* combo =
        child<TarnelGUIToolkit::CMultilevelComboBox>(dlg, QStringLiteral("m_pDeviceComboBox"));
    ASSERT_TRUE(model && combo);
    const QString guid = QString::fromStdString(dev.guid());
    EXPECT_TRUE(model->indexOfGuid(guid).data().toString().endsWith(" (unreachable)"));
    EXPECT_FALSE(combo->GetCurrentIndex().isValid());
    // With no device to choose, nothing asks for event types, so no failed question is logged.
    EXPECT_FALSE(dlg.isAskingDevice());
    EXPECT_FALSE(log.contains("Failed in EventDashboardMgr"));

    // Save with nothing to choose is refused and writes nothing.
    notices().clearAll();
    QSignalSpy emitted(&dlg, &CSetupDlg::signalSearchParam);
    click(dlg, "m_pBtnOK");
    EXPECT_EQ(emitted.count(), 0);
    EXPECT_EQ(notices().visibleTexts(), QStringList{QStringLiteral("NoDeviceToSaveFor")});
    EXPECT_TRUE(StoreFile().rowsOf(dev.guid()).empty());
    EXPECT_FALSE(dlg.isHidden());

    ASSERT_TRUE(dev.sim().reset());
    // Bounded: the open dialog checks again within a few seconds while a device is away.
    QElapsedTimer clock;
    clock.start();
    while (!model->isUsable(dev.guid()) && clock.elapsed() < 15000)
        QTest::qWait(50);
    ASSERT_TRUE(model->isUsable(dev.guid()));
    ASSERT_TRUE(settle(dlg));
    EXPECT_FALSE(model->indexOfGuid(guid).data().toString().contains(QStringLiteral(" (")))
        << "a usable device shows its name alone";
    EXPECT_EQ(combo->GetCurrentIndex().data(Pelgast::kGuidRole).toString(), guid);
    EXPECT_EQ(gridKeys(dlg), rows({1, 2, 3}));
    EXPECT_TRUE(save(dlg));
}

// A device that passed its check but failed the question for its event types (chosen while it
// failed) is asked again by the open dialog's next re-check, and its types appear.
TEST_F(SetupDlgTest, DeviceWhoseEventTypeQueryFailedIsAskedAgainByTheRechecks)
{
    TestDevice& first = device(rows({1, 2, 3}));
    REQUIRE_DEVICE(first);
    TestDevice other(rows({10, 11}));
    ASSERT_TRUE(other.ok()) << other.error();
    CSetupDlg& dlg = showDialog();
    auto* combo =
        child<TarnelGUIToolkit::CMultilevelComboBox>(dlg, QStringLiteral("m_pDeviceComboBox"));
    auto* model = dlg.findChild<Pelgast::BAAbilityFilterDeviceManagerModel*>();
    ASSERT_TRUE(combo && model);
    ASSERT_TRUE(model->isUsable(other.guid()));
    combo->SetCurrentIndex(model->indexOfGuid(QString::fromStdString(first.guid())));
    ASSERT_TRUE(settle(dlg));
    ASSERT_EQ(gridKeys(dlg), rows({1, 2, 3}));
    EXPECT_TRUE(dlg.recheckTimer().isActive());

    ASSERT_TRUE(other.sim().setFault(
        R"({"endpoint":"capabilities","status":500,"withStatusBody":false})"));
    const long long failed = other.capabilityRequests();
    combo->SetCurrentIndex(model->indexOfGuid(QString::fromStdString(other.guid())));
    ASSERT_TRUE(settle(dlg));
    ASSERT_EQ(other.capabilityRequests(), failed + 1);
    ASSERT_TRUE(gridKeys(dlg).empty()) << "no types from a failed question";
    ASSERT_TRUE(model->isUsable(other.guid())) << "its check passed before";

    // Delivered as the timer would; a re-check while the device still fails changes nothing.
    const auto recheck = [&dlg] {
        return QMetaObject::invokeMethod(const_cast<QTimer*>(&dlg.recheckTimer()), "timeout",
                                         Qt::DirectConnection);
    };
    ASSERT_TRUE(recheck());
    ASSERT_TRUE(settle(dlg));
    EXPECT_TRUE(gridKeys(dlg).empty());
    const long long stillFailing = other.capabilityRequests();
    EXPECT_GT(stillFailing, failed + 1) << "the device was not asked again";

    ASSERT_TRUE(other.sim().reset());
    ASSERT_TRUE(recheck());
    ASSERT_TRUE(settle(dlg));
    EXPECT_GT(other.capabilityRequests(), stillFailing);
    EXPECT_EQ(combo->GetCurrentIndex().data(Pelgast::kGuidRole).toString().toStdString(),
              other.guid());
    EXPECT_EQ(gridKeys(dlg), rows({10, 11}));

    // Known now: further re-checks of an all-usable list ask nobody.
    const long long known = other.capabilityRequests();
    const long long firstKnown = first.capabilityRequests();
    ASSERT_TRUE(recheck());
    ASSERT_TRUE(settle(dlg));
    EXPECT_EQ(other.capabilityRequests(), known);
    EXPECT_EQ(first.capabilityRequests(), firstKnown);
}

TEST_F(SetupDlgTest, WithoutSearchManagerNoTypesAreShownAndSaveStillEmitsAndStores)
{
    TestDevice& dev = device(kTwentyInCatalogueOrder);
    REQUIRE_DEVICE(dev);
    delete CEventSearchMgr::getInstance();
    ASSERT_EQ(CEventSearchMgr::getInstance(), nullptr);

    const long long before = dev.capabilityRequests();
    CSetupDlg& dlg = showDialog();
    EXPECT_TRUE(gridKeys(dlg).empty());
    EXPECT_TRUE(shownKeys(dlg).empty());
    EXPECT_TRUE(checkedKeys(dlg).empty());
    EXPECT_EQ(areaHeights(dlg), std::make_pair(35, 35));
    // Only the device list's ability checks (when made, when shown) reached the device.
    EXPECT_EQ(dev.capabilityRequests(), before + 2);

    click(dlg, "m_pBtn31day");
    const QDate today = QDate::currentDate();
    const auto record = save(dlg);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->ID, dev.guid());
    EXPECT_EQ(record->EventTypes, "");
    EXPECT_FALSE(record->Is7days);
    // The period does not need a manager: the record still carries it.
    EXPECT_EQ(record->StartTime, midnightDaysBack(today, 30));
    EXPECT_FALSE(record->EndTime.empty());
    const auto saved = StoreFile().rowsOf(dev.guid());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].is7days, 0);
    EXPECT_EQ(notices().visibleTexts(), QStringList{kSavedNotice});

    // A reload without a manager is just as quiet.
    dlg.show();
    click(dlg, "m_pBtnCancel");
    EXPECT_TRUE(gridKeys(dlg).empty());
    EXPECT_TRUE(dlg.isHidden());
}

} // namespace

// Two devices, a stored row for one of them: choosing the other shows its own defaults (7 days,
// half an hour, its first fifteen types), never the choices of the device chosen before.
TEST_F(SetupDlgTest, DeviceWithoutARowShowsItsDefaultsNotAnotherDevicesChoices)
{
    TestDevice& stored = device(rows({1, 2, 3, 4}));
    REQUIRE_DEVICE(stored);
    TestDevice fresh(rows({5, 6, 7}));
    ASSERT_TRUE(fresh.ok()) << fresh.error();
    {
        StoreFile file;
        ASSERT_TRUE(file.ok());
        ASSERT_TRUE(file.insert({stored.guid(), 0, 0, 0, listOf(rows({2, 3}))}));
    }
    CSetupDlg& dlg = showDialog();
    auto* combo =
        child<TarnelGUIToolkit::CMultilevelComboBox>(dlg, QStringLiteral("m_pDeviceComboBox"));
    auto* model = dlg.findChild<Pelgast::BAAbilityFilterDeviceManagerModel*>();
    ASSERT_TRUE(combo && model);
    const auto choose = [&](const TestDevice& dev) {
        combo->SetCurrentIndex(model->indexOfGuid(QString::fromStdString(dev.guid())));
        return settle(dlg);
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first visit" : "second visit");
        ASSERT_TRUE(choose(stored));
        EXPECT_EQ(checkedKeys(dlg), rows({2, 3}));
        EXPECT_TRUE(isChecked(dlg, "m_pBtn31day"));
        EXPECT_TRUE(isChecked(dlg, "m_pBtnOneHour"));

        ASSERT_TRUE(choose(fresh));
        EXPECT_EQ(gridKeys(dlg), rows({5, 6, 7}));
        EXPECT_EQ(checkedKeys(dlg), rows({5, 6, 7}));
        EXPECT_TRUE(isChecked(dlg, "m_pBtn7day"));
        EXPECT_TRUE(isChecked(dlg, "m_pBtnHalfHour"));
        EXPECT_FALSE(isChecked(dlg, "m_pBtn31day"));
        EXPECT_FALSE(isChecked(dlg, "m_pBtnOneHour"));
    }
    EXPECT_TRUE(StoreFile().rowsOf(fresh.guid()).empty()) << "choosing a device writes nothing";
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A zone with an offset, so the time texts' offset is exercised (a POSIX rule needs no tz
    // data).
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", "UTC-8");
    if (!dataDir().isValid())
        return 2;
    // Before anything asks Kestova for its folder: the store and the registry live there.
    qputenv("EVENTDASH_DATA_DIR", dataDir().path().toLocal8Bit());
    QApplication app(argc, argv);
    qRegisterMetaType<SetupParameters>("SetupParameters");
    TestTranslator translator;
    QCoreApplication::installTranslator(&translator);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
