// The heat map widget on the offscreen platform: its scale and legend, the colours it paints, the
// keyboard's cell and what a screen reader hears of it.
#include "EventDashboard/ui/ChartPalette.h"
#include "Zentora/HeatMapChart.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

using Zentora::CHeatMapChart;
using Zentora::HeatScale;

// Drives the heat map chart and its scale through their public calls and compares the answers with
// values worked out by hand. screenRamp(), fill() and press() give the tests a common start: the
// palette as colours, a loaded 3 by 4 grid, and keys sent straight to the widget. The tests then
// read the same grid back along different paths: painted pixels, pointer position, keyboard cell
// and accessible table. PrintTo makes googletest show a QString as quoted text when a comparison
// fails; it stands outside the anonymous namespace because googletest looks it up in the namespace
// of QString itself.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

std::vector<QColor> screenRamp()
{
    std::vector<QColor> ramp;
    for (int rgb : EventDashboard::ChartPalette::heatRamp())
        ramp.push_back(QColor::fromRgb(static_cast<QRgb>(rgb)));
    return ramp;
}

// 3 rows × 4 columns, 0 … 11 row after row, unless given.
void fill(CHeatMapChart& chart, std::vector<double> values = {})
{
    // An empty list stands for the default numbers, so a grid without values cannot be asked for
    // through this helper.
    if (values.empty())
        for (int i = 0; i < 12; ++i)
            values.push_back(i);
    // Values run row by row: the cell at row 2, column 1 holds value number 2 * 4 + 1 = 9. The
    // short row names come first, then the long ones that rowName() returns and the cell texts
    // use.
    chart.setGrid(3, 4, std::move(values), {"Mo", "Tu", "We"}, {"Monday", "Tuesday", "Wednesday"},
                  {"00", "01", "02", "03"});
    chart.setRamp(screenRamp());
    // The describer refers to the chart, so the chart must outlive it. Row 1, column 2 with value
    // 6 gives "Tuesday 2: 6": the column appears as its number, not as its label "02".
    chart.setCellDescriber([&chart](int row, int column, double value) {
        return QStringLiteral("%1 %2: %3").arg(chart.rowName(row)).arg(column).arg(value);
    });
}

void press(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // sendEvent() delivers before it returns and takes no ownership, so the event may live on the
    // stack and the caller can check the new cell on the next line. Neither focus nor a shown
    // window is needed.
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&widget, &event);
}

// Steps are a whole number wide and start at the least value. 0 to 69 holds 70 whole values, which
// makes five steps of 14; 0 to 3 holds four, so there are four steps of one.
TEST(HeatScale, WholeStepsFromTheLeastToTheMost)
{
    struct Case
    {
        const char* name;
        double least, most;
        std::vector<double> starts;
        // Pairs of a value and the step it must fall in, chosen around the borders (13 is still in
        // step 0, 14 opens step 1). The one-step scale also gets values outside its range: 0 and 9
        // both land in step 0.
        std::vector<std::pair<double, int>> stepOf;
        double lastEnd;
    };
    const Case cases[] = {
        {"0 to 69 in five steps of 14", 0, 69, {0, 14, 28, 42, 56}, {{0, 0}, {13, 0}, {14, 1}, {69, 4}}, 69},
        {"0 to 3: a step per value", 0, 3, {0, 1, 2, 3}, {{0, 0}, {1, 1}, {3, 3}}, 3},
        {"all equal: one step", 7, 7, {7}, {{7, 0}, {0, 0}, {9, 0}}, 7},
        {"from 10: the steps start there", 10, 19, {10, 12, 14, 16, 18}, {{11, 0}, {12, 1}, {19, 4}}, 19},
        {"0 to 4: five steps of one", 0, 4, {0, 1, 2, 3, 4}, {{4, 4}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HeatScale s = HeatScale::of(c.least, c.most, CHeatMapChart::kSteps);
        EXPECT_EQ(s.starts, c.starts);
        EXPECT_LE(s.stepCount(), CHeatMapChart::kSteps);
        for (const auto& [value, step] : c.stepOf)
            EXPECT_EQ(s.stepOf(value), step) << value;
        EXPECT_EQ(s.stepEnd(s.stepCount() - 1), c.lastEnd);
        // With one step there is no starts[1] to read. Otherwise a step ends one below the next
        // start: 13 when the second starts at 14.
        if (s.stepCount() > 1)
            EXPECT_EQ(s.stepEnd(0), s.starts[1] - 1);
    }
}

TEST(HeatMapChart, CellsTakeTheirStepsColourAndTheLegendItsScale)
{
    CHeatMapChart chart;
    chart.resize(500, 200);
    fill(chart);
    chart.show();
    QApplication::processEvents();
    // 0 … 11: five steps of 3 (0, 3, 6, 9; the last ends at 11).
    EXPECT_EQ(chart.legendLabels(), (QStringList{"0", "3", "6", "9", "11"}));
    const std::vector<QColor> ramp = screenRamp();
    // The picture is read at widget coordinates, which fits as long as one widget pixel is one
    // image pixel.
    const QImage picture = chart.grab().toImage();
    struct Cell
    {
        int row, column;
        QColor colour;
    };
    // Four steps spread over the five colours: the lowest and the highest are the ramp's ends.
    const Cell cells[] = {{0, 0, ramp.front()}, {0, 2, ramp.front()}, {0, 3, ramp[1]},
                          {2, 3, ramp.back()}};
    // Each colour is checked twice, as the chart reports it and as it is painted. Value 2 still
    // belongs to step 0 and value 3 opens step 1, so neighbouring cells pin down the border.
    for (const Cell& c : cells) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        EXPECT_EQ(chart.cellColor(c.row, c.column), c.colour);
        EXPECT_EQ(picture.pixelColor(chart.cellRect(c.row, c.column).center()), c.colour);
    }
    for (int s = 0; s < chart.scale().stepCount(); ++s)
        EXPECT_EQ(picture.pixelColor(chart.legendSwatchRect(s).center()), chart.stepColor(s)) << s;
    // Lighter step by step: the ramp reads without colour too.
    for (size_t i = 1; i < ramp.size(); ++i)
        EXPECT_GT(ramp[i].lightness(), ramp[i - 1].lightness()) << i;

    // clear() must drop the legend as well as the cells. cellRect() is asked for a cell that is
    // gone by now, so it has to cope with indexes outside the grid; (-1, -1) is the answer for no
    // cell.
    chart.clear();
    EXPECT_TRUE(chart.legendLabels().isEmpty());
    EXPECT_EQ(chart.cellAt(chart.cellRect(1, 1).center()), QPoint(-1, -1));
}

TEST(HeatMapChart, ThePointerFindsItsCell)
{
    CHeatMapChart chart;
    chart.resize(500, 200);
    fill(chart);
    // As a QPoint a cell is x = column, y = row, while cellRect() takes the row first; QPoint(3,
    // 2) is the last cell, row 2 and column 3. The chart is not shown here, so its layout must be
    // ready without a paint.
    for (const QPoint cell : {QPoint(0, 0), QPoint(3, 2), QPoint(1, 1)})
        EXPECT_EQ(chart.cellAt(chart.cellRect(cell.y(), cell.x()).center()), cell);
    EXPECT_EQ(chart.cellAt(QPoint(1, 1)), QPoint(-1, -1)) << "over the row labels";
    EXPECT_EQ(chart.cellText(1, 2), QStringLiteral("Tuesday 2: 6"));
}

TEST(HeatMapChart, ArrowsMoveTheCellWithinTheGrid)
{
    CHeatMapChart chart;
    chart.resize(500, 200);
    fill(chart);
    struct Step
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        int row, column;
    };
    // The steps form one sequence: each starts at the cell the previous one left, so a row cannot
    // be moved or removed on its own. Home and End stay in the row; with Ctrl they go to the first
    // and last cell of the grid.
    const Step steps[] = {
        {Qt::Key_Left, Qt::NoModifier, 0, 0},  // stays at the edge
        {Qt::Key_Right, Qt::NoModifier, 0, 1}, {Qt::Key_Down, Qt::NoModifier, 1, 1},
        {Qt::Key_End, Qt::NoModifier, 1, 3},   {Qt::Key_Right, Qt::NoModifier, 1, 3},
        {Qt::Key_Down, Qt::NoModifier, 2, 3},  {Qt::Key_Down, Qt::NoModifier, 2, 3},
        {Qt::Key_Home, Qt::NoModifier, 2, 0},  {Qt::Key_End, Qt::ControlModifier, 2, 3},
        {Qt::Key_Home, Qt::ControlModifier, 0, 0}, {Qt::Key_Up, Qt::NoModifier, 0, 0},
    };
    for (const Step& s : steps) {
        press(chart, s.key, s.modifiers);
        EXPECT_EQ(chart.currentRow(), s.row) << s.key;
        EXPECT_EQ(chart.currentColumn(), s.column) << s.key;
    }
    chart.setCurrent(1, 2);
    EXPECT_EQ(chart.currentText(), QStringLiteral("Tuesday 2: 6"));
    // A smaller grid keeps the cell inside it.
    chart.setGrid(1, 2, {5, 6}, {"Mo"}, {"Monday"}, {"00", "01"});
    // The cell was at row 1, column 2; in a grid of one row and two columns each index is cut to
    // the last valid one, 0 and 1.
    EXPECT_EQ(chart.currentRow(), 0);
    EXPECT_EQ(chart.currentColumn(), 1);
}

TEST(HeatMapChart, AScreenReaderReadsATableWithTheKeyboardsCellFocused)
{
    CHeatMapChart chart;
    chart.resize(500, 200);
    chart.setAccessibleName(QStringLiteral("When events happen"));
    fill(chart);
    // Qt keeps the interface and frees it with the widget, so the test must not delete it.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&chart);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Table);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("When events happen"));
    EXPECT_EQ(iface->text(QAccessible::Description),
              QStringLiteral("3 rows of 4 cells, from 0 to 11"));
    QAccessibleTableInterface* table = iface->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->columnCount(), 4);
    EXPECT_EQ(iface->childCount(), 12);
    EXPECT_EQ(table->rowDescription(2), QStringLiteral("Wednesday"));
    EXPECT_EQ(table->columnDescription(3), QStringLiteral("03"));
    QAccessibleInterface* cell = table->cellAt(2, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("Wednesday 1: 9"));
    EXPECT_EQ(cell->text(QAccessible::Value), QStringLiteral("9"));
    // Children are numbered row by row: 2 * 4 + 1 = 9.
    EXPECT_EQ(iface->indexOfChild(cell), 9);
    // Row 3 is one past the last; the table answers with null instead of a cell.
    EXPECT_EQ(table->cellAt(3, 0), nullptr);

    // The keyboard's cell is the focused one, and what the chart's value says.
    chart.show();
    // A widget has the focus only inside the active window, so the window is activated first and
    // the events are processed before hasFocus() is checked.
    QApplication::setActiveWindow(&chart);
    chart.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(chart.hasFocus());
    // The spy counts from here on, so nothing emitted while the chart was filled or focused is
    // included.
    QSignalSpy moved(&chart, &CHeatMapChart::currentChanged);
    press(chart, Qt::Key_Down);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 1);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 0);
    QAccessibleInterface* focused = iface->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->text(QAccessible::Name), QStringLiteral("Tuesday 0: 4"));
    EXPECT_TRUE(table->cellAt(1, 0)->state().focused);
    EXPECT_FALSE(table->cellAt(0, 0)->state().focused);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("Tuesday 0: 4"));
    // The first Up goes back from row 1 to row 0 and is the second signal; the next one changes
    // nothing and must stay silent.
    press(chart, Qt::Key_Up);
    press(chart, Qt::Key_Up); // at the edge: no move, nothing to tell
    EXPECT_EQ(moved.count(), 2);

    // The table was fetched before the clear, so it must read its size from the chart each time
    // and not keep a copy.
    chart.clear();
    EXPECT_EQ(table->rowCount(), 0) << "no cells to read once cleared";
}

} // namespace
