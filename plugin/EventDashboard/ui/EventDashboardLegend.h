// The dashboard's colour legend: the form's swatch and title pairs flowing into as many rows as
// their whole names need, coloured as their lines, and clickable to hide or single out a line.
#pragma once

#include <QLayout>
#include <QObject>

#include <vector>

class QLabel;

namespace EventDashboard {

class CEventDashboardLineChart;

// Pairs of items (swatch, title) laid out left to right and wrapped into centred rows; hidden
// pairs take no room.
class CLegendFlowLayout : public QLayout
{
public:
    explicit CLegendFlowLayout(QWidget* parent);
    ~CLegendFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> m_items;
};

class CEventDashboardLegend : public QObject
{
    Q_OBJECT
public:
    // Takes over the row's layout; the labels stay the row's children with their object names.
    CEventDashboardLegend(QWidget* row, const std::vector<QLabel*>& swatches,
                          const std::vector<QLabel*>& titles, CEventDashboardLineChart* chart);

    // After the view has set the entries: swatches take their line's colour, hidden lines are
    // struck through, a name wider than the whole row is elided (its tool tip keeps it whole).
    void sync();

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The entries' titles, which take the keyboard (Space hides or shows the line, Enter shows it
    // alone) and are the toggles a screen reader names.
    const std::vector<QLabel*>& titles() const { return m_vecTitle; }
    // Whether an entry's line is drawn (the toggle's state), false for an entry without a line.
    bool isEntryShown(int entry) const;

private:
    int entryOf(QObject* watched) const;

    QWidget* m_pRow;
    std::vector<QLabel*> m_vecSwatch;
    std::vector<QLabel*> m_vecTitle;
    CEventDashboardLineChart* m_pChart;
};

} // namespace EventDashboard
