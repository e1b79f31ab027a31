// Widget tests of the dashboard view: empty state, bars, lines and legend, task table, event
// filter.
#include "ViewTestSupport.h"

#include "EventDashboard/logical/EventDashboardMgr.h"
#include "EventDashboard/ui/ChartPanel.h"
#include "EventDashboard/ui/DashboardBanner.h"
#include "EventDashboard/ui/PeriodPicker.h"
#include "Pelgast/ErrorInfoMgr.h"
#include "Trelvon/BARecords.h"
#include "resources/EventDashResources.h"

#include <QAccessible>
#include <QDialog>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QKeyEvent>
#include <QEvent>
#include <QLayout>
#include <QPushButton>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTranslator>

#include <cstring>

using namespace viewtest;
using EventDashboard::CEventSearchMgr;

namespace {

// Display keys of the catalogue, as the view shows them without a language file.
const char* const kFirst15DisplayKeys[15] = {"CrossTheCordonzUkSOYzrSg",
                                             "IntrusionDetection",
                                             "RegionEntranceDetection",
                                             "RegionExitingDetection",
                                             "LoiteringDetection",
                                             "StopTestingMF8GGFLC",
                                             "UnattendedBaggageDetection",
                                             "ObjectRemovalDetection",
                                             "AndTesting",
                                             "KeyPersonGettingUpAlarm",
                                             "BrokenLineClimbingAlarm",
                                             "LeaveDetection",
                                             "ToiletTimeoutDetectibQLMdfqE",
                                             "SoundIntensityMutationDetection",
                                             "NumberOfAbnormallNdBrLJxDA"};

// Matched character for character against each swatch's styleSheet(), so the differences in white
// space count: the third sheet is indented with a tab, and some have no space after the colon.
// Index i belongs to kSwatchNames[i]. The sheets hold only until the legend is filled; after that
// a swatch carries a pixmap and an empty sheet, which LegendKeysShowTheLinesPatternAndMarker
// checks.
const char* const kSwatchSheets[15] = {
    "QLabel\n{\n    background-color: #4390FA;\n}", "QLabel\n{\n    background-color: #BAD7FF;\n}",
    "QLabel\n{\n\tbackground-color: #FAA643;\n}",   "QLabel\n{\n    background-color: #DCF56C;\n}",
    "QLabel\n{\n    background-color:#00C020;\n}",  "QLabel\n{\n    background-color: #AE47FF;\n}",
    "QLabel\n{\n    background-color: #D11F24;\n}", "QLabel\n{\n    background-color: #9E9E9E;\n}",
    "QLabel\n{\n    background-color:#FFFF00;\n}",  "QLabel\n{\n    background-color: #6a5acd;\n}",
    "QLabel\n{\n    background-color: #78B0FF;\n}", "QLabel\n{\n    background-color: #E0EDFF;\n}",
    "QLabel\n{\n    background-color: #FCE188;\n}", "QLabel\n{\n    background-color:#FAF4E8;\n}",
    "QLabel\n{\n    background-color:#32F93A;\n}"};

// Sets the counts alone; whatever else the result type holds keeps its default.
Trelvon::BAResultByEventType typeResult(const Trelvon::EventCountMap& counts)
{
    Trelvon::BAResultByEventType result;
    result.mapEventCount = counts;
    return result;
}

// One time bucket. The text goes in as it is, so a test can pass a time without a "T" or with
// another UTC offset and see how the view reads the date from it.
Trelvon::BAResultEventType bucket(const std::string& time, const Trelvon::EventCountMap& counts)
{
    Trelvon::BAResultEventType b;
    b.strTime = time;
    b.mapEventCount = counts;
    return b;
}

// The ID is derived from the name ("North gate" gives "North gate-id"), so an unnamed task still
// has a non-empty ID, "-id". That lets the table test tell an empty name from an empty task.
Trelvon::BAResultTask task(const std::string& name, const Trelvon::EventCountMap& counts)
{
    Trelvon::BAResultTask t;
    t.strTaskID = name + "-id";
    t.strTaskName = name;
    t.mapEventCount = counts;
    return t;
}

// Builds the time relative to today, because the view's periods end today and a fixed date would
// soon fall outside them. dayText(0) is today at midnight with offset +08:00; dayText(2, "") is
// the bare date of the day before yesterday.
std::string dayText(int daysAgo, const char* suffix = "T00:00:00+08:00")
{
    return QDate::currentDate()
               .addDays(-daysAgo)
               .toString(QStringLiteral("yyyy-MM-dd"))
               .toStdString() +
           suffix;
}

// Takes the common base class, so that the bar chart and the line chart go through the same check.
QStringList categoriesOf(const Zentora::CXYChartBaseWithZoom& chart)
{
    return chart.categories();
}

// Reads the first series only, as the bar chart puts its bars into one. With no series it returns
// an empty vector, so a comparison fails with readable values instead of calling front() on an
// empty container.
std::vector<double> barValues(const CEventDashboardMultiBarChart& chart)
{
    const auto& series = chart.chartData().series;
    return series.empty() ? std::vector<double>() : series.front().values;
}

// GoogleTest builds a new fixture for each test, so no test inherits another's view. SetUp does
// not show the view: tests that read geometry, painted content or hover state call show() and
// processEvents() themselves. The pointer is owning, so a test may also reset it and build a view
// under other conditions, such as a translator installed first.
class ViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view = std::make_unique<CEventDashboardDlg>();
        view->resize(1920, 1077);
    }
    // Hands results straight to the view, without a search or a device. The selection comes first
    // here because every test needs one, while the results default to empty; presentResults takes
    // it last.
    void present(const SetupParameters& param, const Trelvon::BAResultByTime& byTime = {},
                 const Trelvon::BAResultByEventType& byType = {},
                 const Trelvon::BAResultByTask& byTask = {})
    {
        view->presentResults(byTime, byType, byTask, param);
    }
    std::unique_ptr<CEventDashboardDlg> view;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Empty state

TEST_F(ViewTest, NewViewShowsTheEmptyStateAndDoesNotSearch)
{
    // Nothing was counted yet: no zero and no statistics date.
    EXPECT_EQ(labelText(*view, "m_pLabelCountNum"), QStringLiteral("NoSettingsYet"));
    // labelText also returns an empty string when the label is missing, but child() has then
    // already recorded a failure, so a renamed label cannot pass as an empty one.
    EXPECT_EQ(labelText(*view, "m_pLabelStatisticTime"), QString());

    TarnelGUIToolkit::CTableWidget* pTable = table(*view);
    // child() records a non-fatal failure and returns null when the widget is missing. The ASSERT
    // ends the test at that point, before the pointer is used.
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(pTable->RowCount(), 0);
    EXPECT_EQ(pTable->tableModel()->headerLabels(),
              (QStringList{"Task", "DISrACWDGYpcjcygGB", "RlDEpLwyacQciTuaX"}));
    EXPECT_EQ(pTable->columnWidth(0), 200);
    EXPECT_EQ(pTable->columnWidth(1), 180);

    CEventDashboardMultiBarChart* pBar = barChart(*view);
    ASSERT_NE(pBar, nullptr);
    QStringList defaultNames;
    for (const char* key : kFirst15DisplayKeys)
        defaultNames << QString::fromLatin1(key);
    // Before any selection the axis already names the first fifteen types of the catalogue, in
    // catalogue order, though there is no series to draw. The fixed Y axis goes with that: without
    // values there is nothing to scale to.
    EXPECT_EQ(categoriesOf(*pBar), defaultNames);
    EXPECT_TRUE(pBar->chartData().series.empty());
    EXPECT_TRUE(pBar->isYAxisFixed());
    // No client.ini: the desktop layout, which keeps the chart kit's own margins.
    EXPECT_NE(pBar->chartMargin(), QMargins(60, 60, 60, 133));
    EXPECT_EQ(pBar->maxZoomXSize(), 24);

    CEventDashboardLineChart* pLine = lineChart(*view);
    ASSERT_NE(pLine, nullptr);
    // Seven dates, since the default period is seven days (Is7days is checked below).
    EXPECT_EQ(categoriesOf(*pLine), lastDays(7));
    EXPECT_TRUE(pLine->chartData().series.empty());
    EXPECT_TRUE(pLine->isYAxisFixed());

    // hiddenInView asks isHidden(), not isVisible(). This view has not been shown, so isVisible()
    // would be false for every child and prove nothing; isHidden() is true only for a widget that
    // is itself kept hidden.
    EXPECT_TRUE(hiddenInView(child<QWidget>(*view, "widget_11")));
    for (int i = 0; i < 15; ++i) {
        EXPECT_TRUE(hiddenInView(child<QLabel>(*view, kSwatchNames[i]))) << i;
        EXPECT_TRUE(hiddenInView(child<QLabel>(*view, kTitleNames[i]))) << i;
    }

    EXPECT_FALSE(view->refreshTimer().isActive());
    EXPECT_EQ(view->setupParameters().EventType, 32767); // the settings table is empty
    EXPECT_TRUE(view->setupParameters().Is7days);
    EXPECT_TRUE(view->setupParameters().IsHalfHour);
    // A new view is expected to find a search manager in place. SearchIsSkippedWithoutAManager
    // deletes that instance to reach the opposite case.
    EXPECT_NE(TarnelGUIToolkit::CObjectSingleton<CEventSearchMgr>::getInstance(), nullptr);
}

// No translator is installed, so the labels show their untranslated source texts. The legend is
// still unfilled here, which is why the swatches have their coloured sheets.
TEST_F(ViewTest, FormKeepsTheLegendColoursAndFixedTexts)
{
    EXPECT_EQ(view->objectName(), QStringLiteral("EventDashboardDlg"));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Form"));
    for (int i = 0; i < 15; ++i) {
        QLabel* swatch = child<QLabel>(*view, kSwatchNames[i]);
        ASSERT_NE(swatch, nullptr);
        EXPECT_EQ(swatch->styleSheet(), QString::fromLatin1(kSwatchSheets[i])) << i;
        // The square size belongs to the unfilled legend. Once lines are shown, a swatch becomes
        // wider than it is high.
        EXPECT_EQ(swatch->size(), QSize(10, 10));
    }
    EXPECT_EQ(labelText(*view, "m_pLabelEventCount"), QStringLiteral("HVPztbIpGtGwTNEBGw"));
    EXPECT_EQ(labelText(*view, "m_pLabLineTitle"), QStringLiteral("ZciKMEDrkYrxDMsFP"));
    EXPECT_EQ(labelText(*view, "m_pLabelEventTime"), QStringLiteral("EventTime"));
    EXPECT_EQ(labelText(*view, "m_pLabBarTitle"), QStringLiteral("CCvfNDIqCXAmHaWfwf"));
    EXPECT_EQ(labelText(*view, "m_pLabelRiskAssessment"), QStringLiteral("TrRBgmngXNGrJSiHd"));
}

// The dialog must be one object for the life of the view: it exists hidden from the start, a click
// shows it, and hiding it and clicking again shows the same one. A dialog made anew for each click
// would raise the count of direct QDialog children above one.
TEST_F(ViewTest, SetupButtonShowsTheSameDialogEveryTime)
{
    if (!view->setupDlg())
        GTEST_SKIP() << "built without the setup dialog";
    QDialog* dialog = view->findChild<QDialog*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(dialog, nullptr);
    // Both sides are compared as plain addresses, so the line needs no knowledge of how the two
    // pointer types relate.
    EXPECT_EQ(static_cast<void*>(view->setupDlg()), static_cast<void*>(dialog));
    EXPECT_TRUE(dialog->isHidden());
    QPushButton* button = child<QPushButton>(*view, "m_pBtnSetup");
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_FALSE(dialog->isHidden());
    dialog->hide();
    button->click();
    EXPECT_FALSE(dialog->isHidden());
    EXPECT_EQ(view->findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    dialog->hide();
}

// ---------------------------------------------------------------------------------------------
// Bars and total

TEST_F(ViewTest, BarsComeInDescendingKeyTextWithZeroBarsAfter)
{
    // One selection with its reported counts, and what the bars and the total must then be.
    struct Case
    {
        const char* name;
        std::vector<std::string> selected;
        Trelvon::EventCountMap counts;
        QStringList bars;           // display keys, in bar order
        std::vector<double> values; // as handed to the kit (zero bars as slivers)
        const char* total;
    };
    // Reported and selected keys come first, in descending text order, even when their count is 0;
    // selected keys without a report follow in selection order. In the second case
    // "regionEntrance" > "loitering" > "fielddetection" gives 3, 5, 1, then unreported
    // "linedetection" as 0.05. In the last, "fielddetection" was reported with 0 and so stands
    // before "linedetection", although its text is smaller.
    const std::vector<Case> cases = {
        {"descending key text, unselected dropped",
         {"linedetection", "fielddetection"},
         {{"fielddetection", 4}, {"linedetection", 9}, {"loitering", 2}},
         {"CrossTheCordonzUkSOYzrSg", "IntrusionDetection"},
         {9, 4},
         "Total13"},
        {"order by text, not by count",
         {"linedetection", "fielddetection", "regionEntrance", "loitering"},
         {{"fielddetection", 1}, {"loitering", 5}, {"regionEntrance", 3}},
         {"RegionEntranceDetection", "LoiteringDetection", "IntrusionDetection",
          "CrossTheCordonzUkSOYzrSg"},
         {3, 5, 1, 0.05},
         "Total9"},
        {"unreported types as slivers in selection order",
         {"linedetection", "loitering", "parking"},
         {{"parking", 2}},
         {"StopTestingMF8GGFLC", "CrossTheCordonzUkSOYzrSg", "LoiteringDetection"},
         {2, 0.05, 0.05},
         "Total2"},
        {"attendedBaggage without Object Removal selected counts nowhere",
         {"linedetection"},
         {{"attendedBaggage", 4}},
         {"CrossTheCordonzUkSOYzrSg"},
         {0.05},
         "Total0"},
        {"attendedBaggage never takes an unreported type's zero bar",
         {"linedetection", "fielddetection"},
         {{"attendedBaggage", 4}, {"linedetection", 1}},
         {"CrossTheCordonzUkSOYzrSg", "IntrusionDetection"},
         {1, 0.05},
         "Total1"},
        {"attendedBaggage adds to Object Removal's one bar",
         {"linedetection", "attendedBaggages"},
         {{"attendedBaggage", 4}, {"attendedBaggages", 1}, {"linedetection", 2}},
         {"CrossTheCordonzUkSOYzrSg", "ObjectRemovalDetection"},
         {2, 5},
         "Total7"},
        {"all reported counts zero",
         {"linedetection", "fielddetection"},
         {{"fielddetection", 0}},
         {"IntrusionDetection", "CrossTheCordonzUkSOYzrSg"},
         {0.05, 0.05},
         "Total0"},
    };
    // All cases run on the same view, so each one also checks that the bars of the case before it
    // are fully replaced.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        present(record(c.selected), {}, typeResult(c.counts));
        CEventDashboardMultiBarChart* pBar = barChart(*view);
        EXPECT_EQ(categoriesOf(*pBar), c.bars);
        EXPECT_EQ(barValues(*pBar), c.values);
        // The total adds the reported counts of the selected types and not the drawn heights: the
        // second case reads 3 + 5 + 1 = 9, with nothing added for the 0.05 sliver. In the sixth, 4
        // and 1 merge into one bar of 5, and with 2 the total is 7. Number and word touch because
        // the untranslated source text has no placeholder of its own.
        EXPECT_EQ(labelText(*view, "m_pLabelCountNum"), QString::fromLatin1(c.total));
        // Counts the selected types, whether or not the result mentions them.
        EXPECT_EQ(view->eventTypeCount(), static_cast<int>(c.selected.size()));
    }
}

// An empty type result clears the bars and puts the new selection on the axis in its given order,
// but leaves the number of the previous search standing.
TEST_F(ViewTest, EmptyTypeResultShowsEmptyCategoriesAndKeepsTheTotal)
{
    present(record({"linedetection", "fielddetection"}), {}, typeResult({{"linedetection", 7}}));
    // The starting point of the test: the last check, that Total7 is still shown, means something
    // only if it was shown before.
    ASSERT_EQ(labelText(*view, "m_pLabelCountNum"), QStringLiteral("Total7"));

    present(record({"loitering", "parking"}), {}, typeResult({}));
    CEventDashboardMultiBarChart* pBar = barChart(*view);
    EXPECT_EQ(categoriesOf(*pBar), (QStringList{"LoiteringDetection", "StopTestingMF8GGFLC"}));
    EXPECT_TRUE(pBar->chartData().series.empty());
    EXPECT_TRUE(pBar->isYAxisFixed());
    EXPECT_EQ(labelText(*view, "m_pLabelCountNum"), QStringLiteral("Total7"));
}

// 2147483647 is the largest 32-bit signed value. Two of them make 4294967294, which signed 32-bit
// arithmetic would turn into -2, so the sum has to be formed in a wider type. The sign before the
// number marks it as a lower bound.
TEST_F(ViewTest, TotalDoesNotWrapAroundPast32Bits)
{
    present(record({"linedetection", "fielddetection"}), {},
            typeResult({{"fielddetection", 2147483647}, {"linedetection", 2147483647}}));
    EXPECT_EQ(labelText(*view, "m_pLabelCountNum"), QStringLiteral("Total\u2265 4294967294"));
}

// The language's own words and the locale's digit groups, as the client sets them up.
TEST(ViewLanguage, TotalAndDateReadInTheUsersLanguage)
{
    // The .qm files are loaded from the resource path ":/i18n/", so the resources must be
    // registered before the first load.
    ASSERT_TRUE(EventDashResources::ensureRegistered());
    struct Case
    {
        const char* lang;
        const char* locale;
        const char* emptyTotal;
        const char* total;
        // What totalText gives for std::nullopt, a total that is not known: a dash in place of a
        // number, so that it cannot be mistaken for zero.
        const char* unknownTotal;
    };
    // Two cut counts: their sum is 64-bit, and marked as at least that.
    const Case cases[] = {
        {"en", "en_US", "No settings yet", "Total: \u2265 4,294,967,294", "Total: —"},
        {"de", "de_DE", "Noch keine Einstellungen", "Gesamt: \u2265 4.294.967.294", "Gesamt: —"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        QTranslator translator;
        // Loaded before anything global is changed: if the file is missing, the test returns here
        // with no translator installed and the default locale untouched.
        ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/eventdash_%1.qm").arg(c.lang)));
        // Translator and locale must both be in place before the view is built, because its texts
        // are checked right after construction.
        QCoreApplication::installTranslator(&translator);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        {
            // The inner block ends the view's life before the locale is restored and the
            // translator removed. Otherwise the removal would send a language change to a view
            // that is still alive.
            CEventDashboardDlg view;
            // Compared as UTF-8 strings, so that the comparison sign, the dash and the locale's
            // separators take part in the match.
            EXPECT_EQ(labelText(view, "m_pLabelCountNum").toStdString(), c.emptyTotal);
            EXPECT_EQ(labelText(view, "m_pLabelStatisticTime").toStdString(), "");
            view.presentResults(
                {}, typeResult({{"fielddetection", 2147483647}, {"linedetection", 2147483647}}), {},
                record({"linedetection", "fielddetection"}));
            EXPECT_EQ(labelText(view, "m_pLabelCountNum").toStdString(), c.total);
            const std::string unknown = view.totalText(std::nullopt).toStdString();
            EXPECT_EQ(unknown, c.unknownTotal);
        }
        // Back to the C locale set by runTests. The other tests expect digits without group
        // separators and would fail under the locale of the last case.
        QLocale::setDefault(QLocale::c());
        QCoreApplication::removeTranslator(&translator);
    }
}

// ---------------------------------------------------------------------------------------------
// Line chart and legend

TEST_F(ViewTest, LineChartDateLabelsCoverThePeriod)
{
    // The two flags give the four combinations of period and data; `days` is the number of labels
    // expected on the axis.
    struct Case
    {
        const char* name;
        bool is7Days;
        bool withBuckets;
        int days;
    };
    const std::vector<Case> cases = {
        {"7 days, no buckets", true, false, 7},
        {"31 days, no buckets", false, false, 31},
        {"7 days with buckets", true, true, 7},
        {"31 days with buckets", false, true, 31},
    };
    // The period switches between 7 and 31 days on one view, so labels left over from a longer
    // period would show up. For 31 days lastDays runs from 30 days ago to today, both included.
    // The labels do not depend on buckets; the series and the free Y axis do.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trelvon::BAResultByTime byTime;
        if (c.withBuckets)
            byTime.vecTimeResult = {bucket(dayText(0), {{"linedetection", 1}})};
        present(record({"linedetection"}, c.is7Days), byTime);
        CEventDashboardLineChart* pLine = lineChart(*view);
        EXPECT_EQ(categoriesOf(*pLine), lastDays(c.days));
        EXPECT_EQ(pLine->chartData().series.size(), c.withBuckets ? 1u : 0u);
        EXPECT_EQ(pLine->isYAxisFixed(), !c.withBuckets);
    }
}

// In a seven-day period the value index is 6 minus the days ago: dayText(6) fills index 0,
// dayText(4) index 2, dayText(2) index 4 and dayText(0) index 6. Dates without a bucket, or whose
// bucket lacks the key, read 0.
TEST_F(ViewTest, LineValuesComeFromTheFirstBucketOfEachDate)
{
    Trelvon::BAResultByTime byTime;
    byTime.vecTimeResult = {
        bucket(dayText(6), {{"linedetection", 2}, {"loitering", 1}}),
        bucket(dayText(4, "T00:00:00Z"), {{"loitering", 7}}),
        bucket(dayText(4), {{"loitering", 99}, {"linedetection", 99}}), // same date again: not read
        bucket(dayText(0, "T00:00:00-05:00"), {{"linedetection", 5}, {"attendedBaggage", 3}}),
        bucket(dayText(40), {{"linedetection", 50}}), // outside the period
        bucket(dayText(2, ""), {{"loitering", 4}}),   // no "T": the whole text is the date
    };
    // The date is the text before the "T", with no conversion between time zones: the buckets
    // ending in "Z" and "-05:00" stay on the day they are written with. The bucket of 40 days ago
    // matches no label and is dropped, so its 50 appears in no line.
    present(record({"loitering", "attendedBaggages", "linedetection"}), byTime);

    CEventDashboardLineChart* pLine = lineChart(*view);
    const auto& series = pLine->chartData().series;
    ASSERT_EQ(series.size(), 3u);
    // Lines follow the catalogue order of the selection, not the list order.
    EXPECT_EQ(series[0].name, QStringLiteral("CrossTheCordonzUkSOYzrSg"));
    EXPECT_EQ(series[0].values, (std::vector<double>{2, 0, 0, 0, 0, 0, 5}));
    EXPECT_EQ(series[1].name, QStringLiteral("LoiteringDetection"));
    EXPECT_EQ(series[1].values, (std::vector<double>{1, 0, 7, 0, 4, 0, 0}));
    // The "attendedBaggage" result form counts for row 8's line, as it does for its bar.
    EXPECT_EQ(series[2].name, QStringLiteral("ObjectRemovalDetection"));
    EXPECT_EQ(series[2].values, (std::vector<double>{0, 0, 0, 0, 0, 0, 3}));
}

// The legend follows the selection and not the data: only "linedetection" has a count here, yet
// all three selected types get an entry. The entries are filled from the first slot in catalogue
// order, whatever the order in the list.
TEST_F(ViewTest, LegendShowsOneEntryPerSelectedType)
{
    Trelvon::BAResultByTime byTime;
    byTime.vecTimeResult = {bucket(dayText(1), {{"linedetection", 1}})};
    present(record({"parking", "linedetection", "loitering"}), byTime);

    EXPECT_FALSE(hiddenInView(child<QWidget>(*view, "widget_11")));
    const QStringList titles = {"CrossTheCordonzUkSOYzrSg", "LoiteringDetection",
                                "StopTestingMF8GGFLC"};
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        QLabel* swatch = child<QLabel>(*view, kSwatchNames[i]);
        QLabel* title = child<QLabel>(*view, kTitleNames[i]);
        // Swatch and title of a slot are shown or hidden together; slots 0 to 2 are in use and the
        // other twelve must be hidden.
        EXPECT_EQ(hiddenInView(swatch), i >= 3);
        EXPECT_EQ(hiddenInView(title), i >= 3);
        if (i < 3) {
            EXPECT_EQ(title->text(), titles.at(i));
            EXPECT_EQ(title->toolTip(), titles.at(i));
        }
    }

    // A later search with fewer types hides the entries it does not use.
    present(record({"fielddetection"}), byTime);
    // "fielddetection" has no count in this result at all and still takes the first slot, since it
    // is the one selected type.
    EXPECT_FALSE(hiddenInView(child<QLabel>(*view, kSwatchNames[0])));
    EXPECT_EQ(labelText(*view, kTitleNames[0]), QStringLiteral("IntrusionDetection"));
    EXPECT_TRUE(hiddenInView(child<QLabel>(*view, kSwatchNames[1])));
    EXPECT_TRUE(hiddenInView(child<QLabel>(*view, kTitleNames[2])));
}

// The form has fifteen legend slots. One type more and the legend goes away as a whole, including
// its container, rather than leaving a line unnamed; the chart still draws all sixteen lines.
TEST_F(ViewTest, SixteenTypesShowLinesButNoLegend)
{
    std::vector<std::string> keys = {
        "linedetection", "fielddetection", "regionEntrance",    "regionExiting",
        "loitering",     "parking",        "unattendedBaggage", "attendedBaggages",
        "getUp",         "keyPersonGetUp", "advReachHeight",    "leavePosition",
        "toiletTarry",   "audioAbnormal",  "peopleNumChange",   "yardTarry"};
    Trelvon::BAResultByTime byTime;
    byTime.vecTimeResult = {bucket(dayText(0), {{"yardTarry", 6}})};
    present(record(keys), byTime);

    EXPECT_EQ(view->eventTypeCount(), 16);
    const auto& series = lineChart(*view)->chartData().series;
    ASSERT_EQ(series.size(), 16u);
    // The last key in the catalogue order of this selection is the last series, and its bucket is
    // today's, so the 6 stands at the end of its values.
    EXPECT_EQ(series[15].values.back(), 6.0);
    EXPECT_TRUE(hiddenInView(child<QWidget>(*view, "widget_11")));
    for (int i = 0; i < 15; ++i) {
        EXPECT_TRUE(hiddenInView(child<QLabel>(*view, kSwatchNames[i]))) << i;
        EXPECT_TRUE(hiddenInView(child<QLabel>(*view, kTitleNames[i]))) << i;
    }
}

namespace {

// One result key for each legend slot, in catalogue order. Tests take the first n of them, and key
// i then belongs to series i and legend slot i; reordering the list would break that pairing.
const std::vector<std::string> kFifteenKeys = {
    "linedetection",  "fielddetection",    "regionEntrance",   "regionExiting", "loitering",
    "parking",        "unattendedBaggage", "attendedBaggages", "getUp",         "keyPersonGetUp",
    "advReachHeight", "leavePosition",     "toiletTarry",      "audioAbnormal", "peopleNumChange"};

// A period of `days` days where every key has a count on every day.
Trelvon::BAResultByTime everyDay(const std::vector<std::string>& keys, int days)
{
    Trelvon::BAResultByTime byTime;
    // Counts down, so that the buckets are stored with the oldest day first and today last.
    for (int d = days - 1; d >= 0; --d) {
        Trelvon::EventCountMap counts;
        // The counts run from 1 to 40 and so are never zero, and they differ between neighbouring
        // days and keys, which keeps the lines apart. For d = 6 and k = 2: 42 + 10 = 52, 52 % 40 =
        // 12, count 13.
        for (size_t k = 0; k < keys.size(); ++k)
            counts[keys[k]] = static_cast<int>(1 + (d * 7 + k * 5) % 40);
        byTime.vecTimeResult.push_back(bucket(dayText(d), counts));
    }
    return byTime;
}

// The colour the swatch's key is drawn in: its most frequent opaque colour.
QColor swatchColour(const QLabel* swatch)
{
    // A swatch without a pixmap gives an image of size 0 x 0. The loops then count nothing and the
    // function returns an invalid colour.
    const QImage key = swatch->pixmap(Qt::ReturnByValue).toImage();
    QHash<QRgb, int> counts;
    // Only fully opaque pixels count. The smoothed edges of the line and marker are partly
    // transparent blends, and would otherwise add shades that are not the line's colour.
    for (int y = 0; y < key.height(); ++y)
        for (int x = 0; x < key.width(); ++x)
            if (qAlpha(key.pixel(x, y)) == 255)
                ++counts[key.pixel(x, y)];
    QRgb best = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return most > 0 ? QColor::fromRgb(best) : QColor();
}

// The runs of drawn pixels along the key's line, its marker included: one for a solid line.
int drawnRuns(const QLabel* swatch)
{
    // Looks along a single row of pixels through the line; a pattern shows there as gaps.
    const QImage key = swatch->pixmap(Qt::ReturnByValue).toImage();
    const int dpr = static_cast<int>(key.devicePixelRatio());
    const int y = key.height() / 2 - dpr; // the middle of the 2 px line
    int runs = 0;
    bool inRun = false;
    // A run starts where a drawn pixel follows an undrawn one, so the row 1 1 0 1 counts as 2.
    // Pixels at half opacity or less are taken as gaps, which keeps the soft ends of dashes from
    // joining them.
    for (int x = 0; x < key.width(); ++x) {
        const bool drawn = qAlpha(key.pixel(x, y)) > 128;
        if (drawn && !inRun)
            ++runs;
        inRun = drawn;
    }
    return runs;
}

// sendEvent delivers at once, so a test can check the effect on its next line. On a release the
// set of held buttons is empty, as Qt reports it for a real mouse once the button is up.
void mouse(QWidget* widget, QEvent::Type type)
{
    const QPoint at = widget->rect().center();
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// The swatch's pixels are compared with the colour the chart reports for the series, and not with
// a table of expected colours, so the test holds if the palette changes. Several values of n catch
// a legend whose colours depend on how many types are selected.
TEST_F(ViewTest, LegendSwatchesTakeTheirLinesColoursForAnyNumberOfTypes)
{
    for (size_t n : {1u, 2u, 3u, 15u}) {
        SCOPED_TRACE(n);
        // The first n keys, so that key i stands for both series i and slot i.
        const std::vector<std::string> keys(kFifteenKeys.begin(), kFifteenKeys.begin() + n);
        present(record(keys), everyDay(keys, 7));
        CEventDashboardLineChart* pLine = lineChart(*view);
        ASSERT_EQ(pLine->chartData().series.size(), n);
        for (size_t i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            const QLabel* swatch = child<QLabel>(*view, kSwatchNames[i]);
            EXPECT_FALSE(hiddenInView(swatch));
            // rgb() leaves transparency out, so only the hue and brightness of the two colours are
            // compared.
            EXPECT_EQ(swatchColour(swatch).rgb(), pLine->seriesColor(static_cast<int>(i)).rgb());
        }
    }
}

TEST_F(ViewTest, LegendKeysShowTheLinesPatternAndMarker)
{
    // Close colours are told apart by their pattern: the key in the legend shows it as the line
    // does (a solid line is one run of pixels through its marker, a dashed or dotted one several).
    present(record(kFifteenKeys), everyDay(kFifteenKeys, 7));
    // Shown and laid out first, because the widths and heights of the swatches are checked below.
    view->show();
    QApplication::processEvents();
    CEventDashboardLineChart* pLine = lineChart(*view);
    int patterned = 0;
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        const QLabel* swatch = child<QLabel>(*view, kSwatchNames[i]);
        ASSERT_FALSE(swatch->pixmap(Qt::ReturnByValue).isNull());
        EXPECT_TRUE(swatch->styleSheet().isEmpty()) << "no colour block behind the key";
        EXPECT_GT(swatch->width(), swatch->height()) << "a piece of line, not a square";
        const int runs = drawnRuns(swatch);
        // The chart decides what is expected: whichever style it reports for the line, the key has
        // to show the same kind of pattern.
        if (pLine->seriesLineStyle(i) == Qt::SolidLine) {
            EXPECT_EQ(runs, 1);
        } else {
            EXPECT_GT(runs, 1);
            ++patterned;
        }
        // The marker's middle is drawn in the line's colour.
        const QImage key = swatch->pixmap(Qt::ReturnByValue).toImage();
        // The pixel just above the centre falls on the marker. It must be opaque and in the line's
        // colour, which rules out a hollow marker or one in another colour.
        const QRgb middle = key.pixel(key.width() / 2, key.height() / 2 - 1);
        EXPECT_EQ(qAlpha(middle), 255);
        EXPECT_EQ(QColor(middle).rgb(), pLine->seriesColor(i).rgb());
    }
    // Slots 9 to 13 are five and slot 15 is the sixth. Without this count the test would pass even
    // if every line were solid and the patterned branch never ran.
    EXPECT_EQ(patterned, 6) << "colours 9 to 13 and 15 have a pattern";
}

TEST_F(ViewTest, LegendClickHidesALineDoubleClickShowsItAloneAndAgainShowsAll)
{
    const std::vector<std::string> keys(kFifteenKeys.begin(), kFifteenKeys.begin() + 3);
    present(record(keys), everyDay(keys, 7));
    view->show();
    QApplication::processEvents();
    CEventDashboardLineChart* pLine = lineChart(*view);
    QLabel* second = child<QLabel>(*view, kTitleNames[1]);

    // The press alone does the work: the release after it must not toggle a second time, and the
    // swatch below is sent a press only.
    mouse(second, QEvent::MouseButtonPress);
    mouse(second, QEvent::MouseButtonRelease);
    EXPECT_FALSE(pLine->isSeriesVisible(1));
    EXPECT_TRUE(second->font().strikeOut()) << "a hidden line's entry is struck through";
    mouse(child<QLabel>(*view, kSwatchNames[1]), QEvent::MouseButtonPress);
    EXPECT_TRUE(pLine->isSeriesVisible(1)) << "the swatch takes clicks too";
    EXPECT_FALSE(second->font().strikeOut());

    // A double-click arrives as press, release, double-click, release.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
        mouse(second, type);
    EXPECT_TRUE(pLine->isSeriesVisible(1));
    EXPECT_FALSE(pLine->isSeriesVisible(0));
    EXPECT_FALSE(pLine->isSeriesVisible(2));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
        mouse(second, type);
    for (int s = 0; s < 3; ++s)
        EXPECT_TRUE(pLine->isSeriesVisible(s)) << s;
}

// The same from the keyboard: the entries take the focus, Space hides or shows a line, Enter
// shows it alone (again: all); a screen reader finds a check box named after the line, checked
// while the line is drawn, whose action toggles it.
TEST_F(ViewTest, LegendEntriesAreKeyboardTogglesWithNamesAndStates)
{
    const std::vector<std::string> keys(kFifteenKeys.begin(), kFifteenKeys.begin() + 3);
    present(record(keys), everyDay(keys, 7));
    view->show();
    QApplication::processEvents();
    CEventDashboardLineChart* pLine = lineChart(*view);
    QLabel* second = child<QLabel>(*view, kTitleNames[1]);
    // Tests the TabFocus bit, which a wider policy such as StrongFocus contains as well.
    EXPECT_NE(second->focusPolicy() & Qt::TabFocus, 0);

    // Sends the key to the entry directly, so the test does not depend on the window being active,
    // which is not certain on every platform plug-in. There is no release, so the entry has to act
    // on the press.
    const auto key = [](QWidget* target, int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    };
    const struct
    {
        const char* name;
        int key;
        std::vector<bool> shown;
    } steps[] = {
        {"Space hides", Qt::Key_Space, {true, false, true}},
        {"Space shows again", Qt::Key_Space, {true, true, true}},
        {"Enter isolates", Qt::Key_Return, {false, true, false}},
        {"Enter again shows all", Qt::Key_Enter, {true, true, true}},
        {"other keys do nothing", Qt::Key_A, {true, true, true}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        key(second, step.key);
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(pLine->isSeriesVisible(s), step.shown[static_cast<size_t>(s)]) << s;
    }

    QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(second);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->role(), QAccessible::CheckBox);
    EXPECT_EQ(entry->text(QAccessible::Name), second->toolTip());
    // Needed next to the comparison above, which two empty strings would satisfy.
    EXPECT_FALSE(entry->text(QAccessible::Name).isEmpty());
    EXPECT_TRUE(entry->state().checkable);
    EXPECT_TRUE(entry->state().checked);
    ASSERT_NE(entry->actionInterface(), nullptr);
    // Goes the way of a screen reader instead of a key press. The line and the reported state must
    // change together, so the chart and the accessible state are both checked.
    entry->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(pLine->isSeriesVisible(1));
    EXPECT_FALSE(entry->state().checked);
}

// Tab walks the dashboard as it reads: the header's controls, then each chart panel (toggle,
// chart), the legend's entries, the task table, and Export last.
// Before any settings the empty form offers no period to pick; figures bring the picker.
TEST_F(ViewTest, ThePeriodPickerWaitsForSomethingToPickAPeriodFor)
{
    view->show();
    QApplication::processEvents();
    // hiddenInView takes a null pointer as hidden, so without this check a missing picker would
    // pass the next line.
    ASSERT_NE(view->periodPicker(), nullptr);
    EXPECT_TRUE(hiddenInView(view->periodPicker())) << "shown over the empty form";
    const std::vector<std::string> keys(kFifteenKeys.begin(), kFifteenKeys.begin() + 2);
    present(record(keys), everyDay(keys, 7));
    EXPECT_FALSE(hiddenInView(view->periodPicker()));
}

TEST_F(ViewTest, TabFollowsTheLayout)
{
    const std::vector<std::string> keys(kFifteenKeys.begin(), kFifteenKeys.begin() + 3);
    present(record(keys), everyDay(keys, 7));
    view->show();
    QApplication::processEvents();
    // The walk starts and ends at the Setup button.
    QPushButton* setup = child<QPushButton>(*view, "m_pBtnSetup");
    // The second row: the period picker, Refresh, then the drill-down's chip (while it shows).
    child<QWidget>(*view, "m_pFilterChip")->show();
    QStringList visited;
    QWidget* at = setup;
    // Qt's focus chain is a ring, so the walk normally ends by coming back to the Setup button.
    // The limit of 40 stops it if the chain does not lead there.
    for (int i = 0; i < 40 && at; ++i) {
        // A widget without an object name is listed by its class name, so it can still be found in
        // the failure message.
        visited << (at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className())
                                               : at->objectName());
        at = at->nextInFocusChain();
        // Passes over what the Tab key would not stop at in this view: hidden widgets, those that
        // do not take focus by Tab, and those outside the view.
        while (at && (!at->isVisibleTo(view.get()) || !(at->focusPolicy() & Qt::TabFocus) ||
                      !view->isAncestorOf(at)))
            at = at->nextInFocusChain();
        if (at == setup)
            break;
    }
    const auto position = [&visited](const char* name) {
        return visited.indexOf(QString::fromLatin1(name));
    };
    // These names must appear in this order; other stops between them are allowed, because only
    // the order of positions is compared.
    const char* const expected[] = {"m_pBtnSetup",         "periodPicker",    "m_pBtnRefresh",
                                    "m_pFilterChip",       "m_pBtnShowTable",
                                    "m_pWidMultiBarChart", "m_pWidLineChart", kTitleNames[0],
                                    kTitleNames[1],        kTitleNames[2],    "m_pTableViewData",
                                    "m_pBtnExport"};
    // Starting at -1 makes a missing name fail as well: indexOf gives -1 for it, which is not
    // greater.
    int last = -1;
    for (const char* name : expected) {
        const int p = position(name);
        EXPECT_GT(p, last) << name << " in " << visited.join(QStringLiteral(" > ")).toStdString();
        // Keeps the highest position reached, so one widget that comes too early is reported
        // without lowering the bar for those after it.
        last = std::max(last, p);
    }
    // The hidden tables and the unused legend entries are skipped.
    EXPECT_EQ(position(kTitleNames[3]), -1);
    EXPECT_EQ(position("m_pTableByType"), -1);
}

// The bar chart's one series carries the first type's name; a screen reader calls its values
// "Events".
TEST_F(ViewTest, BarChartsValueColumnIsEvents)
{
    const std::vector<std::string> keys(kFifteenKeys.begin(), kFifteenKeys.begin() + 3);
    Trelvon::EventCountMap counts;
    for (const std::string& k : keys)
        counts[k] = 5;
    present(record(keys), everyDay(keys, 7), typeResult(counts));
    view->show();
    QApplication::processEvents();
    QAccessibleInterface* chart =
        QAccessible::queryAccessibleInterface(child<QWidget>(*view, "m_pWidMultiBarChart"));
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(chart->tableInterface(), nullptr);
    // Two columns make index 1, the value column, a valid one to ask for below.
    ASSERT_EQ(chart->tableInterface()->columnCount(), 2);
    EXPECT_EQ(chart->tableInterface()->columnDescription(1), QStringLiteral("Events"));
}

namespace {

// A new view of `size` showing fifteen types over 31 days (the deepest labels, the tallest legend),
// laid out: the layout, then the panels' balance, then the layout it asks for.
void showFifteenTypesAt(std::unique_ptr<CEventDashboardDlg>& view, const QSize& size)
{
    // The new view is built before the old one is released by the assignment. Callers install
    // their translator first, so that the new view reads its texts in that language.
    view = std::make_unique<CEventDashboardDlg>();
    view->resize(size);
    view->show();
    // Only two of the fifteen types have a count. The others still take a bar and a label each, so
    // the axis is as crowded as it can be with this selection.
    view->presentResults(everyDay(kFifteenKeys, 31),
                         typeResult({{"regionExiting", 3253}, {"loitering", 12}}), {},
                         record(kFifteenKeys, false));
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
}

} // namespace

TEST_F(ViewTest, FifteenTypesAndThirtyOneDaysReadWholeAtCommonSizes)
{
    // Both the language files and the view built afterwards rely on the resources.
    ASSERT_TRUE(EventDashResources::ensureRegistered());
    // The view's sizes in a maximised client (the window less its title bar and module bar), and
    // the least plot height each leaves both charts.
    // The line chart with its three-row legend gets its height first; the bar chart the rest.
    struct Case
    {
        const char* language;
        QSize size;
        int minBarPlot;
        int minLinePlot;
    };
    const Case cases[] = {{"en", QSize(1280, 640), 110, 160},  {"de", QSize(1280, 640), 85, 160},
                          {"en", QSize(1366, 688), 145, 160},  {"de", QSize(1366, 688), 120, 160},
                          {"en", QSize(1920, 1000), 200, 200}, {"de", QSize(1920, 1000), 200, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.size.width()));
        QTranslator language;
        ASSERT_TRUE(language.load(QStringLiteral(":/i18n/eventdash_%1.qm").arg(c.language)));
        QCoreApplication::installTranslator(&language);
        showFifteenTypesAt(view, c.size);
        // The heights 640 and 688 must give the compact layout and 1000 the normal one.
        EXPECT_EQ(view->isCompactLayout(), c.size.height() < 900);

        // The casts give both elements one type; a braced list of two different pointer types
        // could not be used in a range for.
        for (Zentora::CXYChartBaseWithZoom* chart :
             {static_cast<Zentora::CXYChartBaseWithZoom*>(barChart(*view)),
              static_cast<Zentora::CXYChartBaseWithZoom*>(lineChart(*view))}) {
            SCOPED_TRACE(chart->objectName().toStdString());
            EXPECT_FALSE(chart->isScrollable());
            // Plot height, not chart height: labels and margins take their room from the same
            // chart and must leave at least this much for the data.
            EXPECT_GE(chart->plotRect().height(),
                      chart == barChart(*view) ? c.minBarPlot : c.minLinePlot);
            // The whole chart inside the view: nothing is cut at its bottom.
            EXPECT_TRUE(
                view->rect().contains(QRect(chart->mapTo(view.get(), QPoint()), chart->size())));
            // A label may be broken over several lines, which are joined with spaces again to
            // compare them. U+2026 is the ellipsis, so no label may be cut short. Showing only the
            // end of the full text is allowed: "12-25" would pass for "2026-12-25", "2026-12"
            // would not.
            for (const auto& item : chart->categoryLabelItems()) {
                const QString shown = item.lines.join(QLatin1Char(' '));
                EXPECT_FALSE(shown.contains(QChar(0x2026))) << shown.toStdString();
                EXPECT_TRUE(shown == item.fullText || item.fullText.endsWith(shown))
                    << shown.toStdString();
                EXPECT_TRUE(chart->rect().contains(item.rect)) << shown.toStdString();
            }
        }
        EXPECT_EQ(barChart(*view)->categoryLabelItems().size(), 15) << "a label for every bar";
        // "3.500" alone does not read as an axis: a short plot still labels four ticks.
        EXPECT_GE(barChart(*view)->shownValueTicks().size(), 4u);

        // 31 days have the indices 0 to 30, so today, the last date, must have kept its label even
        // where others were left out.
        EXPECT_EQ(lineChart(*view)->categoryLabelItems().last().category, 30);

        // Each chart's own title whole on one line, in its panel's title row.
        for (const char* name : {"m_pLabLineTitle", "m_pLabBarTitle"}) {
            QLabel* title = child<QLabel>(*view, name);
            SCOPED_TRACE(name);
            EXPECT_TRUE(title->isVisibleTo(view.get()));
            // The label must be at least as wide as its text in its own font; anything narrower
            // would clip the title.
            EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()));
            EXPECT_GE(title->height(), title->fontMetrics().height());
            EXPECT_TRUE(title->parentWidget()->rect().contains(title->geometry()));
        }
        // Every row of the legend inside its widget, and the widget above the line chart.
        QWidget* legend = child<QWidget>(*view, "widget_11");
        // The legend wraps its entries, so the height it needs depends on its width. The height it
        // was given must cover all rows at the present width.
        EXPECT_GE(legend->height(), legend->layout()->heightForWidth(legend->width()));
        // Both edges are mapped into the view's coordinates, since the two widgets need not have
        // the same parent.
        EXPECT_LE(legend->mapTo(view.get(), QPoint(0, legend->height())).y(),
                  lineChart(*view)->mapTo(view.get(), QPoint()).y());
        int shownEntries = 0;
        for (int i = 0; i < 15; ++i) {
            QLabel* title = child<QLabel>(*view, kTitleNames[i]);
            SCOPED_TRACE(title->toolTip().toStdString());
            if (hiddenInView(title))
                continue;
            ++shownEntries;
            EXPECT_EQ(title->text(), title->toolTip()) << "whole name";
            EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()));
            EXPECT_TRUE(legend->rect().contains(title->geometry()));
        }
        // The loop passes over hidden entries, so without this count a legend that shows nothing
        // would meet every check in it.
        EXPECT_EQ(shownEntries, 15);
        // The view goes before its translator is removed, so no live view has to change language,
        // and the next case starts from a new one.
        view.reset();
        QCoreApplication::removeTranslator(&language);
    }
}

// A chart put into a panel is styled as the others, by the parts' properties: no rule of its own
// (a chart the style sheet did not name drew its axis text in black).
TEST_F(ViewTest, AChartInAPanelIsStyledWithNoRuleOfItsOwn)
{
    ASSERT_TRUE(EventDashResources::ensureRegistered());
    // Built again because SetUp made its view before this test registered the resources.
    view = std::make_unique<CEventDashboardDlg>();
    auto* chart = new CEventDashboardMultiBarChart;
    EventDashboard::CChartPanel::Parts parts;
    parts.titleName = QStringLiteral("m_pLabelNewChart");
    parts.title = QStringLiteral("New chart");
    parts.caption = QStringLiteral("Its caption");
    parts.body = chart;
    // The panel is a child of the view, so the view's style reaches the new chart and the view
    // deletes the panel.
    auto* panel = new EventDashboard::CChartPanel(QStringLiteral("m_pNewPanel"), parts, view.get());
    panel->resize(600, 400);
    view->show();
    QApplication::processEvents();
    const CEventDashboardMultiBarChart* shipped = barChart(*view);
    // Qt applies style sheet colours and fonts when a widget is polished, usually on its first
    // showing. Forcing it here makes the values below the styled ones.
    chart->ensurePolished();
    // A fixed colour in addition to the comparison with the form's own chart: if the rule were
    // lost for both, they would still be equal to each other.
    EXPECT_EQ(chart->palette().color(QPalette::WindowText), QColor(0xc5, 0xca, 0xd3));
    EXPECT_EQ(chart->palette().color(QPalette::WindowText),
              shipped->palette().color(QPalette::WindowText));
    EXPECT_EQ(chart->property("titleColor").value<QColor>(),
              shipped->property("titleColor").value<QColor>());
    EXPECT_EQ(chart->property("gridColor").value<QColor>(),
              shipped->property("gridColor").value<QColor>());
    EXPECT_EQ(chart->font().pixelSize(), shipped->font().pixelSize());
    QLabel* title = child<QLabel>(*view, "m_pLabelNewChart");
    QLabel* shippedTitle = child<QLabel>(*view, "m_pLabelEventCount");
    title->ensurePolished();
    EXPECT_EQ(title->font().pixelSize(), shippedTitle->font().pixelSize());
    EXPECT_EQ(title->font().bold(), shippedTitle->font().bold());
    EXPECT_EQ(title->palette().color(QPalette::WindowText),
              shippedTitle->palette().color(QPalette::WindowText));
    EXPECT_NE(panel->notice(), nullptr);
    // The notice is a child of the chart and not of the panel, so it lies over the chart's area
    // and moves with it.
    EXPECT_EQ(panel->notice()->parentWidget(), chart);
}

// A caption longer than its row gives way to the title and to the toggle at the row's end: it
// never runs under the toggle, and its whole text stays its text (what a screen reader reads).
TEST_F(ViewTest, ALongCaptionGivesWayToTheTitleAndTheToggle)
{
    ASSERT_TRUE(EventDashResources::ensureRegistered());
    view = std::make_unique<CEventDashboardDlg>();
    EventDashboard::CChartPanel::Parts parts;
    parts.titleName = QStringLiteral("m_pLabelNewChart");
    parts.title = QStringLiteral("When events happen");
    parts.captionName = QStringLiteral("m_pLabNewCaption");
    parts.caption = QStringLiteral("19 Dec 2026 – 25 Dec 2026, by hour · Key Person Getting Up");
    parts.body = new CEventDashboardMultiBarChart;
    auto* panel = new EventDashboard::CChartPanel(QStringLiteral("m_pNewPanel"), parts, view.get());
    auto* toggle = new QPushButton(QStringLiteral("Show as table"));
    // The toggle was made without a parent; adding it to the row's layout gives it one, which then
    // owns it.
    panel->titleRow()->addWidget(toggle);
    view->show();
    // From too narrow for the whole caption to wide. The same panel is resized, so the caption
    // must also recover its room.
    for (int width : {440, 560, 900}) {
        SCOPED_TRACE(width);
        panel->resize(width, 300);
        QApplication::processEvents();
        QLabel* title = child<QLabel>(*view, "m_pLabelNewChart");
        QLabel* caption = child<QLabel>(*view, "m_pLabNewCaption");
        // From left to right the row is title, caption, toggle, with no overlap. Title and toggle
        // keep their full width at each size, so the caption is the part that gives up room.
        EXPECT_LE(caption->geometry().right(), toggle->geometry().left());
        EXPECT_LE(title->geometry().right(), caption->geometry().left());
        EXPECT_GE(toggle->width(), toggle->sizeHint().width());
        EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()));
        EXPECT_LE(toggle->geometry().right(), panel->width());
        // Shortening may affect only what is drawn; text() has to stay whole at every width.
        EXPECT_EQ(caption->text(), parts.caption);
    }
}

TEST_F(ViewTest, EveryPlotKeepsEightyPixelsAtTheLeastWindowSize)
{
    ASSERT_TRUE(EventDashResources::ensureRegistered());
    // The client's least window (1024 x 600) leaves the view 1024 x 520; the view alone at
    // 1024 x 600 too. Fifteen types over 31 days: the deepest labels and the tallest legend.
    struct Case
    {
        // Both languages are tried at each size, since the length of the words decides how deep
        // the labels and how tall the legend become.
        const char* language;
        QSize size;
    };
    const Case cases[] = {{"en", QSize(1024, 520)},
                          {"de", QSize(1024, 520)},
                          {"en", QSize(1024, 600)},
                          {"de", QSize(1024, 600)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.size.height()));
        QTranslator language;
        ASSERT_TRUE(language.load(QStringLiteral(":/i18n/eventdash_%1.qm").arg(c.language)));
        QCoreApplication::installTranslator(&language);
        showFifteenTypesAt(view, c.size);
        for (Zentora::CXYChartBaseWithZoom* chart :
             {static_cast<Zentora::CXYChartBaseWithZoom*>(barChart(*view)),
              static_cast<Zentora::CXYChartBaseWithZoom*>(lineChart(*view))}) {
            SCOPED_TRACE(chart->objectName().toStdString());
            // The one lower limit for both charts. Unlike the test of the common sizes, this one
            // lets labels be cut to reach it.
            EXPECT_GE(chart->plotRect().height(), 80);
            EXPECT_TRUE(
                view->rect().contains(QRect(chart->mapTo(view.get(), QPoint()), chart->size())));
            // Labels shortened to make the room stay inside the chart, under the plot; the whole
            // name stays the label's (its tool tip).
            for (const auto& item : chart->categoryLabelItems()) {
                EXPECT_TRUE(chart->rect().contains(item.rect)) << item.fullText.toStdString();
                // A label must start below the plot's last row, so the labels cannot gain their
                // room by covering the data.
                EXPECT_GT(item.rect.top(), chart->plotRect().bottom());
                EXPECT_FALSE(item.fullText.contains(QChar(0x2026)));
            }
        }
        view.reset();
        QCoreApplication::removeTranslator(&language);
    }
}

// ---------------------------------------------------------------------------------------------
// Task table

TEST_F(ViewTest, TaskTableSumsSelectedTypesAndNamesTheMostFrequent)
{
    // Unselected keys are removed first, then rows are made. A task left with no key gets no row,
    // while one with selected keys at 0 keeps a row with sum 0 and no type. "Mixed" loses its 50
    // of "getUp" and shows 2 + 5 = 7 with "parking" as the most frequent. The rows keep the order
    // of the result.
    Trelvon::BAResultByTask byTask;
    byTask.vecTaskResult = {
        task("North gate", {{"loitering", 3}, {"parking", 3}}),        // tie: first key wins
        task("Only unselected", {{"getUp", 8}, {"regionExiting", 2}}), // emptied: no row
        task("Empty", {}),                                             // no row
        task("Mixed", {{"getUp", 50}, {"linedetection", 2}, {"parking", 5}}),
        task("All zero", {{"linedetection", 0}, {"parking", 0}}), // row, no type
        task("", {{"attendedBaggage", 4}, {"linedetection", 1}}), // unnamed task
    };
    present(record({"linedetection", "loitering", "parking"}), {}, {}, byTask);

    struct Row
    {
        const char* name;
        const char* sum;
        const char* type;
    };
    const std::vector<Row> rows = {
        {"North gate", "6", "LoiteringDetection"},
        {"Mixed", "7", "StopTestingMF8GGFLC"},
        {"All zero", "0", ""},
        {"", "1", "CrossTheCordonzUkSOYzrSg"}, // Object Removal's second form is not selected
    };
    TarnelGUIToolkit::CTableWidget* pTable = table(*view);
    // An ASSERT, because the loop reads as many rows as are expected here.
    ASSERT_EQ(pTable->RowCount(), static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const int r = static_cast<int>(i);
        EXPECT_EQ(pTable->Text(r, 0), QString::fromUtf8(rows[i].name));
        EXPECT_EQ(pTable->Text(r, 1), QString::fromLatin1(rows[i].sum));
        EXPECT_EQ(pTable->Text(r, 2), QString::fromLatin1(rows[i].type));
    }

    // The next search replaces the rows.
    byTask.vecTaskResult = {task("Süd", {{"parking", 1}})};
    // Six tasks are followed by one, so rows left from the first search would show in the count.
    // The umlaut checks that task names are read as UTF-8.
    present(record({"parking"}), {}, {}, byTask);
    ASSERT_EQ(pTable->RowCount(), 1);
    EXPECT_EQ(pTable->Text(0, 0), QStringLiteral("Süd"));
}

// ---------------------------------------------------------------------------------------------
// Event filter

namespace {

// The x of `value` is the category's index. The position is taken from the drawn point of the
// series and moved down by 2 pixels, so the mouse is near the point and not exactly on it. The
// event carries no button: it is a hover, not a drag.
void moveMouseTo(Zentora::CXYChartBaseWithZoom& chart, const QPointF& value, int seriesIndex)
{
    const QPoint pos = chart.valuePosition(seriesIndex, static_cast<int>(value.x())) + QPoint(0, 2);
    QMouseEvent move(QEvent::MouseMove, pos, chart.mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&chart, &move);
}

} // namespace

// Starts each test with both charts filled, shown and painted, so that hovering finds a value. The
// tests then send events to a chart, or call the view's event filter directly, and watch whether
// the information display stays.
class ViewFilterTest : public ViewTest
{
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        Trelvon::BAResultByTime byTime;
        // Three days ago is index 3 of the seven dates, with the value 8: the point hoverLine aims
        // at. The 9 of "linedetection" is the first bar, the one hoverBar aims at.
        byTime.vecTimeResult = {bucket(dayText(3), {{"linedetection", 8}})};
        present(record({"linedetection", "fielddetection"}), byTime,
                typeResult({{"fielddetection", 3}, {"linedetection", 9}}));
        view->show();
        QApplication::processEvents();
        // Owned by the view; they are valid only as long as the test keeps this view.
        line = lineChart(*view);
        bar = barChart(*view);
        line->RepaintReport();
        bar->RepaintReport();
        QApplication::processEvents();
    }
    void hoverLine()
    {
        moveMouseTo(*line, QPointF(3, 8), 0); // the fourth date of the first line
        // A failed ASSERT leaves this helper only, not the test that called it.
        ASSERT_TRUE(line->isInfoShown());
    }
    void hoverBar()
    {
        moveMouseTo(*bar, QPointF(0, 9), 0);
        ASSERT_TRUE(bar->isInfoShown());
    }
    CEventDashboardLineChart* line = nullptr;
    CEventDashboardMultiBarChart* bar = nullptr;
};

TEST_F(ViewFilterTest, LeavingTheLineChartRemovesItsInformationDisplay)
{
    hoverLine();
    // Sent to the chart widget itself, which reaches the view only through its event filter.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(line, &leave);
    EXPECT_FALSE(line->isInfoShown());
}

// Calls the filter itself instead of sending the event, so the chart's own handling of Leave plays
// no part. The false result means that the event is passed on to the chart.
TEST_F(ViewFilterTest, LeavingTheBarChartIsIgnored)
{
    hoverBar();
    QEvent leave(QEvent::Leave);
    EXPECT_FALSE(view->eventFilter(bar, &leave));
    EXPECT_TRUE(bar->isInfoShown());
}

TEST_F(ViewFilterTest, ResizeRepaintsTheChartItWasSentFor)
{
    // The filter on its own (the charts repaint on their own resize too): a repaint drops a stale
    // display.
    hoverLine();
    hoverBar();
    // One event object serves for both charts: the filter is expected to tell them apart by the
    // watched object it is given. After the first call only the line chart's display is gone.
    QResizeEvent resize(QSize(800, 300), line->size());
    EXPECT_FALSE(view->eventFilter(line, &resize));
    EXPECT_FALSE(line->isInfoShown());
    EXPECT_TRUE(bar->isInfoShown());

    EXPECT_FALSE(view->eventFilter(bar, &resize));
    EXPECT_FALSE(bar->isInfoShown());
}

TEST_F(ViewTest, SearchIsSkippedWithoutAManager)
{
    delete TarnelGUIToolkit::CObjectSingleton<CEventSearchMgr>::getInstance();
    // Confirms that getInstance does not create a new manager after the delete; otherwise the rest
    // of the test would run with one.
    ASSERT_EQ(TarnelGUIToolkit::CObjectSingleton<CEventSearchMgr>::getInstance(), nullptr);
    // Differs from the defaults in its half-hour setting and its ID, so that settings taken over
    // by mistake can be noticed.
    SetupParameters param = record({"linedetection"}, true, false);
    param.ID = "no-such-device";
    // True says only that the slot was found and called; what the slot did is checked below.
    ASSERT_TRUE(searchWith(*view, param));
    EXPECT_FALSE(view->refreshTimer().isActive());
    // A skipped search leaves the view as it was: default event types, no ID and no running
    // refresh timer.
    EXPECT_EQ(view->setupParameters().EventType, 32767);
    EXPECT_TRUE(view->setupParameters().ID.empty());
    // A timeout that comes anyway must be harmless too, and must not start the timer.
    ASSERT_TRUE(fireRefresh(*view));
    EXPECT_FALSE(view->refreshTimer().isActive());
}

// The banner names a failure in the pair's own words (what the notice and the report say) and adds
// the advice of its cause; the causes group the pairs.
TEST(DashboardBannerTest, EachPairKeepsItsWordsAndGetsTheAdviceOfItsCause)
{
    using EventDashboard::CDashboardBanner;
    using EventDashboard::FailureCause;
    struct Case
    {
        int32_t first;
        int32_t second;
        FailureCause cause;
        const char* banner; // untranslated
    };
    // The cause depends on both numbers: 4-4 is Unreachable while 3-4 is Other, and 1-6 is
    // Unreachable while 3-6 is Other. Different pairs may share words, as 1-56 and 1-18 do. For
    // Other the banner ends after the pair's own sentence, with no advice. The advice appears as
    // its key, since no translator is installed.
    const Case cases[] = {
        {1, 7, FailureCause::Unreachable, "The device cannot be reached. AdviceUnreachable"},
        {1, 6, FailureCause::Unreachable,
         "The device address cannot be resolved. AdviceUnreachable"},
        {1, 56, FailureCause::Unreachable,
         "The connection to the device was broken. AdviceUnreachable"},
        {1, 18, FailureCause::Unreachable,
         "The connection to the device was broken. AdviceUnreachable"},
        {1, 52, FailureCause::Unreachable,
         "The device closed the connection without an answer. AdviceUnreachable"},
        {4, 4, FailureCause::Unreachable, "The device is offline. AdviceUnreachable"},
        {2, 401, FailureCause::WrongPassword,
         "The user name or password is wrong. AdviceWrongPassword"},
        {4, 13, FailureCause::WrongPassword,
         "The device refused the password; nothing is sent to it until another password is "
         "entered. AdviceWrongPassword"},
        {1, 28, FailureCause::TimedOut, "The device did not answer in time. AdviceTimedOut"},
        {2, 504, FailureCause::TimedOut, "The device did not answer in time. AdviceTimedOut"},
        {4, 5, FailureCause::Unreadable, "The device's answer cannot be read. AdviceUnreadable"},
        {4, 3, FailureCause::Other, "The device's answer is too large."},
        {1, 63, FailureCause::Other, "The device's answer is too large."},
        {2, 404, FailureCause::NoAnalysis,
         "The device does not support this request. AdviceNoAnalysis"},
        {2, 501, FailureCause::NoAnalysis,
         "The device does not support this request. AdviceNoAnalysis"},
        {2, 500, FailureCause::Other, "The device reported an internal error."},
        {1, 60, FailureCause::Other, "The device's certificate cannot be trusted."},
        {3, 4, FailureCause::Other, "The device refused the request: a parameter is not valid."},
        {3, 6, FailureCause::Other, "The device could not read the request."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "-" + std::to_string(c.second));
        const Vorlek::Error::ErrorCode code(c.first, c.second);
        EXPECT_EQ(EventDashboard::failureCause(code), c.cause);
        EXPECT_EQ(CDashboardBanner::causeText(code).toStdString(), c.banner);
        // The log's words are the screen's, untranslated.
        EXPECT_EQ(Pelgast::CErrorInfoMgr().GetLogTextByCode(c.first, c.second),
                  Pelgast::CErrorInfoMgr().GetErrorInfoByCode(c.first, c.second));
    }
}

// The exit code is GoogleTest's result, or 2 if the temporary data folder could not be made and no
// test ran.
int main(int argc, char** argv)
{
    return viewtest::runTests(argc, argv);
}
