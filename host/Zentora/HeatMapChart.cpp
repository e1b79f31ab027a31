// The heat map: layout, painting, the keyboard's cell and the accessible table of its cells.
#include "Zentora/HeatMapChart.h"

#include "Zentora/ChartLayout.h"

#include "Zentora/ChartCellAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace Zentora {

namespace {

constexpr int kGap = 1;           // between cells
constexpr int kLegendSwatch = 26; // a legend step's width
constexpr int kLeastCell = 8;
constexpr int kMostCellHeight = 30;

class CHeatMapAccessible;

// One cell for a screen reader: its name is the cell's whole sentence.
class CHeatMapCell : public CChartCellAccessible<CHeatMapChart>
{
public:
    using CChartCellAccessible::CChartCellAccessible;

    // Texts are asked from the chart at each call, not stored, so a cell kept by a screen reader
    // gives the current value. A null chart gives an empty text.
    QString text(QAccessible::Text t) const override
    {
        if (!m_pChart)
            return QString();
        switch (t) {
        case QAccessible::Name:
        case QAccessible::Description:
            return m_pChart->cellText(m_row, m_column);
        case QAccessible::Value:
            return FormatCount(m_pChart->value(m_row, m_column), m_pChart->locale());
        default:
            return QString();
        }
    }
    QRect rect() const override
    {
        if (!m_pChart)
            return QRect();
        const QRect r = m_pChart->cellRect(m_row, m_column);
        // Accessibility wants screen coordinates. Only the corner needs mapping, as the size stays
        // the same.
        return QRect(m_pChart->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        s.focusable = true;
        // Focus belongs to the chart widget, not to a cell, so a cell counts as focused only while
        // the chart has the focus and its keyboard position is this cell.
        s.focused = m_pChart && m_pChart->hasFocus() && m_pChart->currentRow() == m_row &&
                    m_pChart->currentColumn() == m_column;
        return s;
    }
};

// The grid as a table: rows and columns as drawn, each cell a CHeatMapCell.
class CHeatMapAccessible : public QAccessibleWidget,
                           public QAccessibleTableInterface,
                           public QAccessibleValueInterface
{
public:
    explicit CHeatMapAccessible(CHeatMapChart* chart) : QAccessibleWidget(chart, QAccessible::Table)
    {
    }
    // The cells were registered with QAccessible by id and would stay registered after the table
    // is gone unless they are deleted here.
    ~CHeatMapAccessible() override { dropCells(); }

    CHeatMapChart* chart() const { return static_cast<CHeatMapChart*>(widget()); }

    // Each interface is a separate base class at its own address. The casts move the pointer to
    // the right base before it becomes void*, so returning plain this would hand out a wrong
    // address.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        const CHeatMapChart* c = chart();
        switch (t) {
        case QAccessible::Name:
            return c->accessibleName();
        case QAccessible::Description:
            // A description set on the widget wins; otherwise the summary of the grid's size and
            // range is read.
            return c->accessibleDescription().isEmpty() ? c->summaryText()
                                                        : c->accessibleDescription();
        case QAccessible::Value:
            return c->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    int childCount() const override { return rowCount() * columnCount(); }
    // Children are numbered row by row: with 24 columns, index 50 is row 2, column 2. Testing for
    // zero columns comes before the division.
    QAccessibleInterface* child(int index) const override
    {
        const int columns = columnCount();
        if (index < 0 || columns == 0 || index >= childCount())
            return nullptr;
        return cellAt(index / columns, index % columns);
    }
    // The inverse of child(), so both must keep the same row by row numbering. A child that is no
    // table cell gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        return cell ? cell->rowIndex() * columnCount() + cell->columnIndex() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The chart's cellAt() returns the column in x and the row in y, while the table's
        // cellAt() takes the row first; hence the swapped arguments.
        const QPoint cell = chart()->cellAt(chart()->mapFromGlobal(QPoint(x, y)));
        return cell.x() < 0 ? nullptr : cellAt(cell.y(), cell.x());
    }
    QAccessibleInterface* focusChild() const override
    {
        const CHeatMapChart* c = chart();
        return c->hasFocus() ? cellAt(c->currentRow(), c->currentColumn()) : nullptr;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // Cells are made on first request and kept by id, so that asking twice for one position
    // returns the same interface. Positions outside the grid give null.
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return nullptr;
        // The key depends on the column count, so kept cells would answer for wrong positions
        // after a change of shape. The reset events from setGrid() and clear() drop them through
        // modelChange().
        const int key = row * columnCount() + column;
        const auto it = m_cells.constFind(key);
        if (it != m_cells.constEnd())
            return QAccessible::accessibleInterface(it.value());
        auto* cell = new CHeatMapCell(chart(), row, column);
        // Registering hands the cell to QAccessible, which deletes it by id in dropCells(); it
        // must not be deleted directly.
        m_cells.insert(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override { return chart()->columnLabel(column); }
    QString rowDescription(int row) const override { return chart()->rowName(row); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    // clear() keeps the old row and column numbers for painting, so emptiness is asked first; a
    // cleared chart is a table of 0 by 0.
    int columnCount() const override { return chart()->isEmpty() ? 0 : chart()->columnCount(); }
    int rowCount() const override { return chart()->isEmpty() ? 0 : chart()->rowCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Qt calls this when a table model event is sent for the chart. Every kind of change drops all
    // the cells, and cellAt() builds them again on demand.
    void modelChange(QAccessibleTableModelChangeEvent*) override { dropCells(); }

    QVariant currentValue() const override { return chart()->currentText(); }
    // The value is the current cell's text and read-only: assistive tools cannot move the cell
    // through it.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return QVariant(); }
    QVariant minimumValue() const override { return QVariant(); }
    QVariant minimumStepSize() const override { return QVariant(); }

private:
    void dropCells()
    {
        for (QAccessible::Id id : qAsConst(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    // Mutable because cellAt() is const in Qt's interface yet has to add cells here.
    mutable QHash<int, QAccessible::Id> m_cells;
};

QAccessibleInterface* heatMapFactory(const QString&, QObject* object)
{
    if (auto* chart = qobject_cast<CHeatMapChart*>(object))
        return new CHeatMapAccessible(chart);
    // Null tells Qt that this factory does not serve the object, so that it can go on to other
    // factories.
    return nullptr;
}

} // namespace

HeatScale HeatScale::of(double least, double most, int steps)
{
    HeatScale s;
    // The bounds are widened to whole numbers: least is rounded down and most up, so the data stay
    // within them.
    s.least = std::floor(least);
    s.most = std::max(s.least, std::ceil(most));
    steps = std::max(1, steps);
    // Whole numbers per step, so that each step's first value is a count a cell can hold.
    const double span = s.most - s.least + 1;
    // For 0 to 37 in 5 steps the span is 38 and the size 8, giving starts 0, 8, 16, 24 and 32. A
    // small range gives fewer steps: 0 to 2 has size 1 and only three starts.
    const double size = std::max(1.0, std::ceil(span / steps));
    for (double start = s.least; start <= s.most; start += size)
        s.starts.push_back(start);
    return s;
}

int HeatScale::stepOf(double value) const
{
    if (starts.empty())
        return 0;
    // This finds the first start above the value; the step is the one before it. With starts 0, 8
    // and 16, the value 8 falls in step 1 and 7 in step 0. Values below the first start count as
    // step 0, those past the last start as the last step.
    const auto after = std::upper_bound(starts.begin(), starts.end(), value);
    return after == starts.begin() ? 0 : static_cast<int>(after - starts.begin()) - 1;
}

double HeatScale::stepEnd(int step) const
{
    if (step < 0 || step >= stepCount())
        return most;
    // Starts are whole numbers, so a step ends one below the next start. The last step ends at
    // most, which may make it shorter than the others.
    return step + 1 < stepCount() ? starts[static_cast<size_t>(step) + 1] - 1 : most;
}

CHeatMapChart::CHeatMapChart(QWidget* parent) : QWidget(parent)
{
    // The static initialiser runs once, with the first chart constructed, however many follow.
    static const bool installed = [] {
        QAccessible::installFactory(heatMapFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

CHeatMapChart::~CHeatMapChart() = default;

void CHeatMapChart::setGrid(int rows, int columns, std::vector<double> values,
                            const QStringList& rowLabels, const QStringList& rowNames,
                            const QStringList& columnLabels)
{
    // The cast comes first so that the product is computed in size_t and not in int. A grid whose
    // values do not match its shape empties the chart instead of leaving the old figures standing.
    if (rows <= 0 || columns <= 0 || values.size() != static_cast<size_t>(rows) * columns) {
        clear();
        return;
    }
    m_rows = rows;
    m_columns = columns;
    m_values = std::move(values);
    m_rowLabels = rowLabels;
    m_rowNames = rowNames;
    m_columnLabels = columnLabels;
    // The check above guarantees at least one value, so both iterators can be dereferenced.
    const auto [least, most] = std::minmax_element(m_values.begin(), m_values.end());
    m_scale = HeatScale::of(*least, *most, kSteps);
    // The keyboard's cell stays where it was across a refresh and moves only when the new grid is
    // smaller. currentChanged is not emitted for that.
    m_currentRow = std::clamp(m_currentRow, 0, m_rows - 1);
    m_currentColumn = std::clamp(m_currentColumn, 0, m_columns - 1);
    // Sent after all the new fields are in place, so that a screen reader asking back at once
    // reads the new grid.
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent reset(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&reset);
    }
    // The size hints depend on the number of rows, so the layout around the chart has to ask
    // again.
    updateGeometry();
    update();
}

void CHeatMapChart::clear()
{
    // Rows, columns and labels are left as they are: paintEvent() then draws the frames of the
    // former grid without values.
    m_values.clear();
    m_scale = HeatScale();
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent reset(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&reset);
    }
    update();
}

void CHeatMapChart::setRamp(const std::vector<QColor>& ramp)
{
    // An empty ramp is ignored and the colours set before stay in use.
    if (ramp.empty())
        return;
    m_ramp = ramp;
    update();
}

void CHeatMapChart::setCellDescriber(std::function<QString(int, int, double)> describe)
{
    // No repaint is needed, as the describer's text is not painted; cellText() calls it when a tip
    // or a screen reader asks.
    m_describe = std::move(describe);
}

void CHeatMapChart::setValueFormatter(std::function<QString(double)> format)
{
    m_format = std::move(format);
    // The legend's labels go through the formatter, so they have to be painted again.
    update();
}

void CHeatMapChart::setDimmed(bool dimmed)
{
    if (m_dimmed == dimmed)
        return;
    m_dimmed = dimmed;
    update();
}

void CHeatMapChart::setTitleColor(const QColor& colour)
{
    m_titleColor = colour;
    update();
}

void CHeatMapChart::setGridColor(const QColor& colour)
{
    m_gridColor = colour;
    update();
}

void CHeatMapChart::setInfoBackground(const QColor& colour)
{
    m_infoBackground = colour;
}

double CHeatMapChart::value(int row, int column) const
{
    // The test for no values matters after clear(), when row and column can still lie within the
    // old numbers.
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns || m_values.empty())
        return 0.0;
    return m_values[static_cast<size_t>(row) * m_columns + column];
}

QString CHeatMapChart::rowName(int row) const
{
    if (row >= 0 && row < m_rowNames.size())
        return m_rowNames.at(row);
    // Without a name of its own the row is called by its label, and without that by an empty
    // string.
    return row >= 0 && row < m_rowLabels.size() ? m_rowLabels.at(row) : QString();
}

QString CHeatMapChart::columnLabel(int column) const
{
    // A column without a label shows its index, counted from 0.
    return column >= 0 && column < m_columnLabels.size() ? m_columnLabels.at(column)
                                                         : QString::number(column);
}

QString CHeatMapChart::formatValue(double value) const
{
    return m_format ? m_format(value) : FormatCount(value, locale());
}

QString CHeatMapChart::cellText(int row, int column) const
{
    if (isEmpty() || row < 0 || column < 0 || row >= m_rows || column >= m_columns)
        return QString();
    const double v = value(row, column);
    // The describer replaces the whole sentence, so the value formatter has no say in it unless
    // the describer uses it itself.
    if (m_describe)
        return m_describe(row, column, v);
    // The three texts go in with a single arg() call, so a percent sign and digit within a label
    // is not taken for a place to fill.
    return QStringLiteral("%1, %2: %3").arg(rowName(row), columnLabel(column), formatValue(v));
}

QColor CHeatMapChart::stepColor(int step) const
{
    if (m_ramp.empty())
        return palette().color(QPalette::Highlight);
    // Fewer steps than colours use the ramp's ends and spread between them.
    const int steps = std::max(1, m_scale.stepCount());
    const int last = static_cast<int>(m_ramp.size()) - 1;
    // Adding half the divisor rounds to the nearest colour. With 3 steps and 5 colours the steps
    // take colours 0, 2 and 4. A single step takes the first colour, which also avoids dividing by
    // zero.
    const int index = steps == 1 ? 0 : (std::clamp(step, 0, steps - 1) * last + (steps - 1) / 2) /
                                           (steps - 1);
    return m_ramp[static_cast<size_t>(std::clamp(index, 0, last))];
}

QColor CHeatMapChart::cellColor(int row, int column) const
{
    return stepColor(m_scale.stepOf(value(row, column)));
}

QColor CHeatMapChart::textColor() const
{
    return palette().color(QPalette::WindowText);
}

QColor CHeatMapChart::lineColor() const
{
    return m_gridColor.isValid() ? m_gridColor : palette().color(QPalette::Mid);
}

CHeatMapChart::Layout CHeatMapChart::layoutFor(const QSize& size) const
{
    // Painting, hit testing and the legend all take their geometry from here, so what is drawn and
    // what the mouse finds agree. A change to the layout belongs here and not in the callers.
    Layout l;
    const QFontMetrics fm(font());
    const int line = fm.height();
    for (const QString& label : m_rowLabels)
        l.labelWidth = std::max(l.labelWidth, fm.horizontalAdvance(label));
    l.labelWidth += 8;
    const int columns = std::max(1, m_columns);
    const int rows = std::max(1, m_rows);
    const int right = 4;
    // Below the grid: the column labels, then the legend's swatches and their labels.
    const int below = line + 6 + (line / 2 + 4) + line + 4;
    // Whole pixels per cell: what the division leaves over stays free at the right. In a narrow
    // widget the least width wins and the grid runs past the edge.
    l.cellWidth = std::max(kLeastCell, (size.width() - l.labelWidth - right) / columns);
    // With a line height of 16, below is 54; a widget 200 high with 7 rows then gets cells of 20.
    l.cellHeight = std::clamp((size.height() - below - 2) / rows, kLeastCell, kMostCellHeight);
    l.grid = QRect(l.labelWidth, 1, l.cellWidth * columns, l.cellHeight * rows);
    // Labels as often as they fit: every hour, every second, third or sixth.
    int widest = 0;
    for (const QString& label : m_columnLabels)
        widest = std::max(widest, fm.horizontalAdvance(label));
    // With cells 10 wide and a widest label of 14, 20 pixels are needed and every second label is
    // shown. When no stride is enough, the last one, 12, stays.
    for (int stride : {1, 2, 3, 4, 6, 8, 12}) {
        l.labelStride = stride;
        if (stride * l.cellWidth >= widest + 6)
            break;
    }
    // QRect::bottom() is the last row of pixels inside the rectangle, so one is added to get below
    // it.
    const int legendTop = l.grid.bottom() + 1 + line + 6;
    const int steps = std::max(1, m_scale.stepCount());
    l.legend = QRect(l.grid.left(), legendTop, steps * kLegendSwatch, line / 2 + 4);
    return l;
}

QRect CHeatMapChart::gridRect() const
{
    return layoutFor(size()).grid;
}

QRect CHeatMapChart::cellRect(int row, int column) const
{
    const Layout l = layoutFor(size());
    // The gap is taken off the right and bottom of the cell, so cells still start at whole
    // multiples of the cell size, which cellAt() relies on. The indices are not checked.
    return QRect(l.grid.left() + column * l.cellWidth, l.grid.top() + row * l.cellHeight,
                 l.cellWidth - kGap, l.cellHeight - kGap);
}

QRect CHeatMapChart::legendSwatchRect(int step) const
{
    const Layout l = layoutFor(size());
    return QRect(l.legend.left() + step * kLegendSwatch, l.legend.top(), kLegendSwatch - kGap,
                 l.legend.height());
}

QStringList CHeatMapChart::legendLabels() const
{
    QStringList labels;
    if (isEmpty())
        return labels;
    for (double start : m_scale.starts)
        labels << formatValue(start);
    // There is one label more than there are steps: five starts and the greatest value make six.
    // paintEvent() counts on this order.
    labels << formatValue(m_scale.most);
    return labels;
}

QPoint CHeatMapChart::cellAt(const QPoint& pos) const
{
    const Layout l = layoutFor(size());
    if (isEmpty() || !l.grid.contains(pos))
        return QPoint(-1, -1);
    // The division uses the full cell size, so the gap after a cell still belongs to it and the
    // pointer never falls between two cells.
    const int column = (pos.x() - l.grid.left()) / l.cellWidth;
    const int row = (pos.y() - l.grid.top()) / l.cellHeight;
    if (row >= m_rows || column >= m_columns)
        return QPoint(-1, -1);
    return QPoint(column, row);
}

void CHeatMapChart::setCurrent(int row, int column)
{
    if (isEmpty())
        return;
    row = std::clamp(row, 0, m_rows - 1);
    column = std::clamp(column, 0, m_columns - 1);
    // Compared before the fields are overwritten. The repaint and the announcement happen even
    // when the cell stays the same; the signal is sent only for a real move, and last, when the
    // chart already holds the new position.
    const bool moved = row != m_currentRow || column != m_currentColumn;
    m_currentRow = row;
    m_currentColumn = column;
    update();
    announceCurrent();
    if (moved)
        emit currentChanged(row, column);
}

QString CHeatMapChart::currentText() const
{
    return cellText(m_currentRow, m_currentColumn);
}

QString CHeatMapChart::summaryText() const
{
    if (isEmpty())
        return tr("No values");
    return tr("%1 rows of %2 cells, from %3 to %4")
        .arg(m_rows)
        .arg(m_columns)
        .arg(formatValue(m_scale.least), formatValue(m_scale.most));
}

void CHeatMapChart::announceCurrent()
{
    if (!QAccessible::isActive() || isEmpty())
        return;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
    if (!table || !table->tableInterface())
        return;
    // The focus event goes to the cell itself and only while the chart has the focus, so that a
    // change made from elsewhere does not pull a screen reader away. The value change after it is
    // sent either way.
    if (QAccessibleInterface* cell = table->tableInterface()->cellAt(m_currentRow, m_currentColumn);
        cell && hasFocus()) {
        QAccessibleEvent focus(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
    QAccessibleValueChangeEvent change(this, currentText());
    QAccessible::updateAccessibility(&change);
}

QSize CHeatMapChart::sizeHint() const
{
    const QFontMetrics fm(font());
    const int line = fm.height();
    const int rows = std::max(1, m_rows);
    // As wide as the least: the column it shares decides its width, the heat map follows.
    return QSize(24 * kLeastCell + 40, rows * 18 + 2 + line + 6 + line / 2 + 4 + line + 4);
}

QSize CHeatMapChart::minimumSizeHint() const
{
    const QFontMetrics fm(font());
    const int line = fm.height();
    const int rows = std::max(1, m_rows);
    // The same sum as sizeHint() with rows of the least height; both must follow layoutFor() when
    // the parts below the grid change.
    return QSize(24 * kLeastCell + 40, rows * kLeastCell + 2 + line + 6 + line / 2 + 4 + line + 4);
}

bool CHeatMapChart::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QPoint cell = cellAt(help->pos());
        if (cell.x() >= 0) {
            // The cell's rectangle is passed along so that Qt hides the tip once the pointer
            // leaves that cell.
            QToolTip::showText(help->globalPos(), cellText(cell.y(), cell.x()), this,
                               cellRect(cell.y(), cell.x()));
        } else {
            // Over a legend step: the values it stands for.
            QString tip;
            for (int s = 0; s < m_scale.stepCount(); ++s)
                if (legendSwatchRect(s).contains(help->pos())) {
                    const double a = m_scale.starts[static_cast<size_t>(s)];
                    const double b = m_scale.stepEnd(s);
                    // A step that holds a single value shows it once instead of as a range.
                    tip = a == b ? formatValue(a)
                                 : QStringLiteral("%1–%2").arg(formatValue(a), formatValue(b));
                }
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void CHeatMapChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The opacity is set before anything is drawn, so it fades labels, cells and legend alike.
    if (m_dimmed)
        p.setOpacity(0.45);
    const Layout l = layoutFor(size());
    const QFontMetrics fm(font());
    p.setFont(font());

    // Row labels, right-aligned beside their rows.
    p.setPen(m_titleColor.isValid() ? m_titleColor : textColor());
    for (int r = 0; r < m_rows; ++r) {
        const QRect band(0, l.grid.top() + r * l.cellHeight, l.labelWidth - 6, l.cellHeight);
        p.drawText(band, Qt::AlignRight | Qt::AlignVCenter,
                   r < m_rowLabels.size() ? m_rowLabels.at(r) : QString());
    }
    // Cells; an empty grid shows its frame only.
    for (int r = 0; r < std::max(m_rows, 0); ++r)
        for (int c = 0; c < m_columns; ++c) {
            const QRect cell = cellRect(r, c);
            if (isEmpty()) {
                p.setPen(lineColor());
                p.setBrush(Qt::NoBrush);
                // A one pixel pen draws the right and bottom lines just outside the rectangle, so
                // it is shrunk by one to match a filled cell.
                p.drawRect(cell.adjusted(0, 0, -1, -1));
            } else {
                p.fillRect(cell, cellColor(r, c));
            }
        }
    // Column labels under the grid, centred under their cells.
    p.setPen(m_titleColor.isValid() ? m_titleColor : textColor());
    const int labelTop = l.grid.bottom() + 3;
    for (int c = 0; c < m_columns; c += l.labelStride) {
        // The rectangle takes in the neighbour on either side, so a label wider than its cell
        // stays centred and whole; the stride keeps labels from meeting.
        const QRect under(l.grid.left() + c * l.cellWidth - l.cellWidth, labelTop,
                          l.cellWidth * 3, fm.height());
        p.drawText(under, Qt::AlignHCenter | Qt::AlignTop, columnLabel(c));
    }
    // The keyboard's cell, outlined while the chart has the focus.
    if (hasFocus() && !isEmpty()) {
        // Drawn after all the cells, whose fills would otherwise cover the outline.
        QPen pen(textColor(), 2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(cellRect(m_currentRow, m_currentColumn).adjusted(0, 0, -1, -1));
    }
    // The legend: the steps' swatches with each step's first value under its left edge and the
    // most under the last one's right edge.
    if (isEmpty())
        return;
    const QStringList labels = legendLabels();
    p.setPen(textColor());
    for (int s = 0; s < m_scale.stepCount(); ++s)
        p.fillRect(legendSwatchRect(s), stepColor(s));
    const int textTop = l.legend.bottom() + 2;
    // Far enough to the left that the first label always passes the test for room.
    int lastRight = -1000;
    for (int i = 0; i < labels.size(); ++i) {
        // The label after the last start has no swatch of its own; it takes the right edge of the
        // one before.
        const int x = i < m_scale.stepCount() ? legendSwatchRect(i).left()
                                              : legendSwatchRect(i - 1).right() + 1;
        const int w = fm.horizontalAdvance(labels.at(i));
        // The first value from the swatches' left edge, the others centred on theirs; a label
        // that would touch the one before is left out (its step's tool tip still says it).
        const int left = i == 0 ? x : x - w / 2;
        // The last label, the greatest value, is drawn even where room is short, so the scale's
        // end can always be read.
        if (left < lastRight + 4 && i != labels.size() - 1)
            continue;
        p.drawText(QRect(left, textTop, w + 1, fm.height()), Qt::AlignLeft | Qt::AlignTop,
                   labels.at(i));
        lastRight = left + w;
    }
}

void CHeatMapChart::keyPressEvent(QKeyEvent* event)
{
    if (isEmpty()) {
        // With no cell to move to, keys go on to the base class, so parents can still use them.
        QWidget::keyPressEvent(event);
        return;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    int row = m_currentRow;
    int column = m_currentColumn;
    switch (event->key()) {
    case Qt::Key_Left:
        // Moves stop at the grid's edge and do not wrap into the next row.
        column = std::max(0, column - 1);
        break;
    case Qt::Key_Right:
        column = std::min(m_columns - 1, column + 1);
        break;
    case Qt::Key_Up:
        row = std::max(0, row - 1);
        break;
    case Qt::Key_Down:
        row = std::min(m_rows - 1, row + 1);
        break;
    case Qt::Key_Home:
        column = 0;
        // Home and End stay within the row; with Ctrl they go to the first or last cell of the
        // grid.
        if (ctrl)
            row = 0;
        break;
    case Qt::Key_End:
        column = m_columns - 1;
        if (ctrl)
            row = m_rows - 1;
        break;
    default:
        // Returning here leaves the cell and the tip alone for keys the chart does not use.
        QWidget::keyPressEvent(event);
        return;
    }
    setCurrent(row, column);
    // The value is shown where the mouse would show it.
    const QRect cell = cellRect(m_currentRow, m_currentColumn);
    // The position is given in screen coordinates, but the rectangle that keeps the tip alive is
    // in the widget's own.
    QToolTip::showText(mapToGlobal(cell.bottomRight()), currentText(), this, cell);
    event->accept();
}

void CHeatMapChart::mousePressEvent(QMouseEvent* event)
{
    const QPoint cell = cellAt(event->pos());
    if (cell.x() >= 0) {
        // The focus comes first because announceCurrent(), called by setCurrent(), reports the
        // cell as focused only when the chart has the focus.
        setFocus(Qt::MouseFocusReason);
        setCurrent(cell.y(), cell.x());
    }
    QWidget::mousePressEvent(event);
}

void CHeatMapChart::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The outline is painted only with the focus, so gaining it needs a repaint, as does losing it
    // below.
    update();
    announceCurrent();
}

void CHeatMapChart::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

} // namespace Zentora
