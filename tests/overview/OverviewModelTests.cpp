// The overview's table as a user and a screen reader meet it: each state in words and colour, the
// figures and their sort orders, the sparkline's points and what is read out for it, the site's
// total, and a refresh that keeps the selection and the sort.
#include "EventDashboard/ui/ChartPalette.h"
#include "EventDashboard/ui/OverviewModel.h"
#include "EventDashboard/ui/OverviewPage.h"
#include "EventDashboard/ui/PeriodPicker.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <QVBoxLayout>
#include <QApplication>

#include <optional>
#include <string>
#include <vector>

namespace {

using EventDashboard::COverviewModel;
using EventDashboard::COverviewPage;
using EventDashboard::CSparklineDelegate;
using EventDashboard::CStatsPeriod;
using EventDashboard::DeviceRow;
using EventDashboard::DeviceRowState;
using EventDashboard::SiteOverview;

// Fixed "now" for the file, a Friday at 15:00 local time. The expected texts depend on it: figures
// fetched at 14:05 on this date read as a bare time, those of 23 Dec carry their day, and seven
// days ending here are 19–25 Dec. Moving it breaks those strings.
const QDateTime kNow(QDate(2026, 12, 25), QTime(15, 0));

// The row gets no fetch time, counts or days here, so it stands for a device without figures
// unless it is passed on to withFigures.
DeviceRow row(const std::string& id, const QString& name, DeviceRowState state)
{
    DeviceRow r;
    r.deviceId = id;
    r.name = name;
    r.state = state;
    return r;
}

// Takes the row by value and returns the changed copy, so the caller's row stays as it was. An
// empty previous means there is nothing to compare with, which is not the same as a previous count
// of 0. The total is not checked against perDay: one test below pairs 420 with days of 120, 340
// and 210, which add up to 670.
DeviceRow withFigures(DeviceRow r, std::int64_t total, std::int64_t today,
                      std::optional<std::int64_t> previous, std::vector<std::int64_t> perDay = {},
                      const QDateTime& fetched = QDateTime(QDate(2026, 12, 25), QTime(14, 5)))
{
    r.fetched = fetched;
    r.total = total;
    r.today = today;
    r.previous = previous;
    r.perDay = std::move(perDay);
    return r;
}

// Fixes the period at the seven days up to kNow whatever time a test later hands to setOverview,
// and leaves choice unset. The period tests overwrite both.
SiteOverview overviewOf(std::vector<DeviceRow> rows)
{
    SiteOverview o;
    o.period = CStatsPeriod::endingAt(kNow, true);
    o.rows = std::move(rows);
    return o;
}

// ---- Each state in words and colour -------------------------------------------------------

enum class Figures
{
    // The row never goes through withFigures, so it has no fetch time to show.
    None,
    Today,       // fetched today at 14:05
    TwoDaysAgo   // fetched on 23 Dec at 14:05
};

// One table row of the state test: the device's state, the age of its figures and whether it is
// being asked, with the words and colour they must give.
struct StateCase
{
    const char* name;
    DeviceRowState state;
    Figures figures;
    bool asking;
    const char* text;
    QRgb colour;
    // Defaults to Current so that most cases can leave it out. The two AskedAgain cases set it,
    // because a Waiting row takes its words and its red from the failure before.
    DeviceRowState failure = DeviceRowState::Current; // the last round's
};

// Empty on purpose: it ties the parameter type to the suite name that TEST_P and
// INSTANTIATE_TEST_SUITE_P share.
class StateText : public ::testing::TestWithParam<StateCase>
{
};

// Written as 0xRRGGBB with no alpha. That is enough here because QColor built from a QRgb ignores
// the alpha byte and is opaque.
constexpr QRgb kGreen = 0x3ddc5f, kAmber = 0xfaa643, kGrey = 0xa9b1be, kRed = 0xff7b7f;

// Builds a single row from the case, puts it through the model without a page or view, and reads
// the state cell by role: the words, the text colour, the picture beside them, and the dimming of
// the figures in the same row.
TEST_P(StateText, WordsAndColourOfTheStateCell)
{
    const StateCase& c = GetParam();
    DeviceRow r = row("d1", QStringLiteral("Entrance"), c.state);
    if (c.figures == Figures::Today)
        r = withFigures(r, 10, 1, 5);
    else if (c.figures == Figures::TwoDaysAgo)
        r = withFigures(r, 10, 1, 5, {}, QDateTime(QDate(2026, 12, 23), QTime(14, 5)));
    r.asking = c.asking;
    // Set for every case, also those whose state is itself a failure. WrongPassword with failure
    // left at Current must still read "Wrong password", so the state speaks for itself and the
    // failure counts for rows that are Waiting or Stale.
    r.failureState = c.failure;
    COverviewModel model;
    model.setOverview(overviewOf({r}), kNow);
    const QModelIndex cell = model.index(0, COverviewModel::StateColumn);
    // The expected words hold characters such as "…" outside ASCII, so they are decoded as UTF-8
    // before the comparison.
    EXPECT_EQ(cell.data().toString(), QString::fromUtf8(c.text));
    EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(c.colour));
    // The colour is there beside the words, never instead of them.
    EXPECT_FALSE(cell.data(Qt::DecorationRole).value<QPixmap>().isNull());
    // Old figures are dimmed; the last round's are not.
    EXPECT_EQ(model.index(0, COverviewModel::TotalColumn).data(COverviewModel::DimRole).toBool(),
              c.figures != Figures::None && c.state != DeviceRowState::Current);
}

// Red rows join their old figures with a semicolon, amber ones with a colon after "Stale". The
// Stale cases here have no failure recorded; a Stale row with one is worded by its failure, which
// the next suite covers. The last argument turns each case's name into the test's name, so names
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Overview, StateText,
    ::testing::Values(
        StateCase{"Current", DeviceRowState::Current, Figures::Today, false, "Current", kGreen},
        StateCase{"CurrentAsking", DeviceRowState::Current, Figures::Today, true,
                  "Current, asking…", kGreen},
        StateCase{"StaleToday", DeviceRowState::Stale, Figures::Today, false,
                  "Stale: figures of 14:05", kAmber},
        StateCase{"StaleEarlierDay", DeviceRowState::Stale, Figures::TwoDaysAgo, false,
                  "Stale: figures of 23 Dec 14:05", kAmber},
        StateCase{"StaleAsking", DeviceRowState::Stale, Figures::Today, true,
                  "Stale: figures of 14:05, asking…", kAmber},
        StateCase{"Waiting", DeviceRowState::Waiting, Figures::None, true,
                  "Waiting for the device…", kGrey},
        StateCase{"AskedAgainAfterAFailure", DeviceRowState::Waiting, Figures::None, true,
                  "Cannot be reached, asking…", kRed, DeviceRowState::Unreachable},
        StateCase{"AskedAgainAfterARefusedPassword", DeviceRowState::Waiting, Figures::None, true,
                  "Wrong password, asking…", kRed, DeviceRowState::WrongPassword},
        StateCase{"WrongPassword", DeviceRowState::WrongPassword, Figures::None, false,
                  "Wrong password", kRed},
        StateCase{"NoPassword", DeviceRowState::NoPassword, Figures::None, false, "No password",
                  kRed},
        StateCase{"Unreachable", DeviceRowState::Unreachable, Figures::None, false,
                  "Cannot be reached", kRed},
        StateCase{"UnreachableWithOldFigures", DeviceRowState::Unreachable, Figures::Today, false,
                  "Cannot be reached; figures of 14:05", kRed},
        StateCase{"Untrusted", DeviceRowState::Untrusted, Figures::None, false,
                  "Certificate not trusted", kRed},
        StateCase{"Failed", DeviceRowState::Failed, Figures::TwoDaysAgo, false,
                  "Device error; figures of 23 Dec 14:05", kRed}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

// A row that keeps older figures says why its last round failed, in English and in German.
struct StaleWhyCase
{
    const char* name;
    // Goes into failureState; the row's own state is Stale in every case of this suite.
    DeviceRowState failure;
    Figures figures;
    const char* english;
    const char* german;
};

class StaleWhy : public ::testing::TestWithParam<StaleWhyCase>
{
};

// Checks the same cell twice, first in English and then with the German translator and locale in
// place. The application-wide settings are put back before the German text is compared, so a
// mismatch cannot leak German into later tests.
TEST_P(StaleWhy, AStaleRowSaysWhyItsLastRoundFailed)
{
    const StaleWhyCase& c = GetParam();
    DeviceRow r = row("d1", QStringLiteral("Entrance"), DeviceRowState::Stale);
    r = c.figures == Figures::Today
            ? withFigures(r, 10, 1, 5)
            : withFigures(r, 10, 1, 5, {}, QDateTime(QDate(2026, 12, 23), QTime(14, 5)));
    r.failureState = c.failure;
    COverviewModel model;
    model.setOverview(overviewOf({r}), kNow);
    const QModelIndex cell = model.index(0, COverviewModel::StateColumn);
    EXPECT_EQ(cell.data().toString(), QString::fromUtf8(c.english));
    // Old figures stay amber whatever the cause: the figures are there, only old.
    EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(kAmber));
    // The device cell's description opens with the same words as the state cell, so a screen
    // reader gives the cause before the figures.
    EXPECT_TRUE(model.index(0, COverviewModel::DeviceColumn)
                    .data(Qt::AccessibleDescriptionRole)
                    .toString()
                    .startsWith(QString::fromUtf8(c.english)));

    QTranslator german;
    // Loaded from the resources linked into the test program. Stopping here on failure is
    // harmless, as nothing global has been changed yet.
    ASSERT_TRUE(german.load(QStringLiteral(":/i18n/eventdash_de.qm")));
    QCoreApplication::installTranslator(&german);
    // A default-constructed QLocale is a copy of the current default, kept here to be restored
    // below.
    const QLocale before;
    // The translator alone is not enough: it supplies words such as "Stand", while the month in
    // "23 Dez." follows the default locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The model is not given its rows again. The cell has to make its text when asked, so the same
    // index answers in German while the translator is installed.
    const QString inGerman = cell.data().toString();
    QLocale::setDefault(before);
    QCoreApplication::removeTranslator(&german);
    EXPECT_EQ(inGerman, QString::fromUtf8(c.german));
}

// The causes differ in words only, and the figures part follows the same rule for each: a time
// alone for today, day and time for an earlier day, in both languages.
INSTANTIATE_TEST_SUITE_P(
    Overview, StaleWhy,
    ::testing::Values(
        StaleWhyCase{"Unreachable", DeviceRowState::Unreachable, Figures::Today,
                     "Cannot be reached; figures of 14:05", "Nicht erreichbar; Stand 14:05"},
        StaleWhyCase{"WrongPassword", DeviceRowState::WrongPassword, Figures::Today,
                     "Wrong password; figures of 14:05", "Falsches Passwort; Stand 14:05"},
        StaleWhyCase{"NoPassword", DeviceRowState::NoPassword, Figures::Today,
                     "No password; figures of 14:05", "Kein Passwort; Stand 14:05"},
        StaleWhyCase{"Untrusted", DeviceRowState::Untrusted, Figures::TwoDaysAgo,
                     "Certificate not trusted; figures of 23 Dec 14:05",
                     "Zertifikat nicht vertrauenswürdig; Stand 23 Dez. 14:05"},
        StaleWhyCase{"DeviceError", DeviceRowState::Failed, Figures::TwoDaysAgo,
                     "Device error; figures of 23 Dec 14:05", "Gerätefehler; Stand 23 Dez. 14:05"}),
    [](const ::testing::TestParamInfo<StaleWhyCase>& info) { return std::string(info.param.name); });

// Holds each state's text colour to a contrast of at least 4.5 to 1 against the table's
// background, the WCAG AA minimum for normal text. The states are listed by hand, so a new one is
// not checked until it is added to the list. A failure prints the state's number.
TEST(OverviewModel, StateColoursAreReadableOnTheTable)
{
    const QColor table(0x191d25);
    for (DeviceRowState state :
         {DeviceRowState::WrongPassword, DeviceRowState::NoPassword, DeviceRowState::Untrusted,
          DeviceRowState::Unreachable, DeviceRowState::Failed, DeviceRowState::Waiting,
          DeviceRowState::Stale, DeviceRowState::Current})
        EXPECT_GE(EventDashboard::ChartPalette::contrastRatio(COverviewModel::stateColor(state), table),
                  4.5)
            << static_cast<int>(state);
}

// ---- Figures ------------------------------------------------------------------------------

TEST(OverviewModel, FiguresTrendAndTypeOfARow)
{
    // 1234 against 1000 is a rise of 23.4 %, which the trend cell shows as "▲ 23 %".
    DeviceRow r = withFigures(row("d1", QStringLiteral("Entrance"), DeviceRowState::Current), 1234,
                              56, 1000, {100, 200});
    // The device's own type name; the cell must show the readable "Line Crossing" instead.
    r.topType = "linedetection";
    DeviceRow none = row("d2", QStringLiteral("Car park"), DeviceRowState::Unreachable);
    COverviewModel model;
    model.setOverview(overviewOf({r, none}), kNow);
    // Captures the model by reference and looks the cell up on each call, so it also serves after
    // the second setOverview below.
    const auto text = [&](int rowIndex, int column) {
        return model.index(rowIndex, column).data().toString();
    };
    EXPECT_EQ(text(0, COverviewModel::TodayColumn), QStringLiteral("56"));
    EXPECT_EQ(text(0, COverviewModel::TotalColumn), QStringLiteral("1234"));
    // The cell has the change; the whole sentence is its tip and what a screen reader hears.
    const QModelIndex trend = model.index(0, COverviewModel::TrendColumn);
    // The cell stays short while the tip and the accessible text carry the sentence. All three
    // must agree on the sign and the number.
    EXPECT_EQ(trend.data().toString(), QStringLiteral("▲ 23 %"));
    EXPECT_EQ(trend.data(Qt::ToolTipRole).toString(),
              QStringLiteral("▲ 23 % vs the same time 7 days earlier"));
    EXPECT_EQ(trend.data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("▲ 23 % vs the same time 7 days earlier"));
    EXPECT_EQ(model.headerData(COverviewModel::TrendColumn, Qt::Horizontal, Qt::ToolTipRole)
                  .toString(),
              QStringLiteral("Against the same time 7 days earlier"));
    EXPECT_EQ(text(0, COverviewModel::TopTypeColumn), QStringLiteral("Line Crossing"));
    // No figures are never shown as zeros.
    for (int column : {COverviewModel::TodayColumn, COverviewModel::TotalColumn,
                       COverviewModel::TrendColumn, COverviewModel::TopTypeColumn})
        EXPECT_EQ(text(1, column), QStringLiteral("—")) << column;
    // Without the previous period the trend says so, as the dashboard does.
    r.previous.reset();
    // The reset above changes the test's own row, so the overview is built and handed over again
    // before the cell can change.
    model.setOverview(overviewOf({r, none}), kNow);
    EXPECT_EQ(text(0, COverviewModel::TrendColumn), QStringLiteral("trend unavailable"));
}

// ---- Which period the figures cover -------------------------------------------------------

struct PeriodTextCase
{
    const char* name;
    // Empty when nothing was picked on the page and the settings' period applies; the title is
    // then "Last 7 days" or "Last 31 days". A custom range is titled plainly "Period".
    std::optional<EventDashboard::PeriodChoice> choice;
    CStatsPeriod period;
    const char* columnTitle; // the Period column's
    const char* periodText;  // the site total's and a row's
    // "Today so far" while the period runs up to now, "Last day" when it ended earlier.
    const char* lastDayTitle;
    const char* rowTotal;    // the row's description, its count of the period and of its last day
};

class PeriodTexts : public ::testing::TestWithParam<PeriodTextCase>
{
};

// The period is named in several places at once: two column titles, a tip, the row's description
// and the site total. One device with 420 events is enough, since the site total is then the row's
// total.
TEST_P(PeriodTexts, TheColumnsTheRowsAndTheTotalNameThePeriod)
{
    const PeriodTextCase& c = GetParam();
    SiteOverview o = overviewOf({withFigures(row("a", QStringLiteral("Entrance"),
                                                 DeviceRowState::Current),
                                             420, 12, std::nullopt, {200, 220})});
    // Replaces the seven days that overviewOf put in. Period and choice go together: the choice
    // gives the name, the period gives the dates.
    o.period = c.period;
    o.choice = c.choice;
    COverviewPage page;
    page.setOverview(o, kNow);
    COverviewModel* model = page.model();
    EXPECT_EQ(model->headerData(COverviewModel::TotalColumn, Qt::Horizontal).toString(),
              QString::fromUtf8(c.columnTitle));
    EXPECT_EQ(model->headerData(COverviewModel::TotalColumn, Qt::Horizontal, Qt::ToolTipRole)
                  .toString(),
              QString::fromUtf8(c.periodText));
    EXPECT_EQ(model->headerData(COverviewModel::TodayColumn, Qt::Horizontal).toString(),
              QString::fromUtf8(c.lastDayTitle));
    // Looked for inside the description, because the state comes before the counts and other parts
    // may follow them.
    EXPECT_TRUE(model->index(0, COverviewModel::DeviceColumn)
                    .data(Qt::AccessibleDescriptionRole)
                    .toString()
                    .contains(QString::fromUtf8(c.rowTotal)))
        << model->index(0, COverviewModel::DeviceColumn)
               .data(Qt::AccessibleDescriptionRole)
               .toString()
               .toStdString();
    // Compared from the start only; the last day's count and the trend come after it in the same
    // label.
    EXPECT_TRUE(page.totalLabel()->text().startsWith(
        QStringLiteral("Site total (%1): 420 events").arg(QString::fromUtf8(c.periodText))))
        << page.totalLabel()->text().toStdString();
}

using EventDashboard::PeriodChoice;
using EventDashboard::PeriodName;

// The end of a range is exclusive: last week runs to 21 Dec 0:00 and is shown as 14–20 Dec, and
// its last day is over, hence "on the last day". The picked days end at kNow, inside 25 Dec, so
// that day counts and is "today so far". Both settings periods include today: 19–25 Dec is seven
// days, 25 Nov – 25 Dec is 6 days of November and 25 of December, 31 together.
INSTANTIATE_TEST_SUITE_P(
    Overview, PeriodTexts,
    ::testing::Values(
        PeriodTextCase{"SettingsSevenDays", std::nullopt, CStatsPeriod::endingAt(kNow, true),
                       "Last 7 days", "Last 7 days, 19–25 Dec", "Today so far",
                       "420 events (Last 7 days, 19–25 Dec), 12 today so far"},
        PeriodTextCase{"SettingsThirtyOneDays", std::nullopt, CStatsPeriod::endingAt(kNow, false),
                       "Last 31 days", "Last 31 days, 25 Nov – 25 Dec", "Today so far",
                       "420 events (Last 31 days, 25 Nov – 25 Dec), 12 today so far"},
        PeriodTextCase{"PickedLastWeek", PeriodChoice::named(PeriodName::LastWeek),
                       CStatsPeriod::ofRange(QDateTime(QDate(2026, 12, 14), QTime(0, 0)),
                                             QDateTime(QDate(2026, 12, 21), QTime(0, 0))),
                       "Last week", "Last week, 14–20 Dec", "Last day",
                       "420 events (Last week, 14–20 Dec), 12 on the last day"},
        PeriodTextCase{"PickedDaysToToday", PeriodChoice::custom(QDate(2026, 12, 20), kNow.date()),
                       CStatsPeriod::ofRange(QDateTime(QDate(2026, 12, 20), QTime(0, 0)), kNow),
                       "Period", "20–25 Dec", "Today so far",
                       "420 events (20–25 Dec), 12 today so far"}),
    [](const ::testing::TestParamInfo<PeriodTextCase>& info) { return info.param.name; });

// ---- Sort orders --------------------------------------------------------------------------

// Five devices whose columns all order them differently.
SiteOverview sortFixture()
{
    // The ids follow the order of insertion, which decides between equal sort keys. "b" has no
    // figures, "c" has a count of 0 today and an unchanged trend (300 against 300), "d" has
    // figures but no previous period, and "e" has a previous period of 0. The site total test also
    // counts on these numbers, so a change here moves its sums.
    return overviewOf({
        withFigures(row("a", QStringLiteral("b lobby"), DeviceRowState::Current), 100, 5, 50,
                    {10, 90}),
        row("b", QStringLiteral("Atrium"), DeviceRowState::Unreachable),
        withFigures(row("c", QStringLiteral("car park"), DeviceRowState::Stale), 300, 0, 300,
                    {200, 100}),
        withFigures(row("d", QStringLiteral("Dock"), DeviceRowState::WrongPassword), 20, 20,
                    std::nullopt, {0, 20}),
        withFigures(row("e", QStringLiteral("east gate"), DeviceRowState::Current), 7, 3, 0,
                    {4, 3}),
    });
}

// A column and direction to sort by, with the device ids expected from top to bottom.
struct SortCase
{
    const char* name;
    int column;
    Qt::SortOrder order;
    std::vector<const char*> devices; // ids, top row first
};

class OverviewSort : public ::testing::TestWithParam<SortCase>
{
};

// Sorts through the table, as a click on a header does, and reads the ids through the proxy, since
// the order on screen is the proxy's and not the model's.
TEST_P(OverviewSort, ByEveryColumn)
{
    const SortCase& c = GetParam();
    COverviewPage page;
    page.setOverview(sortFixture());
    page.table()->sortByColumn(c.column, c.order);
    QSortFilterProxyModel* sorted = page.sortedModel();
    std::vector<std::string> shown;
    for (int i = 0; i < sorted->rowCount(); ++i)
        shown.push_back(
            sorted->index(i, 0).data(COverviewModel::DeviceIdRole).toString().toStdString());
    // The expected ids become std::string first, so that text is compared and not pointers.
    EXPECT_EQ(shown, std::vector<std::string>(c.devices.begin(), c.devices.end()));
}

// Trend, descending: "e" is new, "a" rose from 50 to 100, "c" is level, and "b" and "d" have no
// trend and stay in insertion order. By day the last entries count: none, 3, 20, 90, 100. In the
// name order a case-sensitive sort would put "Dock" before "b lobby".
INSTANTIATE_TEST_SUITE_P(
    Overview, OverviewSort,
    ::testing::Values(
        // Case-insensitive, as a person reads names.
        SortCase{"Name", COverviewModel::DeviceColumn, Qt::AscendingOrder, {"b", "a", "c", "d", "e"}},
        // What needs attention first; equal states keep the registry's order.
        SortCase{"State", COverviewModel::StateColumn, Qt::AscendingOrder, {"d", "b", "c", "a", "e"}},
        // A device without figures is below every count, zero included.
        SortCase{"Today", COverviewModel::TodayColumn, Qt::AscendingOrder, {"b", "c", "e", "a", "d"}},
        SortCase{"TotalDescending", COverviewModel::TotalColumn, Qt::DescendingOrder,
                 {"c", "a", "d", "e", "b"}},
        // New (nothing before) above any rise; no trend at all below any fall.
        SortCase{"Trend", COverviewModel::TrendColumn, Qt::DescendingOrder, {"e", "a", "c", "b", "d"}},
        // The sparkline by its last day.
        SortCase{"ByDay", COverviewModel::ByDayColumn, Qt::AscendingOrder, {"b", "e", "d", "a", "c"}}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

// Digits compare as numbers and case does not matter. Character by character, "Camera 10" would
// come before "camera 2". The rows go in as 10, 2, 1, so an unsorted table fails too.
TEST(OverviewPage, NamesSortAsAPersonReadsThem)
{
    COverviewPage page;
    page.setOverview(overviewOf({row("10", QStringLiteral("Camera 10"), DeviceRowState::Current),
                                 row("2", QStringLiteral("camera 2"), DeviceRowState::Current),
                                 row("1", QStringLiteral("Camera 1"), DeviceRowState::Current)}));
    page.table()->sortByColumn(COverviewModel::DeviceColumn, Qt::AscendingOrder);
    QStringList shown;
    for (int i = 0; i < page.sortedModel()->rowCount(); ++i)
        shown << page.sortedModel()->index(i, 0).data().toString();
    EXPECT_EQ(shown, (QStringList{"Camera 1", "camera 2", "Camera 10"}));
}

// ---- The sparkline ------------------------------------------------------------------------

struct SparkCase
{
    // One list of daily counts with both of its renderings: the sentence that is read out and the
    // points that are drawn.
    const char* name;
    std::vector<std::int64_t> perDay;
    const char* words;
    QVector<QPointF> points; // in a 100 x 10 area at the origin
};

class Sparkline : public ::testing::TestWithParam<SparkCase>
{
};

// Tests the two static functions directly, without a table or any painting, so the geometry can be
// compared as exact numbers.
TEST_P(Sparkline, PointsAndWords)
{
    const SparkCase& c = GetParam();
    EXPECT_EQ(COverviewModel::sparklineText(c.perDay), QString::fromUtf8(c.words));
    // Copied one by one because std::int64_t and qlonglong can be different types of the same
    // width, as on 64-bit Linux, and the lists do not convert.
    QVector<qlonglong> days;
    for (std::int64_t n : c.perDay)
        days << n;
    const QVector<QPointF> points = CSparklineDelegate::points(days, QRectF(0, 0, 100, 10));
    // Stops the test on a different count, as the loop below indexes both lists with the same i.
    ASSERT_EQ(points.size(), c.points.size());
    for (int i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x(), c.points[i].x(), 1e-9) << i;
        EXPECT_NEAR(points[i].y(), c.points[i].y(), 1e-9) << i;
    }
}

// The days spread evenly over the width, and y grows downwards, so the highest day lies at 0 and
// the lowest at 10. In Week the range is 340 - 120 = 220, and the last day is 90 above the lowest:
// 10 - 10 * 90 / 220, about 5.9. Equal days have a range of 0, which cannot be divided by, so they
// lie at half height. A single day has no spacing and sits in the centre at x 50; no days give no
// points.
INSTANTIATE_TEST_SUITE_P(
    Overview, Sparkline,
    ::testing::Values(
        SparkCase{"Week", {120, 340, 210}, "3 days, 120 to 340 a day, last 210",
                  {{0, 10}, {50, 0}, {100, 10 - 10 * 90.0 / 220}}},
        SparkCase{"AllEqualIsAFlatMiddleLine", {7, 7}, "2 days, 7 to 7 a day, last 7",
                  {{0, 5}, {100, 5}}},
        SparkCase{"OneDay", {5}, "1 day, 5 to 5 a day, last 5", {{50, 5}}},
        SparkCase{"Nothing", {}, "No figures by day yet", {}}),
    [](const ::testing::TestParamInfo<SparkCase>& info) { return std::string(info.param.name); });

// Blue pixels of the sparkline in one cell of the drawn table.
int sparkPixels(QTableView& table, int viewRow)
{
    // The row is the one on screen, looked up through the table's own model, which is the sorted
    // one. visualRect answers in viewport coordinates, so the picture is grabbed from the viewport
    // as well.
    const QRect cell = table.visualRect(table.model()->index(viewRow, COverviewModel::ByDayColumn));
    const QImage image = table.viewport()->grab(cell).toImage();
    int n = 0;
    // Runs over the image's own size, which is larger than the cell's rectangle on a scaled
    // display.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Strong blue that clearly exceeds red. Greys and white have about equal parts of
            // both, so text and grid lines are not counted.
            const QColor p = image.pixelColor(x, y);
            if (p.blue() > 150 && p.blue() > p.red() + 60)
                ++n;
        }
    return n;
}

TEST(OverviewPage, SparklineIsDrawnOnlyWhereThereAreFigures)
{
    COverviewPage page;
    // Wide enough for the By day column to be in view; a cell outside the viewport would yield no
    // pixels to count.
    page.resize(1200, 400);
    page.setOverview(overviewOf(
        {withFigures(row("a", QStringLiteral("A"), DeviceRowState::Current), 30, 5, 20, {5, 20, 5}),
         row("b", QStringLiteral("B"), DeviceRowState::Waiting)}));
    page.show();
    // A loose lower bound, because smoothing and scaling change the exact number. The row without
    // figures must have none at all.
    EXPECT_GT(sparkPixels(*page.table(), 0), 20);
    EXPECT_EQ(sparkPixels(*page.table(), 1), 0);
}

// ---- What a screen reader hears -----------------------------------------------------------

TEST(OverviewPage, ScreenReaderReadsEveryCellAndTheRowAsAWhole)
{
    COverviewPage page;
    page.resize(1200, 400);
    // 420 against 300 gives the 40 % in the description. The days are independent of the total and
    // give "120 to 340 a day, last 210".
    DeviceRow r = withFigures(row("a", QStringLiteral("Entrance"), DeviceRowState::Stale), 420,
                              12, 300, {120, 340, 210});
    r.topType = "linedetection";
    page.setOverview(overviewOf({r, row("b", QStringLiteral("Car park"), DeviceRowState::Waiting)}),
                     kNow);
    page.show();
    // Asks Qt's accessibility layer rather than the model, so this covers what the view really
    // passes on to a screen reader.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(page.table());
    ASSERT_NE(table, nullptr);
    QAccessibleTableInterface* cells = table->tableInterface();
    ASSERT_NE(cells, nullptr);
    ASSERT_EQ(cells->rowCount(), 2);
    // Also shows that no column is missing from the accessible table; the cells below are
    // addressed by the model's column numbers.
    ASSERT_EQ(cells->columnCount(), COverviewModel::ColumnCount);
    const auto name = [&](int r, int c) { return cells->cellAt(r, c)->text(QAccessible::Name); };
    EXPECT_EQ(name(0, COverviewModel::StateColumn), QStringLiteral("Stale: figures of 14:05"));
    EXPECT_EQ(name(0, COverviewModel::ByDayColumn),
              QStringLiteral("3 days, 120 to 340 a day, last 210"));
    EXPECT_EQ(name(1, COverviewModel::ByDayColumn), QStringLiteral("No figures by day yet"));
    // The device cell's description carries the entire row: state, period count, last day, trend,
    // days and most frequent type, in that order. One stop in the first column is therefore enough
    // to hear it all.
    EXPECT_EQ(cells->cellAt(0, COverviewModel::DeviceColumn)->text(QAccessible::Description),
              QStringLiteral("Stale: figures of 14:05, 420 events (Last 7 days, 19–25 Dec), "
                             "12 today so far, "
                             "▲ 40 % vs the same time 7 days earlier, 3 days, 120 to 340 a day, "
                             "last 210, most frequent: Line Crossing"));
    EXPECT_EQ(table->text(QAccessible::Name), QStringLiteral("Devices"));
}

// Tab goes as the eye reads: the period, Refresh, Export, the table (Cancel only while a round
// runs; a custom range's days only when picked).
TEST(OverviewPage, TabGoesThroughTheButtonsToTheTable)
{
    // The page sits in a window as it would in use. The window is shown and made active before any
    // key is sent, because QApplication::focusWidget only reports focus within the active window.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* page = new COverviewPage(&window);
    layout->addWidget(page);
    page->setOverview(sortFixture(), kNow);
    window.show();
    QApplication::setActiveWindow(&window);
    QWidget* periodBox = page->periodPicker()->periodBox();
    periodBox->setFocus();
    // Stops here if the focus did not arrive; the Tab steps below send their keys to whichever
    // widget has it.
    ASSERT_EQ(QApplication::focusWidget(), periodBox);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->refreshButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->exportButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->table());
    // A round disables Refresh and brings up Cancel, so going back from Cancel has to skip Refresh
    // and land on the period.
    page->setRoundRunning(true);
    page->cancelButton()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), periodBox) << "Refresh is disabled while a round runs";

    // A custom range brings up its date fields, and the first of them comes directly after the
    // period box. The round is still marked as running at this point.
    page->setPeriodChoice(EventDashboard::PeriodChoice::custom(QDate(2026, 12, 1), QDate(2026, 12, 7)));
    periodBox->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->periodPicker()->fromEdit());
}

// ---- A way forward from a failed row ------------------------------------------------------

struct FixCase
{
    // One failure and the button it should bring up, if any.
    const char* name;
    DeviceRowState state;
    DeviceRowState failure; // the last round's, for a Stale row
    // The number sent with fixRequested: 0 goes with the password button, 1 with the certificate
    // button.
    int fix;                // -1: no button
    const char* button;
};

class RowFix : public ::testing::TestWithParam<FixCase>
{
};

// The selected row's failure offers what the dashboard's banner and the device list offer; the
// keyboard reaches it from the table, and it asks for that row's device.
TEST_P(RowFix, TheSelectedRowsFailureOffersItsFix)
{
    const FixCase& c = GetParam();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* page = new COverviewPage(&window);
    layout->addWidget(page);
    DeviceRow failing = row("bad", QStringLiteral("Dock"), c.state);
    failing.failureState = c.failure;
    // A Stale row is one that still has older figures, so it gets some; the other states are
    // tested without.
    if (c.state == DeviceRowState::Stale)
        failing = withFigures(failing, 10, 1, 5);
    page->setOverview(overviewOf({withFigures(row("ok", QStringLiteral("Entrance"),
                                                  DeviceRowState::Current),
                                              10, 1, 5),
                                  failing}),
                      kNow);
    window.show();
    QApplication::setActiveWindow(&window);
    // The first row is selected without anyone asking for it. This must hold for the next check to
    // say anything about a current row.
    ASSERT_EQ(page->selectedDevice(), "ok");
    // isHidden looks at the button's own flag, whereas isVisible would also depend on its parents
    // being shown.
    EXPECT_TRUE(page->fixButton()->isHidden()) << "a current row has nothing to fix";
    page->selectDevice("bad");
    // Failures that the user cannot settle from here, such as an unreachable device, offer
    // nothing, and the rest of the test needs a button.
    if (c.fix < 0) {
        EXPECT_TRUE(page->fixButton()->isHidden());
        return;
    }
    ASSERT_FALSE(page->fixButton()->isHidden());
    EXPECT_EQ(page->fixButton()->text(), QString::fromUtf8(c.button));
    // The button's text does not say which device it is for, so the accessible name adds the
    // device's name.
    EXPECT_EQ(page->fixButton()->accessibleName(), QString::fromUtf8(c.button) + " (Dock)");
    page->table()->setFocus();
    QTest::keyClick(page->table(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->fixButton());
    // Connected before the key press, or the signal would be missed.
    QSignalSpy asked(page, &COverviewPage::fixRequested);
    QTest::keyClick(page->fixButton(), Qt::Key_Space);
    ASSERT_EQ(asked.count(), 1);
    // The signal carries the device's id, not the name on screen or a row number, so sorting
    // cannot send it to another device.
    EXPECT_EQ(asked[0][0].toString(), QStringLiteral("bad"));
    EXPECT_EQ(asked[0][1].toInt(), c.fix);
    // Back on a row without a failure the button goes and the keyboard stays on the page.
    page->selectDevice("ok");
    EXPECT_TRUE(page->fixButton()->isHidden());
    // The focused button has just been hidden. Without a deliberate move the focus would go
    // wherever Qt's Tab order leads; it must return to the table the user came from.
    EXPECT_EQ(QApplication::focusWidget(), page->table());
}

// StaleWrongPassword gets its button from the failure of the last round, since Stale by itself
// says nothing about a password. Waiting with no failure before it has nothing to offer.
INSTANTIATE_TEST_SUITE_P(
    Overview, RowFix,
    ::testing::Values(
        FixCase{"WrongPassword", DeviceRowState::WrongPassword, DeviceRowState::WrongPassword, 0,
                "Enter password…"},
        FixCase{"NoPassword", DeviceRowState::NoPassword, DeviceRowState::NoPassword, 0,
                "Enter password…"},
        FixCase{"StaleWrongPassword", DeviceRowState::Stale, DeviceRowState::WrongPassword, 0,
                "Enter password…"},
        FixCase{"Untrusted", DeviceRowState::Untrusted, DeviceRowState::Untrusted, 1,
                "Trust certificate…"},
        FixCase{"Unreachable", DeviceRowState::Unreachable, DeviceRowState::Unreachable, -1, ""},
        FixCase{"DeviceError", DeviceRowState::Failed, DeviceRowState::Failed, -1, ""},
        FixCase{"Waiting", DeviceRowState::Waiting, DeviceRowState::Current, -1, ""}),
    [](const ::testing::TestParamInfo<FixCase>& info) { return std::string(info.param.name); });

// ---- The site's total and a refresh -------------------------------------------------------

TEST(OverviewPage, SiteTotalAndHowManyAreNotCurrent)
{
    // Sums of the fixture: 100 + 300 + 20 + 7 = 427 events, and 5 + 0 + 20 + 3 = 28 today. The
    // trend leaves out "d": 407 against 50 + 300 + 0 = 350 is 16 %, whereas its 20 events would
    // wrongly make it 22 %. Not current are "b", "c" and "d".
    COverviewPage page;
    // The wrong-password row has no previous period: the site's trend compares the others.
    page.setOverview(sortFixture(), kNow);
    EXPECT_EQ(page.totalLabel()->text(),
              QStringLiteral("Site total (Last 7 days, 19–25 Dec): 427 events · today so far: 28 · "
                             "▲ 16 % vs the same time 7 days earlier"));
    EXPECT_EQ(page.summaryLabel()->text(), QStringLiteral("3 of 5 devices not current."));
    // While a round runs, Refresh is off, Cancel is shown and the page reports a pending search;
    // all three must go back when it ends.
    page.setRoundRunning(true);
    EXPECT_FALSE(page.refreshButton()->isEnabled());
    EXPECT_FALSE(page.cancelButton()->isHidden());
    EXPECT_TRUE(page.isSearchPending());
    SiteOverview asking = sortFixture();
    // Being asked is counted separately from the state: the unreachable "b" stays among the three
    // not current and adds the second sentence.
    asking.rows[1].asking = true;
    page.setOverview(asking);
    EXPECT_EQ(page.summaryLabel()->text(),
              QStringLiteral("3 of 5 devices not current. Asking 1 device…"));
    page.setRoundRunning(false);
    EXPECT_TRUE(page.refreshButton()->isEnabled());
    EXPECT_TRUE(page.cancelButton()->isHidden());
    EXPECT_FALSE(page.isSearchPending());

    // With no device that has figures the total is a dash, as a 0 would claim a quiet site.
    page.setOverview(overviewOf({row("x", QStringLiteral("X"), DeviceRowState::Waiting)}), kNow);
    EXPECT_EQ(page.totalLabel()->text(), QStringLiteral("Site total (Last 7 days, 19–25 Dec): —"));
}

TEST(OverviewPage, ARefreshKeepsTheSortAndTheSelectedDevice)
{
    COverviewPage page;
    page.setOverview(sortFixture());
    page.table()->sortByColumn(COverviewModel::TotalColumn, Qt::DescendingOrder);
    page.selectDevice("d");
    // The selection has to be in place first, or the checks after the refresh would prove nothing.
    ASSERT_EQ(page.selectedDevice(), "d");

    // The same devices with new figures: "d" now has the most.
    SiteOverview next = sortFixture();
    // Index 3 is "d" in insertion order, not in the sorted view. Its total rises from 20 to 1000,
    // which moves it from third to first.
    next.rows[3].total = 1000;
    page.setOverview(next);
    EXPECT_EQ(page.selectedDevice(), "d");
    // The current row moved along with the device; a selection kept by row number would now be on
    // another one.
    EXPECT_EQ(page.table()->currentIndex().row(), 0);
    EXPECT_EQ(page.table()->horizontalHeader()->sortIndicatorSection(), COverviewModel::TotalColumn);

    // A device added (the rows are new): the selection follows the device.
    next.rows.push_back(withFigures(row("f", QStringLiteral("Far"), DeviceRowState::Current), 500,
                                    0, 400));
    // The number of rows differs this time, so the table's contents cannot simply be updated in
    // place. With 500 events "f" belongs between "d" with 1000 and "c" with 300, which shows that
    // the sort was applied to the new rows too.
    page.setOverview(next);
    EXPECT_EQ(page.selectedDevice(), "d");
    EXPECT_EQ(page.table()->currentIndex().data(COverviewModel::DeviceIdRole).toString(),
              QStringLiteral("d"));
    EXPECT_EQ(page.sortedModel()->index(1, 0).data(COverviewModel::DeviceIdRole).toString(),
              QStringLiteral("f"));
}

// The Export menu's three formats write the rows the page shows; a file that cannot be written
// says why and leaves nothing behind.
TEST(OverviewPage, ExportsWriteTheRowsShown)
{
    COverviewPage page;
    page.setOverview(sortFixture());
    // Checked first because the next line uses the menu.
    ASSERT_NE(page.exportButton()->menu(), nullptr);
    EXPECT_EQ(page.exportButton()->menu()->actions().size(), 3);
    // Removes itself and the exported files when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // exportTo is given nothing but the path, so the extension decides the format.
    for (const char* extension : {"csv", "pdf", "png"}) {
        SCOPED_TRACE(extension);
        const QString path = dir.filePath(QStringLiteral("overview.") + extension);
        QString error;
        EXPECT_TRUE(page.exportTo(path, error)) << error.toStdString();
        // A rough floor that catches an empty or barely started file; the contents are looked at
        // for the CSV alone.
        EXPECT_GT(QFileInfo(path).size(), 100);
    }
    QFile csv(dir.filePath(QStringLiteral("overview.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    // "Atrium" has no figures and must be in the file all the same.
    for (const char* name : {"b lobby", "Atrium", "car park", "Dock", "east gate"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(name))) << name;

    // The folder "missing" is never created, so opening the file fails whatever rights the test
    // runs with.
    const QString nowhere = dir.filePath(QStringLiteral("missing/overview.csv"));
    QString error;
    // A failure has to be reported both ways, by the result and by a message for the user, and
    // must not leave a file at the path.
    EXPECT_FALSE(page.exportTo(nowhere, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

} // namespace
