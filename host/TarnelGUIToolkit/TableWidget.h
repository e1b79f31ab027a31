// Flat text table on QTreeView over its own light item model (one block of QString cells), fast for
// 100 000 rows.
#pragma once

#include <QAbstractItemModel>
#include <QStringList>
#include <QTreeView>
#include <QVector>

namespace TarnelGUIToolkit {

// The table's model: rows of texts, no tree. Cells never set read as empty.
class CTableModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit CTableModel(QObject* parent = nullptr);

    void setHeaderLabels(const QStringList& labels);
    QStringList headerLabels() const { return m_headers; }
    void clear();
    int appendRow(); // returns the new row
    bool setText(int row, int column, const QString& text);
    QString text(int row, int column) const;

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void flushChanges();

    void setColumnStride(int columns);

    QStringList m_headers;
    // All cells in one block, row after row, m_stride (the column count) per row: a table of 100
    // 000 rows would otherwise hold 100 000 small vectors, each a heap block with its own header.
    QVector<QString> m_cells;
    int m_rowCount = 0;
    int m_stride = 0;
    int m_dirtyFirst = -1; // rows set since the last dataChanged; -1: none pending
    int m_dirtyLast = -1;
};

class CTableWidget : public QTreeView
{
    Q_OBJECT
public:
    explicit CTableWidget(QWidget* parent = nullptr);

    void SetHeaderLabels(const QStringList& labels);
    void Clear();             // removes all rows, keeps the titles
    int AddBottomLevelItem(); // appends an empty row, returns its number
    // Sets one cell; row counted from 0 in the order of appending. Returns false (and changes
    // nothing) for a row or column that does not exist.
    bool SetText(int row, int column, const QString& text);

    QString Text(int row, int column) const;
    int RowCount() const;
    CTableModel* tableModel() const { return m_model; }

private:
    CTableModel* m_model = nullptr;
};

} // namespace TarnelGUIToolkit
