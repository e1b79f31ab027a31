// Item delegate of the toolkit's views, with switchable hover decoration.
#include "TarnelGUIToolkit/AbstractItemViewDelegate.h"

namespace TarnelGUIToolkit {

// Changes only the hover state and the height on their way through QStyledItemDelegate, which
// still does the drawing and measuring.
CAbstractItemViewDelegate::CAbstractItemViewDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
}

void CAbstractItemViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    // The style draws hover from this flag, so clearing it in the copy is enough.
    if (!m_showHoverDecoration)
        opt.state &= ~QStyle::State_MouseOver;
    QStyledItemDelegate::paint(painter, opt, index);
}

QSize CAbstractItemViewDelegate::sizeHint(const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Zero or a negative height keeps the base result.
    if (m_rowHeight > 0)
        size.setHeight(m_rowHeight);
    return size;
}

} // namespace TarnelGUIToolkit
