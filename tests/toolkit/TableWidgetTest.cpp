// Widget tests of the toolkit's table: sorting by a title click, fitting the width, selection,
// copying as tab-separated text, CSV and the context menu.
#include "TarnelGUIToolkit/TableWidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QFontMetrics>
#include <QPaintEngine>
#include <QPaintDevice>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using TarnelGUIToolkit::CTableWidget;

// Readable failure messages.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '[' << texts.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace {

struct Task
{
    const char* name;
    qint64 total;
    const char* type;
};

const std::vector<Task> kTasks = {{"north gate", 200, "Loitering"},
                                  {"Bay 10", 1000, "Parking"},
                                  {"Bay 9", 15, "Intrusion"},
                                  {"Annex", 200, "Parking"}};

void fill(CTableWidget& table, const std::vector<Task>& tasks = kTasks)
{
    table.SetHeaderLabels({"Task", "Events", "Most frequent"});
    for (const Task& task : tasks) {
        const int row = table.AddBottomLevelItem();
        table.SetText(row, 0, QString::fromUtf8(task.name));
        table.SetNumber(row, 1, task.total);
        table.SetText(row, 2, QString::fromUtf8(task.type));
    }
}

QStringList shownColumn(const CTableWidget& table, int column)
{
    QStringList texts;
    for (int row = 0; row < table.model()->rowCount(); ++row)
        texts << table.model()->index(row, column).data().toString();
    return texts;
}

class TableWidgetSort : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        fill(table);
        table.SetSortable(true);
        table.resize(600, 300);
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    }
    void clickTitle(int column)
    {
        QHeaderView* header = table.header();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    CTableWidget table;
};

} // namespace

TEST_F(TableWidgetSort, TitleClicksSortNumbersByValueAndTextsByCollation)
{
    EXPECT_EQ(shownColumn(table, 0), (QStringList{"north gate", "Bay 10", "Bay 9", "Annex"}))
        << "the order of appending until a title is clicked";
    EXPECT_EQ(table.model()->index(1, 1).data().toString(), QStringLiteral("1,000"));
    EXPECT_EQ(table.model()->index(0, 1).data(Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(table.model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));

    struct Step
    {
        const char* name;
        int column;
        QStringList names;
    };
    const std::vector<Step> steps = {
        // Equal counts keep the order of appending, both ways.
        {"events, fewest first", 1, {"Bay 9", "north gate", "Annex", "Bay 10"}},
        {"events again, most first", 1, {"Bay 10", "north gate", "Annex", "Bay 9"}},
        // Case-insensitive, and "9" before "10" as people read numbers inside names.
        {"task", 0, {"Annex", "Bay 9", "Bay 10", "north gate"}},
        {"task again", 0, {"north gate", "Bay 10", "Bay 9", "Annex"}},
        {"most frequent", 2, {"Bay 9", "north gate", "Bay 10", "Annex"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        clickTitle(step.column);
        EXPECT_EQ(table.tableModel()->sortColumn(), step.column);
        EXPECT_EQ(shownColumn(table, 0), step.names);
    }
    EXPECT_EQ(table.Text(0, 0), QStringLiteral("north gate"))
        << "rows are still addressed in the order of appending";
}

TEST_F(TableWidgetSort, RowsFilledAfterASortAreSortedAndTheSelectionFollowsItsRow)
{
    clickTitle(1);                                             // fewest events first
    table.selectionModel()->select(table.model()->index(3, 0), // "Bay 10", 1000
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);

    const int row = table.AddBottomLevelItem();
    table.SetText(row, 0, QStringLiteral("Dock"));
    table.SetNumber(row, 1, 500);
    // QTRY_* only returns from a gtest body; it cannot fail the test.
    const QStringList sorted{"Bay 9", "north gate", "Annex", "Dock", "Bay 10"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownColumn(table, 0) == sorted; }))
        << shownColumn(table, 0).join(QLatin1Char('|')).toStdString();
    const QModelIndexList selected = table.selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().data().toString(), QStringLiteral("Bay 10"));
    EXPECT_EQ(selected.front().row(), 4);

    // A refill (the next search) keeps the sort the user chose.
    table.Clear();
    fill(table, {{"b", 1, ""}, {"a", 3, ""}, {"c", 2, ""}});
    const QStringList refilled{"b", "c", "a"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownColumn(table, 0) == refilled; }))
        << shownColumn(table, 0).join(QLatin1Char('|')).toStdString();
}

TEST_F(TableWidgetSort, CtrlACtrlCCopiesTabSeparatedRowsWithTheTitles)
{
    clickTitle(1);
    clickTitle(1); // most events first
    QApplication::clipboard()->clear();
    table.setFocus();
    QTest::keyClick(&table, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(table.selectionModel()->selectedRows().size(), 4);
    QTest::keyClick(&table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Task\tEvents\tMost frequent\n"
                                                                "Bay 10\t1000\tParking\n"
                                                                "north gate\t200\tLoitering\n"
                                                                "Annex\t200\tParking\n"
                                                                "Bay 9\t15\tIntrusion\n"));

    // Two rows chosen by hand, in the order shown; a tab inside a cell cannot split it.
    table.SetText(2, 0, QStringLiteral("Bay\t9"));
    table.clearSelection();
    for (int shown : {3, 0}) // Bay 9, then Bay 10
        table.selectionModel()->select(table.model()->index(shown, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(&table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Task\tEvents\tMost frequent\n"
                                                                "Bay 10\t1000\tParking\n"
                                                                "Bay 9\t15\tIntrusion\n"))
        << "the rows in the order shown, not in the order chosen";
}

TEST_F(TableWidgetSort, ContextMenuOffersCopyAndExport)
{
    int exports = 0;
    for (bool withExport : {false, true}) {
        SCOPED_TRACE(withExport ? "with export" : "copy only");
        if (withExport)
            table.SetExportCsvHandler([&exports] { ++exports; });
        QStringList texts;
        QTimer::singleShot(0, [&texts, withExport] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions())
                texts << action->text();
            if (withExport)
                menu->actions().last()->trigger();
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                table.viewport()->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(table.viewport(), &event);
        const QStringList expected =
            withExport ? QStringList{"Copy", "Export CSV…"} : QStringList{"Copy"};
        EXPECT_EQ(texts, expected);
    }
    EXPECT_EQ(exports, 1);
}

TEST(TableWidgetCsv, QuotesAsRfc4180AndKeepsNumbersPlain)
{
    struct Field
    {
        const char* text;
        const char* csv;
    };
    for (const Field& f :
         {Field{"plain", "plain"}, Field{"a,b", "\"a,b\""},
          Field{"say \"hi\"", "\"say \"\"hi\"\"\""}, Field{"two\nlines", "\"two\nlines\""},
          Field{"cr\r", "\"cr\r\""}, Field{"", ""}, Field{"Süd", "Süd"}}) {
        SCOPED_TRACE(f.text);
        EXPECT_EQ(TarnelGUIToolkit::csvField(QString::fromUtf8(f.text)), QString::fromUtf8(f.csv));
    }

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    CTableWidget table;
    fill(table, {{"Gate, north", 12345, "Parking"}, {"Empty", 0, ""}});
    EXPECT_EQ(table.AllAsCsv(), QStringLiteral("Task,Events,Most frequent\r\n"
                                               "\"Gate, north\",12345,Parking\r\n"
                                               "Empty,0,\r\n"));
}

// Device-supplied names reach spreadsheets: every start a spreadsheet runs as a formula is
// neutralised in the CSV and in the clipboard's text, while numbers and harmless text stay as they
// are.
TEST(TableWidgetCsv, FormulaStartsGetAnApostropheInCsvAndClipboard)
{
    struct Case
    {
        const char* name;
        const char* csv; // the field in AllAsCsv
        const char* tsv; // the cell in SelectionAsTsv
    };
    const std::vector<Case> cases = {
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"",
         "'=HYPERLINK(\"http://x\",\"y\")"},
        {"+1+1", "'+1+1", "'+1+1"},
        {"-2+3", "'-2+3", "'-2+3"},
        {"@SUM(A1:A9)", "'@SUM(A1:A9)", "'@SUM(A1:A9)"},
        {"\t=cmd|' /C calc'!A0", "'\t=cmd|' /C calc'!A0", "' =cmd|' /C calc'!A0"},
        {"\r=1", "\"'\r=1\"", "' =1"},
        {"\n=1", "\"'\n=1\"", "' =1"},
        // Not formulas: a number with a sign, text with a formula character later on.
        {"-12", "-12", "-12"},
        {"+3.5", "+3.5", "+3.5"},
        {"-1,234", "\"-1,234\"", "-1,234"},
        {"Gate = north", "Gate = north", "Gate = north"},
        {"a@b", "a@b", "a@b"},
        {"'quoted", "'quoted", "'quoted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTableWidget table;
        fill(table, {{c.name, -5, "Parking"}});
        EXPECT_EQ(table.AllAsCsv(), QStringLiteral("Task,Events,Most frequent\r\n") +
                                        QString::fromUtf8(c.csv) +
                                        QStringLiteral(",-5,Parking\r\n"))
            << table.AllAsCsv().toStdString();
        EXPECT_EQ(table.SelectionAsTsv(), QStringLiteral("Task\tEvents\tMost frequent\n") +
                                              QString::fromUtf8(c.tsv) +
                                              QStringLiteral("\t-5\tParking\n"))
            << table.SelectionAsTsv().toStdString();
        EXPECT_EQ(TarnelGUIToolkit::csvField(QString::fromUtf8(c.name)), QString::fromUtf8(c.csv));
    }
}

TEST(TableWidgetFit, ThreeColumnsInsideTheWidthWithLongNamesElided)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString longName = QString(QStringLiteral("Very long task name ")).repeated(8);
    for (int width : {330, 480, 900}) {
        SCOPED_TRACE(width);
        CTableWidget table;
        fill(table, {{"Gate", 1234567, "Unattended Baggage Detection"}});
        table.SetText(0, 0, longName);
        table.SetFitColumns(true);
        table.resize(width, 300);
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
        const int viewport = table.viewport()->width();
        QHeaderView* header = table.header();
        EXPECT_LE(header->sectionPosition(2) + header->sectionSize(2), viewport);
        EXPECT_GE(header->sectionSize(0), viewport / 4) << "the names keep room";
        if (width >= 480) {
            for (int column = 1; column < 3; ++column) {
                SCOPED_TRACE(column);
                EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column))
                    << "the title is whole";
            }
        }
        EXPECT_LT(header->sectionSize(0), table.fontMetrics().horizontalAdvance(longName))
            << "the long name is elided";
        EXPECT_EQ(table.model()->index(0, 0).data(Qt::ToolTipRole).toString(), longName);
        if (width >= 480) {
            EXPECT_GE(header->sectionSize(1),
                      table.fontMetrics().horizontalAdvance(QStringLiteral("1,234,567")))
                << "the count is whole";
        }
    }
}

// The names come first: beside a count and a long text, a name gets its whole width while the
// text column gives up what it would want beyond its title.
TEST(TableWidgetFit, NamesTakePriorityOverALongTextColumn)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    CTableWidget table;
    table.SetHeaderLabels({"Task", "Total", "Most frequent event"});
    fill(table, {{"Car park entrance", 305, "Unattended Baggage Detection Extended"},
                 {"Library reading room", 91, "Loitering"}});
    table.SetFitColumns(true);
    table.resize(400, 300);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    QHeaderView* header = table.header();
    const int name = table.fontMetrics().horizontalAdvance(QStringLiteral("Library reading room"));
    EXPECT_GE(header->sectionSize(0), name) << "the names are whole";
    EXPECT_GE(header->sectionSize(2), header->sectionSizeHint(2)) << "the title stays whole";
    EXPECT_LE(header->sectionPosition(2) + header->sectionSize(2), table.viewport()->width());
}

// A title longer than the names' room ("Häufigstes Ereignis") is elided before the names are cut,
// down to three fifths of it; the count stays whole.
TEST(TableWidgetFit, ALongTextTitleGivesWayBeforeTheNames)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    CTableWidget table;
    table.SetHeaderLabels({"Aufgabe", "Gesamt", "Häufigstes Ereignis"});
    fill(table, {{"Car park entrance", 305, "Unbeaufsichtigtes Gepäck"},
                 {"Library reading room", 91, "Herumlungern"}});
    table.SetFitColumns(true);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    QHeaderView* header = table.header();
    const int name = table.fontMetrics().horizontalAdvance(QStringLiteral("Library reading room"));
    // Just too narrow for the names beside the whole titles.
    const int width = name + 24 + header->sectionSizeHint(1) + header->sectionSizeHint(2) -
                      header->sectionSizeHint(2) / 4 + (table.width() - table.viewport()->width());
    table.resize(width, 300);
    QApplication::processEvents();
    EXPECT_GE(header->sectionSize(0), name) << "the names are whole";
    EXPECT_LT(header->sectionSize(2), header->sectionSizeHint(2)) << "the title gave way";
    EXPECT_GE(header->sectionSize(2), header->sectionSizeHint(2) * 3 / 5);
    EXPECT_GE(header->sectionSize(1),
              table.fontMetrics().horizontalAdvance(QLocale().toString(305)))
        << "the count is whole";
    EXPECT_LE(header->sectionPosition(2) + header->sectionSize(2), table.viewport()->width());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// What a paint device was asked to write: each text with the font it was drawn in.
class TextRecorder : public QPaintDevice
{
public:
    struct Drawn
    {
        QString text;
        QFont font;
    };
    explicit TextRecorder(const QSize& size) : m_size(size) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const std::vector<Drawn>& texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 96; // the dots per inch of every kind
        }
    }

private:
    struct Engine : QPaintEngine
    {
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override
        {
            texts.push_back(Drawn{item.text(), item.font()});
        }
        Type type() const override { return QPaintEngine::User; }
        std::vector<Drawn> texts;
    };
    QSize m_size;
    mutable Engine m_engine;
};

// A title longer than its section ends in "…" and fits in what the style sheet leaves of the
// section (its padding, in its bolder font), as the dashboard's table styles its titles.
TEST(TableWidgetFit, ATitleTooLongForItsSectionEndsInAnEllipsisInsideThePadding)
{
    const QString title = QStringLiteral("Häufigstes Ereignis");
    struct Case
    {
        const char* sheet;
        int padding; // left and right, in pixels
    };
    const Case cases[] = {
        {"QHeaderView::section { padding: 8px 8px; font-size: 13px; font-weight: bold; }", 16},
        {"QHeaderView::section { padding: 4px 14px; }", 28},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        CTableWidget table;
        table.setStyleSheet(QString::fromLatin1(c.sheet));
        fill(table);
        table.SetHeaderLabels({"Aufgabe", "Gesamt", title});
        table.header()->setStretchLastSection(false);
        table.resize(640, 300);
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
        const int whole = table.header()->sectionSizeHint(2);
        table.setColumnWidth(2, whole * 3 / 5);
        QApplication::processEvents();
        const int width = table.header()->sectionSize(2);
        ASSERT_LT(width, whole);

        TextRecorder recorder(table.header()->size());
        table.header()->render(&recorder);
        const TextRecorder::Drawn* drawn = nullptr;
        for (const TextRecorder::Drawn& d : recorder.texts())
            if (d.text.startsWith(QStringLiteral("Hä")))
                drawn = &d;
        ASSERT_NE(drawn, nullptr) << "the title was not drawn";
        EXPECT_TRUE(drawn->text.endsWith(QChar(0x2026))) << drawn->text.toStdString();
        EXPECT_LE(QFontMetrics(drawn->font).horizontalAdvance(drawn->text), width - c.padding)
            << drawn->text.toStdString() << " in " << width << " px";
    }
}

// Cells are measured once per text: the fit must stay what the plain delegate gives, for new rows
// (texts measured before and new ones), another font (the old sizes are stale) and the old texts
// again in the new font.
TEST(TableWidgetFit, FitIsThePlainDelegatesForNewRowsAndAnotherFont)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const std::vector<Task> first = {{"Gate", 1234567, "Parking"}, {"Bay 9", 15, "Loitering"}};
    const std::vector<Task> second = {{"Car park entrance north", 1234567, "Parking"},
                                      {"Gate", 88, "Unattended Baggage Detection"}};
    CTableWidget table;
    CTableWidget plain;
    plain.setItemDelegate(new QStyledItemDelegate(&plain));
    const auto sections = [](CTableWidget& t) {
        QApplication::processEvents(); // the refit queued by the new rows
        QApplication::processEvents();
        QList<int> sizes;
        for (int column = 0; column < 3; ++column)
            sizes << t.header()->sectionSize(column);
        return sizes;
    };
    struct Step
    {
        const char* what;
        const std::vector<Task>* rows;
        int pointSize; // 0: the application's font
    };
    const Step steps[] = {{"first rows", &first, 0},
                          {"new rows", &second, 0},
                          {"larger font", &second, 15},
                          {"first rows again, larger font", &first, 15},
                          {"smaller font", &first, 7}};
    int width = 520;
    for (CTableWidget* t : {&table, &plain}) {
        t->SetFitColumns(true);
        t->resize(width, 300);
        t->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(t));
    }
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ++width;
        for (CTableWidget* t : {&table, &plain}) {
            QFont font = QApplication::font();
            if (step.pointSize > 0)
                font.setPointSize(step.pointSize);
            t->setFont(font);
            t->Clear();
            fill(*t, *step.rows);
            t->resize(width, 300); // a fit in the new font
        }
        const QList<int> got = sections(table);
        EXPECT_EQ(got, sections(plain));
        EXPECT_NE(got.at(0), 0);
    }
}

namespace {

// Rows of a source, counting what the table asked for.
class CountingRows : public TarnelGUIToolkit::CTableRows
{
public:
    explicit CountingRows(std::vector<Task> tasks) : m_tasks(std::move(tasks)) {}
    int rowCount() const override { return static_cast<int>(m_tasks.size()); }
    QString text(int row, int column) const override
    {
        ++asked;
        const Task& t = m_tasks.at(static_cast<size_t>(row));
        return QString::fromUtf8(column == 0 ? t.name : t.type);
    }
    bool isNumberColumn(int column) const override { return column == 1; }
    qint64 number(int row, int) const override
    {
        ++asked;
        return m_tasks.at(static_cast<size_t>(row)).total;
    }
    mutable long long asked = 0;

private:
    std::vector<Task> m_tasks;
};

} // namespace

// Rows from a source read as rows set cell by cell (texts, numbers in the locale, sorting,
// copies), and a table of 100 000 such rows asks only for those it shows.
TEST(TableWidgetRows, RowsFromASourceReadLikeSetRowsAndOnlyShownRowsAreMade)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    CTableWidget set, lazy;
    fill(set);
    lazy.SetHeaderLabels({"Task", "Events", "Most frequent"});
    lazy.SetRows(std::make_shared<CountingRows>(kTasks));
    for (CTableWidget* table : {&set, &lazy}) {
        table->SetSortable(true);
        table->resize(600, 300);
        table->show();
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lazy));
    auto same = [&](const char* step) {
        SCOPED_TRACE(step);
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(shownColumn(lazy, column), shownColumn(set, column));
        EXPECT_EQ(lazy.model()->index(0, 1).data(Qt::TextAlignmentRole),
                  set.model()->index(0, 1).data(Qt::TextAlignmentRole));
        EXPECT_EQ(lazy.AllAsCsv(), set.AllAsCsv());
    };
    same("in the order of appending");
    for (int column : {1, 1, 0, 2}) {
        set.tableModel()->sort(column, set.tableModel()->sortColumn() == column
                                           ? Qt::DescendingOrder
                                           : Qt::AscendingOrder);
        lazy.tableModel()->sort(column, lazy.tableModel()->sortColumn() == column
                                            ? Qt::DescendingOrder
                                            : Qt::AscendingOrder);
        same("sorted");
    }
    // Cells set after a source replace its rows.
    lazy.Clear();
    EXPECT_EQ(lazy.RowCount(), 0);
    const int row = lazy.AddBottomLevelItem();
    EXPECT_TRUE(lazy.SetText(row, 0, QStringLiteral("Dock")));
    EXPECT_EQ(lazy.Text(0, 0), QStringLiteral("Dock"));

    std::vector<Task> many(100000, Task{"Camera", 7, "Parking"});
    auto rows = std::make_shared<CountingRows>(many);
    CTableWidget big;
    big.SetHeaderLabels({"Task", "Events", "Most frequent"});
    big.resize(600, 300);
    big.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&big));
    big.SetRows(rows);
    big.repaint();
    QApplication::processEvents();
    EXPECT_EQ(big.RowCount(), 100000);
    EXPECT_GT(rows->asked, 0);
    EXPECT_LT(rows->asked, 5000) << "a paint asks for the rows in view, not all of them";
}

namespace {

// Counts the cells laid out for their size.
class CountingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++laidOut;
        return QStyledItemDelegate::sizeHint(option, index);
    }
    mutable int laidOut = 0;
};

// 300 rows of names and counts of one width, and one cell wider than all of them.
struct WidestCell
{
    const char* what;
    int row;            // where the widest cell is (appended order)
    int column;         // 0 the name, 1 the count, 2 the type
    const char* text;   // the name or type
    qint64 total;       // the count of that row
    const char* rival;  // a text with more characters but narrower, at row 150 ("" none)
    bool sortByTotal;   // shown sorted by the counts, most first
    bool scrollToEnd;   // the table scrolled to its last row before the fit
};

} // namespace

// The fit lays out only the rows in view and a few others, chosen by their characters' advances;
// the widths must still be those of every text laid out (QTreeView::sizeHintForColumn), wherever
// the widest cell is: in view, far below it, behind a text of more characters, in a sorted table,
// above a table scrolled to its end.
TEST(TableWidgetFit, ColumnsFitTheWidestCellOutOfViewAsIfEveryCellWereLaidOut)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const WidestCell cases[] = {
        {"widest name in view", 2, 0, "Car park entrance north", 0, "", false, false},
        {"widest name far below", 280, 0, "Car park entrance north", 0, "", false, false},
        {"wide letters beat more letters", 220, 0, "WWWWWWWWWWWWWWW", 0, "iiiiiiiiiiiiiiiiiiiiiiiiiiii",
         false, false},
        {"widest count far below", 260, 1, "Bay", 987654321, "", false, false},
        {"negative count", 240, 1, "Bay", -98765432, "", false, false},
        {"widest type far below", 270, 2, "Unattended Baggage Detection Extended Zone", 0, "", false,
         false},
        // Counted 1, so shown last, far from the view.
        {"widest name in a sorted table", 120, 0, "Car park entrance north", 1, "", true, false},
        {"widest name above the rows in view", 3, 0, "Car park entrance north", 0, "", false, true},
        {"a name only a layout measures", 250, 0,
         "Cafe\xcc\x81 Cafe\xcc\x81 Cafe\xcc\x81 Cafe\xcc\x81 \xd0\x96", 0, "", false, false},
    };
    for (const WidestCell& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> names;
        std::vector<Task> tasks;
        names.reserve(300);
        for (int row = 0; row < 300; ++row)
            names.push_back("Bay entrance " + std::to_string(100 + row));
        for (int row = 0; row < 300; ++row)
            tasks.push_back(
                {names[static_cast<size_t>(row)].c_str(), 500 + row, "Unattended Baggage Detection"});
        Task& widest = tasks[static_cast<size_t>(c.row)];
        if (c.column == 0)
            widest.name = c.text;
        if (c.column == 1 || c.sortByTotal)
            widest.total = c.total;
        if (c.column == 2)
            widest.type = c.text;
        if (*c.rival)
            tasks[150].name = c.rival;

        CTableWidget table;
        table.SetHeaderLabels({"Task", "Events", "Most frequent"});
        table.SetRows(std::make_shared<CountingRows>(tasks));
        table.SetSortable(true);
        table.SetFitColumns(true);
        if (c.sortByTotal)
            table.tableModel()->sort(1, Qt::DescendingOrder);
        table.resize(900, 300);
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
        if (c.scrollToEnd)
            table.scrollToBottom();
        QApplication::processEvents();
        QHeaderView* header = table.header();
        const auto need = [&](int column) {
            // Every cell laid out (public as a QAbstractItemView's).
            const QAbstractItemView& view = table;
            return std::max(header->sectionSizeHint(column), view.sizeHintForColumn(column));
        };
        const int frame = table.width() - table.viewport()->width();
        // Wide: the counts and the types get what they want, the names the rest.
        table.resize(1400, 300);
        QApplication::processEvents();
        EXPECT_EQ(header->sectionSize(0), table.viewport()->width() - need(1) - need(2));
        EXPECT_EQ(header->sectionSize(1), need(1));
        const int want0 = need(0), want1 = need(1), title2 = header->sectionSizeHint(2);
        ASSERT_GT(need(2), title2 + 20) << "the type column wants more than its title";
        // Too narrow for every column's want, wide enough for the names and the count whole: the
        // names get exactly what they need, the count exactly its width.
        const int viewport = want0 + want1 + title2 + 10;
        table.resize(viewport + frame, 300);
        QApplication::processEvents();
        ASSERT_EQ(table.viewport()->width(), viewport);
        EXPECT_EQ(header->sectionSize(0), want0) << "the names' column";
        EXPECT_EQ(header->sectionSize(1), want1) << "the counts' column";
        // And the wide cell is whole when it is scrolled into view.
        const int viewRow = c.sortByTotal ? 299 : c.row;
        const QModelIndex cell = table.model()->index(viewRow, c.column);
        table.scrollTo(cell);
        QApplication::processEvents();
        if (c.column < 2) {
            EXPECT_GE(table.visualRect(cell).width(),
                      table.fontMetrics().horizontalAdvance(cell.data().toString()));
        }
        EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), cell.data().toString());
    }
}

// A fit of a thousand new rows lays out the rows in view and a few more per column, not every cell.
TEST(TableWidgetFit, AFitLaysOutTheRowsInViewNotEveryCell)
{
    std::vector<std::string> names;
    std::vector<Task> tasks;
    names.reserve(1000);
    for (int row = 0; row < 1000; ++row)
        names.push_back("Camera " + std::to_string(row * 7919 % 100003));
    for (int row = 0; row < 1000; ++row)
        tasks.push_back({names[static_cast<size_t>(row)].c_str(), row * 31 % 977, "Parking"});
    CTableWidget table;
    auto* delegate = new CountingDelegate(&table);
    table.setItemDelegate(delegate);
    table.SetHeaderLabels({"Task", "Events", "Most frequent"});
    table.SetFitColumns(true);
    table.resize(600, 400);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    delegate->laidOut = 0;
    table.SetRows(std::make_shared<CountingRows>(tasks));
    QApplication::processEvents();
    QApplication::processEvents();
    const int inView =
        table.viewport()->height() / std::max(1, table.visualRect(table.model()->index(0, 0)).height()) + 1;
    EXPECT_GT(delegate->laidOut, 0) << "the new rows were fitted";
    EXPECT_LE(delegate->laidOut, 3 * (inView + 8)) << "rows in view and four more per column, per fit";
}
