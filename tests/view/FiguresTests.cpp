// Widget tests of the figures beside the charts: the trend beside the total, the charts' tables
// (toggle, rows, sorting by value), and the export from the view.
#include "ViewTestSupport.h"

#include "EventDashboard/ui/ChartPalette.h"
#include "EventDashboard/catalogue/EventTypeCatalogue.h"
#include "Trelvon/BARecords.h"

#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <QItemSelectionModel>

using namespace viewtest;
using EventDashboard::getEventTypeName;

namespace {

Trelvon::BAResultByEventType typeCounts(const Trelvon::EventCountMap& counts)
{
    Trelvon::BAResultByEventType result;
    result.mapEventCount = counts;
    return result;
}

// Each pair is a number of days before today and that day's counts: {6, ...} is dated six days ago
// and {0, ...} today. Days left out get no bucket, and the buckets keep the order of the list, so
// a caller may pass the newest day first.
Trelvon::BAResultByTime dayCounts(const std::vector<std::pair<int, Trelvon::EventCountMap>>& days)
{
    Trelvon::BAResultByTime result;
    for (const auto& [daysAgo, counts] : days) {
        Trelvon::BAResultEventType bucket;
        bucket.strTime =
            QDate::currentDate().addDays(-daysAgo).toString(Qt::ISODate).toStdString() +
            "T00:00:00+01:00";
        bucket.mapEventCount = counts;
        result.vecTimeResult.push_back(bucket);
    }
    return result;
}

// Goes through the model the view shows, so the texts come in the order of the current sorting. It
// works for a hidden table too.
QStringList column(const QTableView& table, int c)
{
    QStringList texts;
    for (int r = 0; r < table.model()->rowCount(); ++r)
        texts << table.model()->index(r, c).data().toString();
    return texts;
}

// Builds the window without showing or filling it. Tests that depend on layout, focus or
// visibility call show() themselves; the others ask isHidden(), which is meaningful for a child
// even while its window is not on screen.
class FiguresTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the window exists, because a new default reaches only QLocale objects made
        // later. The expected texts use English month names and a decimal point.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        view = std::make_unique<CEventDashboardDlg>();
        view->resize(1366, 768);
    }
    std::unique_ptr<CEventDashboardDlg> view;
};

} // namespace

TEST_F(FiguresTest, TrendBesideTheTotal)
{
    QLabel* trend = child<QLabel>(*view, "m_pLabelTrend");
    ASSERT_NE(trend, nullptr);
    EXPECT_TRUE(trend->isHidden()) << "no trend before the first search";

    // Shown 19 Dec 00:00 to 25 Dec 10:52: compared with 12 Dec 00:00 to 18 Dec 10:52.
    SetupParameters param = record({"linedetection", "parking"});
    param.StartTime = "2026-12-19T00:00:00";
    param.EndTime = "2026-12-25T10:52:00";
    // The previous period adds up to 20 + 10 = 30 events and the current one to 30 + 10 = 40. The
    // rise is 10 / 30, shown as 33 %, and the tooltip gives the 30.
    const Trelvon::BAResultByEventType previous =
        typeCounts({{"linedetection", 20}, {"parking", 10}});
    view->presentResults({}, typeCounts({{"linedetection", 30}, {"parking", 10}}), {}, param,
                         &previous);
    EXPECT_FALSE(trend->isHidden());
    EXPECT_EQ(trend->text(), QStringLiteral("▲ 33 % vs the same time 7 days earlier"));
    EXPECT_EQ(trend->toolTip(), QStringLiteral("30 events from 12 Dec 00:00 to 18 Dec 10:52"));

    // Without the last argument there is no previous period to compare with. The label must say so
    // instead of keeping the 33 % of the result before.
    view->presentResults({}, typeCounts({{"linedetection", 30}}), {}, param);
    EXPECT_EQ(trend->text(), QStringLiteral("trend unavailable"));
    EXPECT_EQ(trend->toolTip(), QStringLiteral("The previous period could not be read."));
}

TEST_F(FiguresTest, ChartsShowTheirFiguresAsSortableTables)
{
    const SetupParameters param = record({"linedetection", "loitering", "parking"});
    // Parking alone has a previous count, so its row is the one whose trend is checked below.
    const Trelvon::BAResultByEventType previous = typeCounts({{"parking", 50}});
    // The counts per day and per type are separate inputs and need not agree: the days add up to
    // 11 events, the types to 129. The type table must take its figures from the second and the
    // day table from the first.
    view->presentResults(dayCounts({{6, {{"parking", 2}}}, {0, {{"linedetection", 9}}}}),
                         typeCounts({{"linedetection", 9}, {"loitering", 100}, {"parking", 20}}),
                         {}, param, &previous);

    const QList<QToolButton*> toggles =
        view->findChildren<QToolButton*>(QStringLiteral("m_pBtnShowTable"));
    ASSERT_EQ(toggles.size(), 3) << "the bar chart's, the line chart's and the heat map's";
    QTableView* byType = child<QTableView>(*view, "m_pTableByType");
    QTableView* byDay = child<QTableView>(*view, "m_pTableByDay");
    ASSERT_TRUE(byType && byDay);
    EXPECT_TRUE(byType->isHidden());
    EXPECT_FALSE(barChart(*view)->isHidden());

    // The bar chart's toggle: the table takes the chart's place, and back.
    QToolButton* typeToggle = *std::find_if(toggles.begin(), toggles.end(), [](QToolButton* t) {
        // The three toggles share one object name, so the accessible name has to tell them apart.
        return t->accessibleName().startsWith(QStringLiteral("Events by type"));
    });
    EXPECT_EQ(typeToggle->text(), QStringLiteral("Show as table"));
    QTest::mouseClick(typeToggle, Qt::LeftButton);
    EXPECT_FALSE(byType->isHidden());
    EXPECT_TRUE(barChart(*view)->isHidden());
    EXPECT_EQ(typeToggle->text(), QStringLiteral("Show as chart"));
    EXPECT_TRUE(byDay->isHidden()) << "each chart has its own toggle";

    // This order is neither that of the counts nor that of the searched keys, so a table filled
    // from either would fail.
    const QStringList names = {getEventTypeName("parking"), getEventTypeName("loitering"),
                               getEventTypeName("linedetection")};
    EXPECT_EQ(column(*byType, 0), names) << "in the chart's order";
    EXPECT_EQ(column(*byType, 1), (QStringList{"20", "100", "9"}));
    // Shares of 129 events: 20 / 129 = 15.5 %, 100 / 129 = 77.5 % and 9 / 129 = 7.0 %.
    EXPECT_EQ(column(*byType, 2), (QStringList{"15.5 %", "77.5 %", "7.0 %"}));
    // Parking went from 50 to 20, which is 30 / 50 = 60 % down.
    EXPECT_EQ(column(*byType, 3).front(), QStringLiteral("▼ 60 % vs the same time 7 days earlier"));
    EXPECT_TRUE(byType->model()
                    ->index(0, 1)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .startsWith(QStringLiteral("50 events from ")));
    byType->sortByColumn(1, Qt::DescendingOrder);
    // Sorted as text, descending order would give 9, 20, 100.
    EXPECT_EQ(column(*byType, 1), (QStringList{"100", "20", "9"})) << "by value, not by text";
    byType->sortByColumn(0, Qt::AscendingOrder);
    // The expected order is worked out from the names themselves, ignoring case, so the test does
    // not depend on how the catalogue words them.
    QStringList sortedNames = names;
    std::sort(sortedNames.begin(), sortedNames.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(column(*byType, 0), sortedNames);
    QTest::mouseClick(typeToggle, Qt::LeftButton);
    EXPECT_TRUE(byType->isHidden());
    EXPECT_FALSE(barChart(*view)->isHidden());

    // Days × types, with the day's total and a note: today is not over.
    ASSERT_EQ(byDay->model()->rowCount(), 7);
    // Date, three types, Total and Note make six columns.
    ASSERT_EQ(byDay->model()->columnCount(), 6);
    EXPECT_EQ(byDay->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Total"));
    EXPECT_EQ(column(*byDay, 0), lastDays(7));
    // Column 3 is parking, after Date, linedetection and loitering. The oldest day comes first, so
    // the bucket of six days ago fills row 0; days without a bucket read 0 and not blank.
    EXPECT_EQ(column(*byDay, 3), (QStringList{"2", "0", "0", "0", "0", "0", "0"}));
    // Row totals: the 2 parking events six days ago and the 9 linedetection events of today.
    EXPECT_EQ(column(*byDay, 4), (QStringList{"2", "0", "0", "0", "0", "0", "9"}));
    EXPECT_EQ(column(*byDay, 5).mid(0, 6), (QStringList{"", "", "", "", "", ""}));
    EXPECT_TRUE(column(*byDay, 5).last().startsWith(QStringLiteral("partial, so far (until ")));

    // The next search refills the tables.
    view->presentResults({}, typeCounts({{"parking", 1}}), {}, record({"parking"}));
    EXPECT_EQ(column(*byType, 1), (QStringList{"1"}));
    // One type is left between Date, Total and Note, so six columns shrink to four.
    EXPECT_EQ(byDay->model()->columnCount(), 4);
}

TEST_F(FiguresTest, ARefreshWithTheSameTypesKeepsTheTablesTitles)
{
    const SetupParameters param = record({"linedetection", "parking"});
    const Trelvon::BAResultByEventType counts = typeCounts({{"linedetection", 3}, {"parking", 1}});
    view->presentResults(dayCounts({{0, {{"parking", 1}}}}), counts, {}, param);
    QTableView* byType = child<QTableView>(*view, "m_pTableByType");
    QTableView* byDay = child<QTableView>(*view, "m_pTableByDay");
    ASSERT_TRUE(byType && byDay);
    // A reset or new columns would size every header section again.
    QSignalSpy typeResets(byType->model(), &QAbstractItemModel::modelReset);
    // The spies are made after the first result is in, so filling the empty tables is not counted.
    // They are not cleared later, so their counts run on to the end of the test.
    QSignalSpy dayResets(byDay->model(), &QAbstractItemModel::modelReset);
    QSignalSpy dayColumnsIn(byDay->model(), &QAbstractItemModel::columnsInserted);
    QSignalSpy dayColumnsOut(byDay->model(), &QAbstractItemModel::columnsRemoved);

    // The same types, but today's parking goes from 1 to 5: the cells have to change while the
    // columns stay.
    view->presentResults(dayCounts({{0, {{"parking", 5}}}}), counts, {}, param);
    EXPECT_EQ(typeResets.count(), 0);
    EXPECT_EQ(dayResets.count(), 0);
    EXPECT_EQ(dayColumnsIn.count() + dayColumnsOut.count(), 0);
    // Column 2 is parking, after Date and linedetection, and the last row is today.
    EXPECT_EQ(column(*byDay, 2).last(), QStringLiteral("5")) << "the rows are new all the same";

    // Other types: the day table's titles follow them.
    view->presentResults({}, typeCounts({{"loitering", 2}}), {}, record({"loitering"}));
    // Five columns become four when two types give way to one. A single removal is expected, with
    // the remaining type column retitled to loitering.
    EXPECT_EQ(dayColumnsOut.count(), 1);
    ASSERT_EQ(byDay->model()->columnCount(), 4);
    EXPECT_EQ(byDay->model()->headerData(1, Qt::Horizontal).toString(),
              getEventTypeName("loitering"));
    EXPECT_EQ(byDay->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Total"));
}

// The tables read their cells from the model shown: refreshes with fewer, more and other types
// and days, while a table is sorted by a title or not shown at all, show the new figures in the
// chosen order, with the new titles, and nothing of the result before.
TEST_F(FiguresTest, RefreshesShowTheNewFiguresInTheChosenOrder)
{
    // One search and what both tables must show after it. The steps run in order on the same
    // window, so each starts from whatever the step before left behind.
    struct Step
    {
        const char* what;
        Trelvon::EventCountMap types;
        // The searched types, in the order their columns take in the day table.
        std::vector<const char*> keys;
        bool shown; // the type table shown (else the chart)
        // Listed in descending order because the table is sorted by count once, in the first step,
        // and has to stay so. The counts within a step differ from each other, so the order is
        // unambiguous.
        QStringList events; // the type table's counts, most first
        QStringList dayTitles; // the day table's titles between Date and Total
    };
    // Three types shrink to two, grow to three again while the table is hidden, and end with a
    // type that no earlier step had. Rows or titles left over from a step before would show up in
    // one of these changes.
    const Step steps[] = {
        {"three types", {{"linedetection", 9}, {"loitering", 100}, {"parking", 20}},
         {"linedetection", "loitering", "parking"}, true, {"100", "20", "9"},
         {getEventTypeName("linedetection"), getEventTypeName("loitering"),
          getEventTypeName("parking")}},
        {"fewer types, new counts", {{"parking", 7}, {"loitering", 3}}, {"loitering", "parking"},
         true, {"7", "3"}, {getEventTypeName("loitering"), getEventTypeName("parking")}},
        {"while the chart is shown", {{"parking", 1}, {"loitering", 30}, {"linedetection", 2}},
         {"linedetection", "loitering", "parking"}, false, {"30", "2", "1"},
         {getEventTypeName("linedetection"), getEventTypeName("loitering"),
          getEventTypeName("parking")}},
        {"one other type", {{"fielddetection", 4}}, {"fielddetection"}, true, {"4"},
         {getEventTypeName("fielddetection")}},
    };
    view->show();
    QTableView* byType = child<QTableView>(*view, "m_pTableByType");
    QTableView* byDay = child<QTableView>(*view, "m_pTableByDay");
    ASSERT_TRUE(byType && byDay);
    QToolButton* typeToggle = nullptr;
    for (QToolButton* toggle : view->findChildren<QToolButton*>(QStringLiteral("m_pBtnShowTable")))
        if (toggle->accessibleName().contains(QStringLiteral("type")))
            typeToggle = toggle;
    ASSERT_TRUE(typeToggle);
    bool sorted = false;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        std::vector<std::string> keys(step.keys.begin(), step.keys.end());
        // The sum over the step's types, expected later as the day's total: 129, 10, 33 and 4 for
        // the four steps.
        int dayTotal = 0;
        for (const auto& [key, count] : step.types)
            dayTotal += count;
        // The counts are dated yesterday, so the row to check is the one before the last, and
        // today's row has no events.
        view->presentResults(dayCounts({{1, step.types}}), typeCounts(step.types), {},
                             record(keys));
        // Checked means the table is shown. The window starts with the chart, so the first step
        // clicks, the second does not, and the third and fourth click again.
        if (typeToggle->isChecked() != step.shown)
            typeToggle->click();
        // Sorting is asked for just once, after the first result. The later steps prove that a
        // refresh keeps the chosen order without being told again.
        if (!sorted) {
            byType->sortByColumn(1, Qt::DescendingOrder);
            sorted = true;
        }
        // Lets updates that the refresh or the toggle left in the event queue run before the cells
        // are read.
        QApplication::processEvents();
        EXPECT_EQ(column(*byType, 1), step.events);
        // Fatal, so that the loop below does not run over rows left from another result.
        ASSERT_EQ(byType->model()->rowCount(), step.events.size());
        for (int row = 0; row < byType->model()->rowCount(); ++row) {
            const QString name = byType->model()->index(row, 0).data().toString();
            const QString count = byType->model()->index(row, 1).data().toString();
            // The column check above would pass if the right counts stood beside the wrong names.
            // This looks for a pair in the step's map that matches both cells of the row. The
            // counts stay below 1000, so their plain digits equal the displayed text.
            bool found = false;
            for (const auto& [key, value] : step.types)
                found = found || (getEventTypeName(QString::fromStdString(key)) == name &&
                                  QString::number(value) == count);
            EXPECT_TRUE(found) << name.toStdString() << " beside " << count.toStdString();
        }
        QStringList titles;
        for (int c = 0; c < byDay->model()->columnCount(); ++c)
            titles << byDay->model()->headerData(c, Qt::Horizontal).toString();
        const QStringList wanted = QStringList{QStringLiteral("Date")} + step.dayTitles +
                                   QStringList{QStringLiteral("Total"), QStringLiteral("Note")};
        EXPECT_EQ(titles, wanted);
        // Total stands before Note at the end, so it is found from the right whatever the number
        // of types.
        const int totalColumn = byDay->model()->columnCount() - 2;
        EXPECT_EQ(column(*byDay, totalColumn).at(byDay->model()->rowCount() - 2),
                  QString::number(dayTotal))
            << "yesterday's total";
    }
}

TEST_F(FiguresTest, ExportWritesTheShownFiguresInTheFormatOfTheName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    view->show();
    view->presentResults(dayCounts({{0, {{"parking", 4}}}}), typeCounts({{"parking", 4}}), {},
                         record({"parking"}));
    for (const char* name : {"d.csv", "d.png", "d.pdf"}) {
        SCOPED_TRACE(name);
        QString error;
        const QString file = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(view->exportTo(file, QStringLiteral("Dev"), error)) << error.toStdString();
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // Eight bytes cover the longest beginning compared below, "Device,D"; the other two need
        // four.
        const QByteArray head = written.read(8);
        if (file.endsWith(QLatin1String(".csv")))
            EXPECT_TRUE(head.startsWith("Device,D"));
        else if (file.endsWith(QLatin1String(".png")))
            EXPECT_TRUE(head.startsWith("\x89PNG"));
        else
            EXPECT_TRUE(head.startsWith("%PDF"));
    }
    QString error;
    // A name with an unsupported ending is refused, and the attempt must not leave a file behind.
    EXPECT_FALSE(view->exportTo(dir.filePath("d.doc"), QStringLiteral("Dev"), error));
    EXPECT_FALSE(QFile::exists(dir.filePath("d.doc")));
    EXPECT_FALSE(child<QWidget>(*view, "m_pBtnExport")->isHidden());
}

// The PNG is composed from the figures, not grabbed: a chart shown as a table, a scrolled chart,
// hidden lines and a selected task row leave it as it is; it is white paper with the print
// palette's first colour (the bars) and none of the window's dark theme.
TEST_F(FiguresTest, ExportedPictureIgnoresWhatTheScreenShows)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<std::pair<int, Trelvon::EventCountMap>> days;
    // The 31 days are more than the 7 that the line chart is later zoomed to, so there is
    // something to scroll. The counts differ from day to day, so a picture taken from the scrolled
    // part would look different.
    for (int d = 0; d < 31; ++d)
        days.push_back({d, {{"parking", d % 7}, {"loitering", 3 + d % 5}, {"linedetection", 2}}});
    Trelvon::BAResultByTask tasks;
    // Twelve tasks with 1 to 12 parking events give the task table enough rows for one of them to
    // be selected below.
    for (int t = 0; t < 12; ++t) {
        Trelvon::BAResultTask task;
        task.strTaskID = "t" + std::to_string(t);
        task.strTaskName = "Camera " + std::to_string(t);
        task.mapEventCount = {{"parking", t + 1}};
        tasks.vecTaskResult.push_back(task);
    }
    const SetupParameters param = record({"parking", "loitering", "linedetection"}, false);
    view->show();
    view->presentResults(dayCounts(days),
                         typeCounts({{"parking", 90}, {"loitering", 150}, {"linedetection", 62}}),
                         tasks, param);
    QApplication::processEvents();
    QString error;
    const QString before = dir.filePath("before.png");
    // The first picture is written before anything on the screen is touched and serves as the
    // reference.
    ASSERT_TRUE(view->exportTo(before, QStringLiteral("Dev"), error)) << error.toStdString();

    // What a user may have done on screen meanwhile.
    auto* line = child<CEventDashboardLineChart>(*view, "m_pWidLineChart");
    // Seven days at a time and a scroll to category 3 leave part of the period out of sight;
    // toggling series 1 then hides one of the three lines.
    line->SetMaxZoomXSize(7);
    line->scrollToCategory(3);
    line->ToggleSeries(1);
    child<QToolButton>(*view, "m_pBtnShowTable")->click(); // the bar chart as a table
    auto* taskTable = child<QTreeView>(*view, "m_pTableViewData");
    taskTable->selectionModel()->select(taskTable->model()->index(2, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The window shrinks from 1366 by 768, so a picture that took its size from the window would
    // fail the size comparison below.
    view->resize(1100, 640);
    QApplication::processEvents();
    const QString after = dir.filePath("after.png");
    ASSERT_TRUE(view->exportTo(after, QStringLiteral("Dev"), error)) << error.toStdString();

    const QImage a(before);
    const QImage b(after);
    // A missing picture must stop the test here: two null images have equal sizes, and the loops
    // over their pixels would find no difference.
    ASSERT_FALSE(a.isNull());
    ASSERT_EQ(a.size(), b.size());
    // Text edges may come out a shade different from one drawing to the next; a line, a bar or a
    // label that moved changes thousands of pixels by far more.
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // The comparison adds 1 or 0. A pixel counts when its most different channel is off by
            // more than 64 of 255: a shade going from 100 to 150 is ignored, black turning white
            // counts.
            changed += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q))}) > 64;
        }
    EXPECT_LT(changed, 200) << "the picture changed with the screen";
    EXPECT_GE(a.width(), 2000) << "print resolution";
    EXPECT_EQ(a.pixelColor(4, 4), QColor(Qt::white));
    // fromRgb with a QRgb ignores the alpha and gives an opaque colour, so it can equal the opaque
    // pixels read from the picture.
    const QColor bars =
        QColor::fromRgb(static_cast<QRgb>(EventDashboard::ChartPalette::printColors().front()));
    int barPixels = 0;
    int darkTheme = 0;
    // Every third pixel in both directions is read, one in nine, so more than 1000 hits stand for
    // roughly 9000 pixels of bar.
    for (int y = 0; y < a.height(); y += 3)
        for (int x = 0; x < a.width(); x += 3) {
            const QColor c = a.pixelColor(x, y);
            // Compares exactly, so the blended pixels at the edge of a bar are not counted.
            barPixels += c == bars;
            darkTheme += c.lightness() < 40 && c.saturation() < 40 && c.blue() > c.red() + 8;
        }
    EXPECT_GT(barPixels, 1000);
    EXPECT_LT(darkTheme, 50);
}

// A chart's table copies whole: Ctrl+A, Ctrl+C give every row as tab-separated text with the
// titles (counts as digits); its context menu has Copy and Export CSV; the header is laid out at
// once, the last column filling the width without a pointer passing.
TEST_F(FiguresTest, ChartTablesCopyWholeAndFillTheirWidth)
{
    view->show();
    // 1234 is large enough for a thousands separator, which the copied text must not have.
    view->presentResults(dayCounts({{0, {{"parking", 1234}, {"loitering", 5}}}}),
                         typeCounts({{"parking", 1234}, {"loitering", 5}}), {},
                         record({"parking", "loitering"}));
    QApplication::processEvents();
    auto* toggle = view->findChildren<QToolButton*>("m_pBtnShowTable").front();
    toggle->click();
    auto* table = child<QTableView>(*view, "m_pTableByType");
    ASSERT_TRUE(table->isVisible());
    QHeaderView* header = table->horizontalHeader();
    // The last section's start plus its width is the right end of the header. It must meet the
    // viewport's edge without any mouse event having been sent to the table.
    EXPECT_EQ(header->sectionPosition(header->count() - 1) +
                  header->sectionSize(header->count() - 1),
              table->viewport()->width());

    // Emptied first, so that text left on the clipboard from before cannot pass for the copy.
    QApplication::clipboard()->clear();
    table->setFocus();
    QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    // Skipping empty parts drops the piece after a final line break, which leaves the titles and
    // two rows.
    const QStringList lines =
        QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << QApplication::clipboard()->text().toStdString();
    EXPECT_EQ(lines[0].split(QLatin1Char('\t')).mid(0, 3),
              (QStringList{"Event type", "Events", "Share"}));
    // 1234 of 1239 events is 99.6 %, copied without the percent sign so that it pastes as a
    // number.
    EXPECT_EQ(lines[1].split(QLatin1Char('\t')).mid(0, 3),
              (QStringList{getEventTypeName("parking"), "1234", "99.6"}));
    // No previous period was given, yet the row must still have its fourth cell, or pasted columns
    // would shift.
    EXPECT_EQ(lines[2].split(QLatin1Char('\t')).size(), 4);

    QStringList actions;
    // Queued before the event is sent, because the open menu runs its own event loop and holds up
    // sendEvent. The callback runs inside that loop, notes the action texts and closes the menu,
    // which lets the test go on. With no menu open the list stays empty and the last check fails.
    QTimer::singleShot(0, [&actions] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                actions << action->text();
            menu->close();
        }
    });
    // The event takes the position twice, once in the widget's coordinates and once on the screen,
    // so the second is mapped from the viewport.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 10),
                                table->viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(table, &menuEvent);
    EXPECT_EQ(actions, (QStringList{"Copy", "Export CSV…"}));
}
