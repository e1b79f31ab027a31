// The dashboard's colour legend: flowing rows, line colours, click and double-click.
#include "EventDashboard/ui/EventDashboardLegend.h"

#include "EventDashboard/ui/EventDashboardLineChart.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyle>

#include <algorithm>

namespace EventDashboard {

namespace {
// Used by the layout between a swatch and its title, and by sync() when it works out the room for
// the title's text; both must subtract the same gap or titles are cut too early or too late.
const int kSwatchGap = 4;
const int kEntrySpacing = 14;
const int kRowSpacing = 4;
// Set on the titles only, so legendFactory() makes one check box per entry and leaves the swatches
// to Qt's ordinary interface.
const char kLegendProperty[] = "legendEntry";
// Written by sync() and read by the accessible state; it also holds the last known state, so a
// change is told from a repeat. An unset property reads as false.
const char kShownProperty[] = "legendShown";
// What the swatch's picture shows (colour, series, pixel ratio): drawn again only when it changes.
const char kKeyProperty[] = "legendKey";
// The line's colour, for whoever reads the legend (tests, a screen reader's description).
const char kColourProperty[] = "seriesColor";
// As high as a marker with room around it; the width is the chart's own key's.
const int kSwatchHeight = 12;

// A legend entry for a screen reader: a check box named after its line, checked while the line
// is drawn; its action is the Space key's.
class CLegendEntryAccessible : public QAccessibleWidget
{
public:
    explicit CLegendEntryAccessible(QWidget* label)
        : QAccessibleWidget(label, QAccessible::CheckBox)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        const auto* label = static_cast<const QLabel*>(widget());
        // The tooltip goes first because sync() may have put a shortened text into the label.
        if (t == QAccessible::Name)
            return label->toolTip().isEmpty() ? label->text() : label->toolTip();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State st = QAccessibleWidget::state();
        st.checkable = true;
        st.checked = widget()->property(kShownProperty).toBool();
        return st;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    QStringList keyBindingsForAction(const QString& action) const override
    {
        return action == toggleAction() ? QStringList{QStringLiteral("Space")} : QStringList();
    }
    void doAction(const QString& action) override
    {
        if (action != toggleAction())
            return;
        // The press goes through the label's event filter, so a screen reader's action takes the
        // same path as the keyboard. sendEvent() delivers at once and takes no ownership, which
        // lets the event live on the stack.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(widget(), &press);
    }
};

// Returning null passes the object on to the other factories; an interface returned here belongs
// to Qt's accessibility cache.
QAccessibleInterface* legendFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QLabel") && object && object->isWidgetType() &&
        object->property(kLegendProperty).toBool())
        return new CLegendEntryAccessible(static_cast<QWidget*>(object));
    return nullptr;
}
} // namespace

CLegendFlowLayout::CLegendFlowLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

// Deletes the layout items only; the labels belong to their parent widget and outlive the layout.
CLegendFlowLayout::~CLegendFlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void CLegendFlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int CLegendFlowLayout::count() const
{
    return m_items.size();
}

// An index out of range gives null, as Qt expects when it walks a layout's items.
QLayoutItem* CLegendFlowLayout::itemAt(int index) const
{
    return m_items.value(index);
}

// The range check is needed because the list's own takeAt() requires a valid index; the null at
// the end stops the destructor's loop.
QLayoutItem* CLegendFlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations CLegendFlowLayout::expandingDirections() const
{
    return {};
}

bool CLegendFlowLayout::hasHeightForWidth() const
{
    return true;
}

// A trial run of arrange() that moves nothing; only the width of the rectangle counts.
int CLegendFlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

// The width of 0 lets the row shrink freely, as entries wrap. The height is that of the tallest
// item, which arrange() uses for every row.
QSize CLegendFlowLayout::minimumSize() const
{
    int rowHeight = 0;
    for (QLayoutItem* item : m_items)
        rowHeight = std::max(rowHeight, item->sizeHint().height());
    return QSize(0, rowHeight);
}

QSize CLegendFlowLayout::sizeHint() const
{
    int width = 0;
    for (QLayoutItem* item : m_items)
        width += item->isEmpty() ? 0 : item->sizeHint().width() + kSwatchGap;
    return QSize(width, minimumSize().height());
}

void CLegendFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Fills rows first and places them afterwards, because a row can be centred only once its full
// width is known. heightForWidth() and setGeometry() share it so that both break rows alike. With
// 200 available and entries of 90, 90 and 60, the first two take 90 + 14 + 90 = 194 and start at x
// = 3; the third would need 268, so it gets its own row at x = 70. At a row height of 16 the
// result is 2 * 16 + 4 = 36.
int CLegendFlowLayout::arrange(const QRect& rect, bool place) const
{
    struct Entry
    {
        QLayoutItem* swatch;
        QLayoutItem* title;
        int width;
    };
    // Starting with one row keeps back() valid and the count of gaps at the end from going
    // negative.
    std::vector<std::vector<Entry>> rows(1);
    std::vector<int> rowWidths(1, 0);
    int rowHeight = minimumSize().height();
    const int available = std::max(1, rect.width());
    // Items come in pairs, swatch at the even index and title after it, in the order the
    // constructor adds them.
    for (int i = 0; i + 1 < m_items.size(); i += 2) {
        QLayoutItem* swatch = m_items.at(i);
        QLayoutItem* title = m_items.at(i + 1);
        // Hidden labels count as empty; a pair is dropped only when both are.
        if (swatch->isEmpty() && title->isEmpty())
            continue;
        // An entry wider than the row is capped to it, so its title is squeezed instead of running
        // out of the row.
        const int width = std::min(available, swatch->sizeHint().width() + kSwatchGap +
                                                  title->sizeHint().width());
        int& used = rowWidths.back();
        // The first entry of a row is taken whatever its width, so no empty row arises.
        if (!rows.back().empty() && used + kEntrySpacing + width > available) {
            rows.emplace_back();
            rowWidths.push_back(0);
        }
        // Asks for back() again because push_back() may have moved the widths and left `used`
        // dangling.
        rowWidths.back() += (rows.back().empty() ? 0 : kEntrySpacing) + width;
        rows.back().push_back(Entry{swatch, title, width});
    }
    if (place) {
        for (size_t r = 0; r < rows.size(); ++r) {
            int x = rect.left() + (available - rowWidths[r]) / 2;
            const int y = rect.top() + static_cast<int>(r) * (rowHeight + kRowSpacing);
            for (const Entry& e : rows[r]) {
                const QSize swatchSize = e.swatch->sizeHint();
                // The swatch keeps its own size, centred in the row's height; the title gets the
                // full height and what is left of the entry's width.
                e.swatch->setGeometry(
                    QRect(QPoint(x, y + (rowHeight - swatchSize.height()) / 2), swatchSize));
                const int titleX = x + swatchSize.width() + kSwatchGap;
                e.title->setGeometry(QRect(titleX, y, x + e.width - titleX, rowHeight));
                x += e.width + kEntrySpacing;
            }
        }
    }
    const int count = static_cast<int>(rows.size());
    return count * rowHeight + (count - 1) * kRowSpacing;
}

// Takes over labels that already exist: swatch i, title i and series i of the chart belong
// together by index. The row is the parent and so deletes the legend. Clicks and keys reach
// eventFilter(), which only tells the chart; the labels follow when seriesVisibilityChanged runs
// sync().
CEventDashboardLegend::CEventDashboardLegend(QWidget* row, const std::vector<QLabel*>& swatches,
                                             const std::vector<QLabel*>& titles,
                                             CEventDashboardLineChart* chart)
    : QObject(row), m_pRow(row), m_vecSwatch(swatches), m_vecTitle(titles), m_pChart(chart)
{
    // Before any entry is asked for its accessible interface, which is then kept.
    static const bool factoryInstalled = [] {
        // The static initialiser runs once per process, so further legends do not install the
        // factory again.
        QAccessible::installFactory(legendFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled)
    for (QLabel* title : titles)
        title->setProperty(kLegendProperty, true);
    // A widget holds one layout at a time, so the old one must go before the new one is made; its
    // labels stay.
    delete row->layout();
    auto* flow = new CLegendFlowLayout(row);
    for (size_t i = 0; i < swatches.size() && i < titles.size(); ++i) {
        flow->addWidget(swatches[i]);
        flow->addWidget(titles[i]);
        for (QLabel* label : {swatches[i], titles[i]}) {
            // Both labels react to the mouse, but only the title takes focus, which makes one Tab
            // stop per entry.
            label->installEventFilter(this);
            label->setCursor(Qt::PointingHandCursor);
        }
        titles[i]->setFocusPolicy(Qt::StrongFocus);
        titles[i]->setAccessibleDescription(tr("LegendEntryKeys"));
        // The style sheet's focus mark follows the new property only once polished again.
        titles[i]->style()->unpolish(titles[i]);
        titles[i]->style()->polish(titles[i]);
    }
    // Lifts height limits set earlier on the row, so that it can grow to several rows of entries.
    row->setMinimumHeight(0);
    row->setMaximumHeight(QWIDGETSIZE_MAX);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    row->setSizePolicy(policy);
    row->installEventFilter(this);
    connect(chart, &Zentora::CXYChartBaseWithZoom::seriesVisibilityChanged, this,
            &CEventDashboardLegend::sync);
}

// Brings swatches and titles in line with the chart. Nearly every write is guarded by a
// comparison: changing a label posts a layout request to the row, which calls this again, and
// unconditional writes would keep that going.
void CEventDashboardLegend::sync()
{
    // A row not yet shown has no width of its own: nothing is elided before it is laid out.
    const int rowWidth = m_pRow->isVisible() ? std::max(1, m_pRow->width()) : QWIDGETSIZE_MAX;
    for (size_t i = 0; i < m_vecSwatch.size() && i < m_vecTitle.size(); ++i) {
        const int series = static_cast<int>(i);
        // There can be more labels than series; the surplus ones keep their swatch and are not
        // struck out.
        const bool inChart = series < static_cast<int>(m_pChart->chartData().series.size());
        if (inChart) {
            // The key is drawn by the chart itself, as its line: colour, dash pattern and marker,
            // so that lines of close colours differ here as they do in the plot.
            QLabel* swatch = m_vecSwatch[i];
            const QColor colour = m_pChart->seriesColor(series);
            // The series number is part of the key because the picture depends on it as well as on
            // the colour; the pixel ratio makes the key be redrawn on a screen of another scale.
            const QString key = QStringLiteral("%1 %2 %3")
                                    .arg(colour.name(), QString::number(series))
                                    .arg(swatch->devicePixelRatioF());
            if (swatch->property(kKeyProperty).toString() != key) {
                swatch->setProperty(kKeyProperty, key);
                swatch->setProperty(kColourProperty, colour);
                // The form's colour block behind the key goes; a new sheet polishes again.
                if (!swatch->styleSheet().isEmpty())
                    swatch->setStyleSheet(QString());
                const QPixmap picture = m_pChart->legendKeyPicture(series, kSwatchHeight,
                                                                   swatch->devicePixelRatioF());
                // The picture's size is in device pixels, the label's in logical ones: 36 by 18 at
                // a ratio of 1.5 gives 24 by 12.
                swatch->setFixedSize(picture.size() / picture.devicePixelRatio());
                swatch->setPixmap(picture);
            }
        }
        QLabel* title = m_vecTitle[i];
        const bool lineShown = inChart && m_pChart->isSeriesVisible(series);
        if (title->property(kShownProperty).toBool() != lineShown) {
            title->setProperty(kShownProperty, lineShown);
            if (QAccessible::isActive()) {
                QAccessible::State changed;
                // The event carries which states changed, not their new values, so `checked` is
                // set for hiding too. The property is written before, so a reader that asks back
                // gets the new state.
                changed.checked = true;
                QAccessibleStateChangeEvent event(title, changed);
                QAccessible::updateAccessibility(&event);
            }
        }
        QFont font = title->font();
        font.setStrikeOut(inChart && !lineShown);
        if (font != title->font())
            title->setFont(font);
        // Starts from the full name whenever the tooltip has it; shortening the text already shown
        // could not bring letters back when the row widens.
        const QString full = title->toolTip().isEmpty() ? title->text() : title->toolTip();
        // An entry may fill a whole row before it is shortened, matching the cap in arrange(): a
        // row of 120 with a swatch of 24 leaves 92 for the text.
        const int room = rowWidth - m_vecSwatch[i]->sizeHint().width() - kSwatchGap;
        const QFontMetrics metrics(font);
        const QString shown = metrics.horizontalAdvance(full) > room
                                  ? metrics.elidedText(full, Qt::ElideRight, room)
                                  : full;
        if (shown != title->text())
            title->setText(shown);
    }
}

bool CEventDashboardLegend::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pRow) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) {
            // Runs before the height is asked for, since new texts and swatch sizes change how the
            // entries wrap.
            sync();
            // Boxes that ignore height-for-width still leave every row of entries its room.
            const int rows = m_pRow->layout()->heightForWidth(m_pRow->width());
            // Set only when different, as a new minimum height leads to another layout pass.
            if (m_pRow->isVisible() && m_pRow->minimumHeight() != rows)
                m_pRow->setMinimumHeight(rows);
        }
        return false;
    }
    const int entry = entryOf(watched);
    if (entry >= 0 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys with Ctrl, Shift or Alt stay free for others; the keypad flag is let through
        // because the keypad's Enter carries it.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        switch (key->key()) {
        case Qt::Key_Space:
            m_pChart->ToggleSeries(entry);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_pChart->ShowSeriesAlone(entry);
            return true;
        default:
            return false;
        }
    }
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    // The event type is tested before the cast, which holds for mouse events only.
    if (entry < 0 || (!press && !doubleClick) ||
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return false;
    // Qt sends a plain press before the double-click event, so a double-click first toggles the
    // line and then shows it alone.
    if (press)
        m_pChart->ToggleSeries(entry);
    else
        m_pChart->ShowSeriesAlone(entry);
    return true;
}

// False for an index outside the chart's series, so an entry without a line counts as not shown.
bool CEventDashboardLegend::isEntryShown(int entry) const
{
    return entry >= 0 && entry < static_cast<int>(m_pChart->chartData().series.size()) &&
           m_pChart->isSeriesVisible(entry);
}

// Swatch and title give the same index; -1 means the object is no entry of this legend.
int CEventDashboardLegend::entryOf(QObject* watched) const
{
    for (size_t i = 0; i < m_vecSwatch.size() && i < m_vecTitle.size(); ++i) {
        if (watched == m_vecSwatch[i] || watched == m_vecTitle[i])
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace EventDashboard
