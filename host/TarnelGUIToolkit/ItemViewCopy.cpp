// Copy and CSV export for any table view: the key, the context menu and the TSV text.
#include "TarnelGUIToolkit/ItemViewCopy.h"

#include "TarnelGUIToolkit/TableWidget.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

namespace TarnelGUIToolkit {

// Adds copying to a view from outside, through an event filter, so the view needs no subclass. The
// copy key and the menu entry both lead to copy(), which puts the text built by rowsAsTsv() on the
// clipboard. Export is left to the callback, and its menu entry appears only when one was given.
// The view is also the QObject parent, so the helper goes away with it.
CItemViewCopy::CItemViewCopy(QAbstractItemView* view, std::function<void()> exportCsv)
    : QObject(view), m_pView(view), m_exportCsv(std::move(exportCsv))
{
    m_pView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pView->setContextMenuPolicy(Qt::DefaultContextMenu);
    m_pView->installEventFilter(this);
}

QString CItemViewCopy::rowsAsTsv(const QAbstractItemView& view)
{
    const QAbstractItemModel* model = view.model();
    if (!model)
        return QString();
    QList<int> rows;
    if (view.selectionModel())
        for (const QModelIndex& index : view.selectionModel()->selectedRows())
            rows.append(index.row());
    // The selection promises no row order; sorting makes rows picked as 5 then 2 come out as 2, 5.
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty())
        for (int row = 0; row < model->rowCount(); ++row)
            rows.append(row);
    const int columns = model->columnCount();
    QStringList lines;
    QStringList cells;
    for (int column = 0; column < columns; ++column)
        cells << tsvCell(model->headerData(column, Qt::Horizontal).toString());
    // The titles are written even when the model has no rows.
    lines << cells.join(QLatin1Char('\t'));
    for (const int row : rows) {
        cells.clear();
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model->index(row, column);
            // A cell shown as 1,234 with 1234 under kPlainTextRole is handed on as 1234.
            const QVariant plain = index.data(kPlainTextRole);
            cells << tsvCell(plain.isValid() ? plain.toString() : index.data().toString());
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void CItemViewCopy::copy() const
{
    QApplication::clipboard()->setText(rowsAsTsv(*m_pView));
}

void CItemViewCopy::showMenu(const QPoint& globalPos)
{
    QMenu menu(m_pView);
    menu.setObjectName(QStringLiteral("tableContextMenu"));
    QAction* copyAction = menu.addAction(tr("Copy"));
    copyAction->setShortcut(QKeySequence::Copy);
    connect(copyAction, &QAction::triggered, this, &CItemViewCopy::copy);
    if (m_exportCsv) {
        QAction* exportCsv = menu.addAction(tr("Export CSV…"));
        connect(exportCsv, &QAction::triggered, this, [this] { m_exportCsv(); });
    }
    // Blocks until the menu closes, so the menu on the stack lives as long as it is shown.
    menu.exec(globalPos);
}

bool CItemViewCopy::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pView)
        return false;
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        copy();
        // Consumed here, because QAbstractItemView's own key handling would otherwise copy just
        // the current cell.
        return true;
    }
    if (event->type() == QEvent::ContextMenu) {
        showMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return false;
}

} // namespace TarnelGUIToolkit
