// Item delegate of the toolkit's views, with switchable hover decoration.
#pragma once

#include <QStyledItemDelegate>

namespace TarnelGUIToolkit {

class CAbstractItemViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CAbstractItemViewDelegate(QObject* parent = nullptr);

    // First setting: whether the row under the mouse is drawn highlighted (on by default).
    void setShowHoverDecoration(bool show) { m_showHoverDecoration = show; }
    bool showHoverDecoration() const { return m_showHoverDecoration; }

    // Row height used by size hints; 0 keeps the style's height.
    void setRowHeight(int height) { m_rowHeight = height; }
    int rowHeight() const { return m_rowHeight; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool m_showHoverDecoration = true;
    int m_rowHeight = 0;
};

} // namespace TarnelGUIToolkit
