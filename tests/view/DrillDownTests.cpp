// Widget tests of the drill-down: a bar or a task narrows the other panels, the header's chip
// says so, and Escape, the chip or a search without that type or task clears it.
#include "ViewTestSupport.h"

#include "EventDashboard/catalogue/EventTypeCatalogue.h"
#include "EventDashboard/ui/ChartPanel.h"
#include "Trelvon/BARecords.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace viewtest;
using EventDashboard::DashboardFilter;
using EventDashboard::getEventTypeName;

namespace {

// The id is derived from the name, "Gate" becoming "Gate-id", so the two differ. A filter is then
// expected by id while the chip and the titles are expected to show the plain name, and swapping
// the two would fail a test.
Trelvon::BAResultTask task(const std::string& name, const Trelvon::EventCountMap& counts)
{
    Trelvon::BAResultTask t;
    t.strTaskID = name + "-id";
    t.strTaskName = name;
    t.mapEventCount = counts;
    return t;
}

// Gives one bucket, dated today by the local clock, so the other days of the period have no entry
// of their own.
Trelvon::BAResultByTime dayCounts(const Trelvon::EventCountMap& today)
{
    Trelvon::BAResultByTime result;
    Trelvon::BAResultEventType bucket;
    bucket.strTime = QDate::currentDate().toString(Qt::ISODate).toStdString() + "T00:00:00+01:00";
    bucket.mapEventCount = today;
    result.vecTimeResult.push_back(bucket);
    return result;
}

// Rows of the task table as shown: name and count.
std::vector<std::pair<QString, QString>> taskTable(const QWidget& view)
{
    std::vector<std::pair<QString, QString>> rows;
    const QAbstractItemModel* model = table(view)->model();
    for (int r = 0; r < model->rowCount(); ++r)
        rows.emplace_back(model->index(r, 0).data().toString(),
                          model->index(r, 1).data().toString());
    return rows;
}

class DrillDownTest : public ::testing::Test
{
protected:
    // The locale comes first because it reaches only QLocale objects made later, and the window
    // formats its texts after that. The window must be exposed before the tests send clicks to
    // positions in it. A failed wait is fatal here, and GoogleTest then skips the test body.
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        view = std::make_unique<CEventDashboardDlg>();
        view->resize(1366, 768);
        view->show();
        QApplication::setActiveWindow(view.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // The tasks add up to the totals set in present(): linedetection 2 + 6 + 4 = 12, loitering
        // 1, parking 5.
        present({task("Gate", {{"linedetection", 2}, {"parking", 5}}),
                 task("Lobby", {{"linedetection", 6}, {"loitering", 1}}),
                 task("Dock", {{"linedetection", 4}})});
    }

    // Stands for one finished search. The totals per type stay 12, 1 and 5 whatever tasks or keys
    // are passed, so a later call changes just the task list and the searched types. Tests that
    // present fewer tasks must not expect the totals to follow them.
    void present(const std::vector<Trelvon::BAResultTask>& tasks,
                 const std::vector<std::string>& keys = {"linedetection", "loitering", "parking"})
    {
        Trelvon::BAResultByEventType byType;
        byType.mapEventCount = {{"linedetection", 12}, {"loitering", 1}, {"parking", 5}};
        Trelvon::BAResultByTask byTask;
        byTask.vecTaskResult = tasks;
        view->presentResults(dayCounts(byType.mapEventCount), byType, byTask, record(keys));
    }

    // Clicks the bar of a type (by its place in the bar chart's categories).
    void clickBar(const std::string& key)
    {
        CEventDashboardMultiBarChart* chart = barChart(*view);
        const int category = chart->categories().indexOf(getEventTypeName(QString::fromStdString(key)));
        // The place is looked up by the displayed name, since categories() holds names and not
        // keys. A fatal failure leaves this helper but not the test that called it.
        ASSERT_GE(category, 0) << key;
        chart->RepaintReport();
        // valuePosition takes the series before the category. Widget coordinates grow downwards,
        // so the added 4 pixels put the click just below the bar's top end instead of on its edge.
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier,
                          chart->valuePosition(0, category) + QPoint(0, 4));
    }

    void clickTask(const QString& name)
    {
        TarnelGUIToolkit::CTableWidget* tasks = table(*view);
        const QAbstractItemModel* model = tasks->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data().toString() == name) {
                // visualRect answers in viewport coordinates, which is why the click below goes to
                // the viewport and not to the table itself.
                const QRect cell = tasks->visualRect(model->index(r, 0));
                QTest::mouseClick(tasks->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  cell.center());
                return;
            }
        // Reached when no row has the name. The failure is not fatal, so the test goes on and its
        // next expectations fail as well.
        ADD_FAILURE() << "no task " << name.toStdString();
    }

    QPushButton* chip() const { return view->filterChip(); }
    // Reads the label afresh on every call, so a title kept from before a click can be compared
    // with the one after it.
    QString barTitle() const
    {
        return child<QLabel>(*view, "m_pLabelEventCount")->text();
    }

    std::unique_ptr<CEventDashboardDlg> view;
};

} // namespace

TEST_F(DrillDownTest, ABarNarrowsTheTasksAndTheLinesToItsType)
{
    // isHidden() tells whether the chip itself is hidden, independent of whether its parents are
    // on screen.
    ASSERT_TRUE(chip()->isHidden());
    const QString wholeTitle = barTitle();
    clickBar("linedetection");

    EXPECT_EQ(view->filter(), DashboardFilter::ofType("linedetection"));
    const QString name = getEventTypeName(QStringLiteral("linedetection"));
    EXPECT_FALSE(chip()->isHidden());
    EXPECT_EQ(chip()->text(), QStringLiteral("Filtered: %1 ✕").arg(name));
    // The accessible name leaves out the cross that the visible text carries.
    EXPECT_EQ(chip()->accessibleName(), QStringLiteral("Filtered: %1").arg(name));
    // That type's count per task, most first; the task without it has no row.
    EXPECT_EQ(taskTable(*view), (std::vector<std::pair<QString, QString>>{
                                    {"Lobby", "6"}, {"Dock", "4"}, {"Gate", "2"}}));
    EXPECT_TRUE(table(*view)->accessibleDescription().contains(name));
    CEventDashboardLineChart* lines = lineChart(*view);
    const int line = lines->chartData().series.size() > 0 ? 0 : -1;
    ASSERT_EQ(line, 0);
    // shownSeries() holds indices into chartData().series, so the one index left has to be looked
    // up there to learn which type is drawn.
    EXPECT_EQ(lines->shownSeries().size(), 1u);
    EXPECT_EQ(lines->chartData().series[static_cast<size_t>(lines->shownSeries().front())].name,
              name);
    EXPECT_TRUE(lines->accessibleDescription().contains(name));
    EXPECT_EQ(barTitle(), wholeTitle) << "a type leaves the bars whole";
    // Exports read the whole figures.
    EXPECT_EQ(view->dashboardModel().taskRows().size(), 3u);

    // The same bar again shows everything again.
    clickBar("linedetection");
    EXPECT_FALSE(view->filter().isActive());
    EXPECT_TRUE(chip()->isHidden());
    EXPECT_EQ(taskTable(*view).size(), 3u);
    EXPECT_EQ(lines->shownSeries().size(), 3u);
}

TEST_F(DrillDownTest, ATaskShowsItsCountsPerTypeTitledWithItsName)
{
    clickTask(QStringLiteral("Gate"));
    EXPECT_EQ(view->filter(), DashboardFilter::ofTask("Gate-id"));
    EXPECT_EQ(chip()->text(), QStringLiteral("Filtered: Gate ✕"));
    EXPECT_EQ(barTitle(), QStringLiteral("Events of Gate"));
    CEventDashboardMultiBarChart* bars = barChart(*view);
    const auto& values = bars->chartData().series.at(0).values;
    const QStringList categories = bars->categories();
    ASSERT_EQ(values.size(), categories.size());
    for (int i = 0; i < categories.size(); ++i) {
        // Gate was presented with parking 5 and linedetection 2. Loitering is among the searched
        // types but not in that task, so its category remains with 0.
        const double expected = categories[i] == getEventTypeName("parking")         ? 5
                                : categories[i] == getEventTypeName("linedetection") ? 2
                                                                                      : 0;
        // A zero is drawn as a sliver.
        EXPECT_NEAR(values[i], expected, 0.5) << categories[i].toStdString();
    }
    EXPECT_TRUE(bars->accessibleDescription().contains(QStringLiteral("Gate")));

    // A bar of the task's chart goes on to that type.
    clickBar("linedetection");
    // The type takes the place of the task instead of being added to it: the filter equals a plain
    // type filter and the title no longer names Gate.
    EXPECT_EQ(view->filter(), DashboardFilter::ofType("linedetection"));
    EXPECT_NE(barTitle(), QStringLiteral("Events of Gate"));
}

TEST_F(DrillDownTest, EscapeAndTheChipClearTheFilter)
{
    clickBar("parking");
    // Fatal on purpose: if the click had set no filter, the checks after Escape would pass without
    // proving anything.
    ASSERT_TRUE(view->filter().isActive());
    barChart(*view)->setFocus();
    QTest::keyClick(barChart(*view), Qt::Key_Escape);
    EXPECT_FALSE(view->filter().isActive());
    EXPECT_TRUE(chip()->isHidden());

    clickTask(QStringLiteral("Lobby"));
    ASSERT_TRUE(view->filter().isActive());
    QTest::mouseClick(chip(), Qt::LeftButton);
    EXPECT_FALSE(view->filter().isActive());
    EXPECT_EQ(barTitle(), child<QLabel>(*view, "m_pLabelEventCount")->text());
    EXPECT_NE(barTitle(), QStringLiteral("Events of Lobby"));
}

TEST_F(DrillDownTest, TheKeyboardChoosesABar)
{
    CEventDashboardMultiBarChart* chart = barChart(*view);
    const int category = chart->categories().indexOf(getEventTypeName("loitering"));
    ASSERT_GE(category, 0);
    chart->setFocus();
    // Here the category comes first, the reverse of valuePosition in clickBar.
    chart->setCurrent(category, 0);
    QTest::keyClick(chart, Qt::Key_Return);
    EXPECT_EQ(view->filter(), DashboardFilter::ofType("loitering"));
    // Of the three tasks just Lobby has loitering, so Gate and Dock lose their rows.
    EXPECT_EQ(taskTable(*view), (std::vector<std::pair<QString, QString>>{{"Lobby", "1"}}));
}

TEST_F(DrillDownTest, ANewSearchKeepsTheFilterOnlyWhileItsTaskOrTypeIsThere)
{
    clickTask(QStringLiteral("Dock"));
    // Dock comes back with the same id but with 9 events instead of 4. The filter holds on to the
    // id, not to the figures.
    present({task("Dock", {{"linedetection", 9}}), task("Gate", {{"parking", 1}})});
    EXPECT_EQ(view->filter(), DashboardFilter::ofTask("Dock-id"));
    EXPECT_EQ(barTitle(), QStringLiteral("Events of Dock"));

    present({task("Gate", {{"parking", 1}})});
    EXPECT_FALSE(view->filter().isActive()) << "the task is gone";
    EXPECT_TRUE(chip()->isHidden());
    EXPECT_NE(barTitle(), QStringLiteral("Events of Dock"));

    clickBar("loitering");
    // Gate has no loitering, yet the type filter stays, because loitering is still among the
    // searched keys.
    present({task("Gate", {{"parking", 1}})}, {"loitering", "parking"});
    EXPECT_EQ(view->filter(), DashboardFilter::ofType("loitering"));
    // The totals still count loitering as 1, but the key is missing from the search, and that
    // alone ends the filter.
    present({task("Gate", {{"parking", 1}})}, {"linedetection", "parking"});
    EXPECT_FALSE(view->filter().isActive()) << "the type is no longer selected";
    // One line for each searched key, although the totals name three types.
    EXPECT_EQ(lineChart(*view)->shownSeries().size(), 2u);
}

TEST_F(DrillDownTest, ARowOfTheBarChartsTableChoosesItsType)
{
    QTableView* byType = child<QTableView>(*view, "m_pTableByType");
    ASSERT_NE(byType, nullptr);
    // Sorted by count, so the view's rows differ from the model's.
    byType->sortByColumn(1, Qt::AscendingOrder);
    const QAbstractItemModel* rows = byType->model();
    int parkingRow = -1;
    // Searches the model the view shows, in its sorted order. Ascending counts are 1, 5 and 12, so
    // parking is found in row 1.
    for (int r = 0; r < rows->rowCount(); ++r)
        if (rows->index(r, 0).data().toString() == getEventTypeName(QStringLiteral("parking")))
            parkingRow = r;
    ASSERT_GE(parkingRow, 0);
    // The signal is emitted directly because the gesture that activates a row depends on the
    // platform's style, and this table is hidden while the chart is shown.
    emit byType->activated(rows->index(parkingRow, 0));
    EXPECT_EQ(view->filter(), DashboardFilter::ofType("parking"));
    EXPECT_EQ(taskTable(*view), (std::vector<std::pair<QString, QString>>{{"Gate", "5"}}));
}
