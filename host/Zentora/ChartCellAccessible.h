// What every chart cell a screen reader is given has in common: a read-only table cell of one row
// and one column, with no children, no header cells and no selection, that lives as long as its
// chart. A chart's cell adds its text, its place on screen, its role and its state.
#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPointer>

namespace Zentora {

template <class Chart>
class CChartCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    CChartCellAccessible(Chart* chart, int row, int column)
        : m_pChart(chart), m_row(row), m_column(column)
    {
    }

    bool isValid() const override { return !m_pChart.isNull(); }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_pChart.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

protected:
    QPointer<Chart> m_pChart;
    int m_row;
    int m_column;
};

} // namespace Zentora
