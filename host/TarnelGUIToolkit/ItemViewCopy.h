// Copy and CSV export for any table view: Ctrl+C and the context menu copy the selected rows (all
// rows when none is selected) as tab-separated text with the column titles first.
#pragma once

#include <QObject>

#include <functional>

class QAbstractItemView;

namespace TarnelGUIToolkit {

// The text a copy takes from a cell (a count without its separators); the shown text when unset.
constexpr int kPlainTextRole = Qt::UserRole + 40;

class CItemViewCopy : public QObject
{
    Q_OBJECT
public:
    // Becomes the view's child; `exportCsv`, when given, is offered after "Copy" in the menu.
    explicit CItemViewCopy(QAbstractItemView* view, std::function<void()> exportCsv = {});

    // The selected rows (every row when none is), in the order shown, titles first.
    static QString rowsAsTsv(const QAbstractItemView& view);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void copy() const;
    void showMenu(const QPoint& globalPos);

    QAbstractItemView* m_pView;
    std::function<void()> m_exportCsv;
};

} // namespace TarnelGUIToolkit
