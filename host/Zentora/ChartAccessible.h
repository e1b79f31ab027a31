// Zentora charts for screen readers: each chart is an accessible table of its values (rows are
// categories, the first column their names, one column per series).
#pragma once

#include <QAccessibleWidget>
#include <QHash>

namespace Zentora {

class CXYChartBaseWithZoom;

// Registers the factory that gives every chart of the kit its accessible interface (once).
void InstallChartAccessibility();

class CChartAccessible : public QAccessibleWidget,
                         public QAccessibleTableInterface,
                         public QAccessibleValueInterface
{
public:
    explicit CChartAccessible(CXYChartBaseWithZoom* chart);
    ~CChartAccessible() override;

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    // Table.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    // Value: the keyboard's place, as announced.
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return QVariant(); }
    QVariant minimumValue() const override { return QVariant(); }
    QVariant minimumStepSize() const override { return QVariant(); }

    CXYChartBaseWithZoom* chart() const;
    QString cellText(int row, int column) const;

private:
    void dropCells();

    mutable QHash<int, QAccessible::Id> m_cells;
};

} // namespace Zentora
