// A table already on screen and a changed cell: announced once, and the new text is what the window
// shows (read back from the window's backing store, not painted again for the test).
#include "TarnelGUIToolkit/TableWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using TarnelGUIToolkit::CTableWidget;

namespace {

// Three columns, five rows; no focus, so that no window draws a current cell of its own.
void prepare(CTableWidget& table)
{
    table.setFocusPolicy(Qt::NoFocus);
    table.SetHeaderLabels({"Task", "Count", "Type"});
    for (int r = 0; r < 5; ++r) {
        const int row = table.AddBottomLevelItem();
        table.SetText(row, 0, QStringLiteral("Camera %1").arg(r));
        table.SetNumber(row, 1, 10 * r);
        table.SetText(row, 2, QStringLiteral("loitering"));
    }
    table.resize(520, 260);
    table.show();
}

// What the window shows of one row, as it was last flushed to the screen.
QImage shownRow(CTableWidget& table, int row)
{
    const QRect cells = table.visualRect(table.model()->index(row, 0))
                            .united(table.visualRect(table.model()->index(row, 2)))
                            .translated(table.viewport()->mapTo(&table, QPoint(0, 0)));
    return QGuiApplication::primaryScreen()
        ->grabWindow(table.winId(), cells.x(), cells.y(), cells.width(), cells.height())
        .toImage();
}

struct ChangeCase
{
    const char* name;
    std::function<void(CTableWidget&)> change;
    int firstRow, lastRow; // the rows changed (none: -1, -1)
};

} // namespace

TEST(TableOnScreen, ChangedCellsAreAnnouncedOnceAndShown)
{
    const ChangeCase cases[] = {
        {"text", [](CTableWidget& t) { t.SetText(2, 0, "Renamed gate"); }, 2, 2},
        {"number", [](CTableWidget& t) { t.SetNumber(3, 1, 987654); }, 3, 3},
        {"cells of two rows in one pass",
         [](CTableWidget& t) {
             t.SetText(1, 2, "parking");
             t.SetText(4, 0, "Back door");
             t.SetNumber(4, 1, 5);
         },
         1, 4},
        {"same text again", [](CTableWidget& t) { t.SetText(0, 0, "Camera 0"); }, -1, -1},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTableWidget table, expected;
        prepare(table);
        prepare(expected);
        c.change(expected);
        QApplication::processEvents();
        const int row = c.firstRow < 0 ? 0 : c.lastRow;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shownRow(expected, row).isNull(); }, 5000));
        const QImage before = shownRow(table, row);

        QSignalSpy spy(table.model(), &QAbstractItemModel::dataChanged);
        c.change(table);
        if (c.firstRow < 0) {
            QApplication::processEvents();
            EXPECT_EQ(spy.count(), 0) << "nothing changed";
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() > 0; }, 5000));
        const QModelIndex topLeft = spy.at(0).at(0).toModelIndex();
        const QModelIndex bottomRight = spy.at(0).at(1).toModelIndex();
        EXPECT_LE(topLeft.row(), c.firstRow);
        EXPECT_GE(bottomRight.row(), c.lastRow);
        EXPECT_EQ(topLeft.column(), 0);
        EXPECT_EQ(bottomRight.column(), 2);

        EXPECT_TRUE(
            QTest::qWaitFor([&] { return shownRow(table, row) == shownRow(expected, row); }, 5000))
            << "the window does not show the new text";
        EXPECT_NE(shownRow(table, row), before);
        EXPECT_EQ(spy.count(), 1) << "one announcement for all the cells of one pass";
        EXPECT_EQ(table.Text(row, 0), expected.Text(row, 0));
    }
}
