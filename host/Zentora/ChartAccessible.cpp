// Zentora charts for screen readers: the chart as a table, its cells and the kit's factory.
#include "Zentora/ChartAccessible.h"

#include "Zentora/XYChartBaseWithZoom.h"

#include "Zentora/ChartCellAccessible.h"

#include <QAccessible>

namespace Zentora {

namespace {

// Presents a chart to Qt's accessibility layer as a table. InstallChartAccessibility() registers
// chartFactory(), which wraps a chart in a CChartAccessible; that creates a CChartCell the first
// time a cell is asked for and keeps its id in m_cells. A cell stores just its position and
// fetches its text back through the table's cellText(). Column 0 holds the category names, so
// series n sits in column n + 1. Cached cells last until modelChange() or the table's destruction
// drops them.
class CChartCell : public CChartCellAccessible<CXYChartBaseWithZoom>
{
public:
    CChartCell(CChartAccessible* table, int row, int column)
        : CChartCellAccessible(table->chart(), row, column)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // The cast relies on the chart's interface being the CChartAccessible that chartFactory()
        // makes; parent() is null once the chart is gone.
        auto* table = static_cast<CChartAccessible*>(parent());
        if (!table || (t != QAccessible::Name && t != QAccessible::Value))
            return QString();
        return table->cellText(m_row, m_column);
    }
    QRect rect() const override
    {
        if (!m_pChart || m_column == 0)
            return QRect();
        const QPoint at = m_pChart->valuePosition(m_column - 1, m_row);
        // A 7 by 7 square centred on the value's point: (100, 50) on screen gives a top left
        // corner of (97, 47).
        return QRect(m_pChart->mapToGlobal(at) - QPoint(3, 3), QSize(7, 7));
    }
    QAccessible::Role role() const override
    {
        return m_column == 0 ? QAccessible::RowHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        // The cell at row 2, column 1 is focused when the chart has the focus at category 2,
        // series 0.
        s.focused = m_pChart && m_pChart->hasFocus() && m_pChart->currentCategory() == m_row &&
                    m_pChart->currentSeries() == m_column - 1;
        return s;
    }
};

QAccessibleInterface* chartFactory(const QString&, QObject* object)
{
    if (auto* chart = qobject_cast<CXYChartBaseWithZoom*>(object))
        return new CChartAccessible(chart);
    // Null tells Qt that this factory does not handle the object.
    return nullptr;
}

} // namespace

void InstallChartAccessibility()
{
    // The static's initializer runs once, so repeated calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(chartFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

CChartAccessible::CChartAccessible(CXYChartBaseWithZoom* chart)
    : QAccessibleWidget(chart, QAccessible::Chart)
{
}

CChartAccessible::~CChartAccessible()
{
    dropCells();
}

void* CChartAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The casts matter: each base has its own address inside the object, and the caller gets a
    // bare void pointer.
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

CXYChartBaseWithZoom* CChartAccessible::chart() const
{
    return static_cast<CXYChartBaseWithZoom*>(widget());
}

QString CChartAccessible::text(QAccessible::Text t) const
{
    const CXYChartBaseWithZoom* c = chart();
    switch (t) {
    case QAccessible::Name:
        // A name set on the widget wins over the chart's y title; the description falls back to
        // the summary in the same way.
        return c->accessibleName().isEmpty() ? c->chartData().yTitle : c->accessibleName();
    case QAccessible::Description:
        return c->accessibleDescription().isEmpty() ? c->summaryText() : c->accessibleDescription();
    case QAccessible::Value:
        return c->currentText();
    default:
        return QAccessibleWidget::text(t);
    }
}

int CChartAccessible::childCount() const
{
    return rowCount() * columnCount();
}

// Children are numbered row by row. With two series there are three columns, so index 7 is row 2,
// column 1; indexOfChild() reverses this as 2 * 3 + 1.
QAccessibleInterface* CChartAccessible::child(int index) const
{
    const int columns = columnCount();
    if (index < 0 || columns == 0 || index >= childCount())
        return nullptr;
    return cellAt(index / columns, index % columns);
}

int CChartAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
    if (!cell)
        return -1;
    return cell->rowIndex() * columnCount() + cell->columnIndex();
}

QAccessibleInterface* CChartAccessible::childAt(int, int) const
{
    return nullptr;
}

QAccessibleInterface* CChartAccessible::cellAt(int row, int column) const
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return nullptr;
    // The key depends on the column count: key 3 is row 1, column 0 with three columns, but row 0,
    // column 3 with four. Cells cached before a change in the number of series must therefore be
    // dropped.
    const int key = row * columnCount() + column;
    const auto it = m_cells.constFind(key);
    if (it != m_cells.constEnd())
        return QAccessible::accessibleInterface(it.value());
    auto* cell = new CChartCell(const_cast<CChartAccessible*>(this), row, column);
    // Registration hands the cell to Qt, which owns it from then on; the id kept here is what
    // dropCells() needs to delete it.
    m_cells.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

QString CChartAccessible::columnDescription(int column) const
{
    const CXYChartBaseWithZoom* c = chart();
    if (column == 0)
        return c->chartData().xTitle;
    // With a single series, the chart's value title, when set, takes the place of the series name.
    if (column == 1 && c->chartData().series.size() == 1 && !c->valueTitle().isEmpty())
        return c->valueTitle();
    if (column - 1 < static_cast<int>(c->chartData().series.size()))
        return c->chartData().series[static_cast<size_t>(column - 1)].name;
    return QString();
}

QString CChartAccessible::rowDescription(int row) const
{
    return cellText(row, 0);
}

int CChartAccessible::columnCount() const
{
    const size_t series = chart()->chartData().series.size();
    // Without series the name column is dropped too, which makes rowCount() and childCount() 0 as
    // well.
    return series == 0 ? 0 : static_cast<int>(series) + 1;
}

int CChartAccessible::rowCount() const
{
    return columnCount() == 0 ? 0 : chart()->categoryCount();
}

void CChartAccessible::modelChange(QAccessibleTableModelChangeEvent*)
{
    // The event's range is ignored: all cells go, and cellAt() builds new ones on demand.
    dropCells();
}

QVariant CChartAccessible::currentValue() const
{
    return chart()->currentText();
}

QString CChartAccessible::cellText(int row, int column) const
{
    const CXYChartBaseWithZoom* c = chart();
    // A row without a category name is called by its number counted from one, so row 4 reads "5".
    if (column == 0)
        return row < c->categories().size() ? c->categories().at(row) : QString::number(row + 1);
    const auto& series = c->chartData().series;
    if (column - 1 >= static_cast<int>(series.size()))
        return QString();
    const std::vector<double>& values = series[static_cast<size_t>(column - 1)].values;
    // A series with fewer values than there are rows reads as 0.0 in the rest.
    return c->formatValue(
        static_cast<size_t>(row) < values.size() ? values[static_cast<size_t>(row)] : 0.0);
}

void CChartAccessible::dropCells()
{
    // Deletes the cell objects themselves, so pointers obtained from cellAt() must not be used
    // after this.
    for (QAccessible::Id id : qAsConst(m_cells))
        QAccessible::deleteAccessibleInterface(id);
    m_cells.clear();
}

} // namespace Zentora
