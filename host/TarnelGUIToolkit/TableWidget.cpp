// Flat text table on QTreeView over its own light item model (one block of QString cells), fast for
// 100 000 rows.
#include "TarnelGUIToolkit/TableWidget.h"

#include <QHeaderView>

#include <utility>

namespace TarnelGUIToolkit {

CTableModel::CTableModel(QObject* parent) : QAbstractItemModel(parent) {}

void CTableModel::setHeaderLabels(const QStringList& labels)
{
    const int oldCount = m_headers.size();
    const int newCount = labels.size();
    if (newCount > oldCount) {
        beginInsertColumns(QModelIndex(), oldCount, newCount - 1);
        m_headers = labels;
        setColumnStride(newCount);
        endInsertColumns();
    } else if (newCount < oldCount) {
        beginRemoveColumns(QModelIndex(), newCount, oldCount - 1);
        m_headers = labels;
        setColumnStride(newCount);
        endRemoveColumns();
    } else {
        m_headers = labels;
    }
    if (newCount > 0)
        emit headerDataChanged(Qt::Horizontal, 0, newCount - 1);
}

// Lays the cells out again for another column count: kept columns keep their texts.
void CTableModel::setColumnStride(int columns)
{
    if (columns == m_stride)
        return;
    QVector<QString> cells(m_rowCount * columns);
    const int kept = qMin(columns, m_stride);
    for (int row = 0; row < m_rowCount; ++row) {
        for (int column = 0; column < kept; ++column)
            cells[row * columns + column] = std::move(m_cells[row * m_stride + column]);
    }
    m_cells.swap(cells);
    m_stride = columns;
}

void CTableModel::clear()
{
    if (m_rowCount == 0)
        return;
    beginResetModel();
    m_dirtyFirst = m_dirtyLast = -1; // a reset repaints everything anyway
    m_cells.clear();
    m_cells.squeeze();
    m_rowCount = 0;
    endResetModel();
}

int CTableModel::appendRow()
{
    const int row = m_rowCount;
    // One rowsInserted per row stays cheap: after the first, the view only marks its layout dirty.
    beginInsertRows(QModelIndex(), row, row);
    m_cells.resize(m_cells.size() + m_stride); // grows geometrically
    ++m_rowCount;
    endInsertRows();
    return row;
}

bool CTableModel::setText(int row, int column, const QString& text)
{
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_stride)
        return false;
    QString& cell = m_cells[row * m_stride + column];
    if (cell == text)
        return true;
    cell = text;
    // One dataChanged per event loop pass for all the cells set meanwhile: a table filled row by
    // row otherwise sends one signal (and one view update) per cell, the largest cost of a big
    // fill.
    if (m_dirtyFirst < 0) {
        m_dirtyFirst = m_dirtyLast = row;
        QMetaObject::invokeMethod(this, &CTableModel::flushChanges, Qt::QueuedConnection);
    } else {
        m_dirtyFirst = qMin(m_dirtyFirst, row);
        m_dirtyLast = qMax(m_dirtyLast, row);
    }
    return true;
}

void CTableModel::flushChanges()
{
    const int first = m_dirtyFirst;
    const int last = qMin(m_dirtyLast, m_rowCount - 1);
    m_dirtyFirst = m_dirtyLast = -1;
    if (first < 0 || first > last || m_headers.isEmpty())
        return;
    emit dataChanged(createIndex(first, 0), createIndex(last, m_headers.size() - 1),
                     {Qt::DisplayRole});
}

QString CTableModel::text(int row, int column) const
{
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_stride)
        return QString();
    return m_cells.at(row * m_stride + column);
}

QModelIndex CTableModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rowCount || column < 0 ||
        column >= m_headers.size())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex CTableModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int CTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int CTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

QVariant CTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return text(index.row(), index.column());
    return QVariant();
}

QVariant CTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_headers.size())
        return m_headers.at(section);
    return QVariant();
}

Qt::ItemFlags CTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

CTableWidget::CTableWidget(QWidget* parent) : QTreeView(parent), m_model(new CTableModel(this))
{
    setModel(m_model);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(true);
}

void CTableWidget::SetHeaderLabels(const QStringList& labels)
{
    m_model->setHeaderLabels(labels);
}

void CTableWidget::Clear()
{
    m_model->clear();
}

int CTableWidget::AddBottomLevelItem()
{
    return m_model->appendRow();
}

bool CTableWidget::SetText(int row, int column, const QString& text)
{
    return m_model->setText(row, column, text);
}

QString CTableWidget::Text(int row, int column) const
{
    return m_model->text(row, column);
}

int CTableWidget::RowCount() const
{
    return m_model->rowCount();
}

} // namespace TarnelGUIToolkit
