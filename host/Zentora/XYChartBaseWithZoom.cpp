// Zentora base of the zoomable XY charts: layout, cached drawing, scrolling, legend, hover and
// keys.
#include "Zentora/XYChartBaseWithZoom.h"

#include "Zentora/ChartAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Zentora {

namespace {

// Lays out and draws an XY chart that shows a scrollable window of its categories, and handles its
// legend, hover display, mouse and keys. Geometry lives in one Layout, computed on demand by
// layout() and read by drawing, hit testing and scrolling alike; invalidate() drops it together
// with the cached pixmap. paintEvent copies that pixmap and draws the hover band, marked stretch
// and focus frame over it. The window's place is kept as m_fromEnd, the number of categories
// hidden after its right edge. An owner fills the data and calls DrawReport, while subclasses
// supply the series through paintSeries, hitTest and describeHit.
const int kMinPlotHeight = 200;
// Side of the square colour key in the legend, in pixels; legendKeyWidth answers with it here.
const int kLegendSwatch = 10;
const int kLegendSpacing = 16;
// Height the layout reserves under the category labels while the window scrolls; the bar itself is
// 6 pixels high, in its style sheet as in updateScrollBar.
const int kScrollHeight = 8;

// The background is written with its alpha (HexArgb), so a translucent colour stays translucent.
// The border is the text colour at alpha 70, which lets it follow light and dark palettes.
QString infoStyle(const QColor& background, const QColor& text)
{
    return QStringLiteral("QLabel { background-color: %1; color: %2; border: 1px solid %3;"
                          " border-radius: 4px; padding: 5px 8px; }")
        .arg(background.name(QColor::HexArgb), text.name(),
             QColor(text.red(), text.green(), text.blue(), 70).name(QColor::HexArgb));
}

QString scrollStyle(const QColor& handle)
{
    return QStringLiteral(
               "QScrollBar:horizontal { background: transparent; height: 6px; margin: 0; }"
               "QScrollBar::handle:horizontal { background: %1; border-radius: 3px;"
               " min-width: 24px; }"
               "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
               "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal"
               " { background: none; }")
        .arg(handle.name(QColor::HexArgb));
}

} // namespace

CXYChartBaseWithZoom::CXYChartBaseWithZoom(QWidget* parent) : QWidget(parent)
{
    InstallChartAccessibility();
    // Without tracking, Qt sends move events only while a button is held, and hovering would show
    // nothing.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pScroll = new QScrollBar(Qt::Horizontal, this);
    // The bar must not take the focus, or the arrow keys would go to it instead of keyPressEvent.
    m_pScroll->setFocusPolicy(Qt::NoFocus);
    m_pScroll->setVisible(false);
    // Runs for the user's own moves of the bar; updateScrollBar blocks the signal while it sets
    // the value itself, so the two do not call each other in a circle.
    connect(m_pScroll, &QScrollBar::valueChanged, this,
            [this](int value) { scrollToCategory(value); });
}

CXYChartBaseWithZoom::~CXYChartBaseWithZoom()
{
    // The display may live in another widget (setParentWidget); it must not outlive the chart.
    delete m_pInfo.data();
}

// Categories, axis labels, titles, colours and the names of hidden series stay, so a refresh that
// adds the same series again keeps what the user has hidden. A fixed value scale does not stay:
// SetYAxisScale has to be called again after this.
void CXYChartBaseWithZoom::ClearData()
{
    deleteInfo();
    m_data.series.clear();
    m_data.yFixed = false;
    m_data.partialCategories.clear();
    m_data.categoryNotes.clear();
    m_data.marks.clear();
    m_data.bandSeries = -1;
    m_data.band.clear();
    invalidate();
}

// Replaces the earlier set; a negative category leaves no category partial.
void CXYChartBaseWithZoom::SetPartialCategory(int category)
{
    data().partialCategories.clear();
    if (category >= 0)
        data().partialCategories.insert(category);
}

void CXYChartBaseWithZoom::SetPartialCategories(const QSet<int>& categories)
{
    data().partialCategories = categories;
}

// Call this after setCategories, which drops the axis labels when the names change. The labels are
// used only while there are as many of them as categories (axisText). The anchor is the category
// index from which the written labels are counted when there is no room for each; an empty list
// resets it to -1.
void CXYChartBaseWithZoom::SetAxisLabels(const QStringList& labels, int anchor)
{
    data().axisLabels = labels;
    data().axisLabelAnchor = labels.isEmpty() ? -1 : anchor;
}

// Keys are category indices. describeHit puts the note in italics under the category name and
// skips an empty one.
void CXYChartBaseWithZoom::SetCategoryNotes(const QHash<int, QString>& notes)
{
    data().categoryNotes = notes;
}

void CXYChartBaseWithZoom::SetCategoryMarks(const std::vector<CChartData::Mark>& marks)
{
    data().marks = marks;
}

void CXYChartBaseWithZoom::SetBand(int series, const std::vector<std::pair<double, double>>& band)
{
    data().bandSeries = series;
    data().band = band;
}

// The base has nothing of its own to prepare; false makes DrawReport succeed only when there are
// no series.
bool CXYChartBaseWithZoom::DrawY1Report()
{
    return false;
}

bool CXYChartBaseWithZoom::DrawY2Report()
{
    return false;
}

// Installed on the display's host by setInfoHost. A hidden or resized host would leave the display
// in a wrong place, so it is taken away; the event itself still goes on to the host.
bool CXYChartBaseWithZoom::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pInfoHost.data() &&
        (event->type() == QEvent::Hide || event->type() == QEvent::Resize))
        deleteInfo();
    return QWidget::eventFilter(watched, event);
}

void CXYChartBaseWithZoom::SetChartAttribute(CChartData::ChartAttribute attribute, bool on)
{
    m_data.setAttribute(attribute, on);
    // Hover moves do nothing once the attribute is off, so a display still open has to be hidden
    // here.
    if (attribute == CChartData::HoverInfo && !on)
        deleteInfo();
    invalidate();
}

void CXYChartBaseWithZoom::SetChartAttribute(int attribute, bool on)
{
    SetChartAttribute(static_cast<CChartData::ChartAttribute>(attribute), on);
}

void CXYChartBaseWithZoom::SetColors(const std::vector<int>& colors)
{
    m_data.colors = colors;
    invalidate();
}

// Holds the axis at this range until ClearData. A range that is not finite, or whose max is not
// above min (5 to 5, for example), is ignored and the earlier scale stays.
void CXYChartBaseWithZoom::SetYAxisScale(double min, double max)
{
    if (!std::isfinite(min) || !std::isfinite(max) || max <= min)
        return;
    m_data.yFixed = true;
    m_data.yMin = min;
    m_data.yMax = max;
    invalidate();
}

// Limits how many categories the window shows once they no longer fit at minimumSlotWidth; 0, or a
// negative number, sets no limit. Categories that fit are shown in full whatever the limit is.
void CXYChartBaseWithZoom::SetMaxZoomXSize(int n)
{
    m_maxZoomXSize = std::max(0, n);
    invalidate();
}

void CXYChartBaseWithZoom::SetXAxisTitle(const QString& title)
{
    m_data.xTitle = title;
    invalidate();
}

void CXYChartBaseWithZoom::SetYAxisTitle(const QString& title)
{
    m_data.yTitle = title;
    invalidate();
}

// Lets the subclass prepare its series through the two Draw calls, then renews everything derived
// from the data. The result of DrawY2Report is not looked at.
bool CXYChartBaseWithZoom::DrawReport()
{
    deleteInfo();
    const bool drawn = DrawY1Report();
    DrawY2Report();
    invalidate();
    // The bands under the plot may need other room (minimumSizeHint).
    updateGeometry();
    // Must follow invalidate(), since the bar takes its range and place from the layout.
    updateScrollBar();
    // A screen reader may hold the cells of the old data; the model reset tells it to read the
    // chart's table again.
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent reset(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&reset);
    }
    // A chart without series counts as drawn: being empty is no failure.
    return drawn || m_data.series.empty();
}

// Unlike DrawReport this does not ask the subclass to prepare its series again; it serves changes
// of size and margins.
bool CXYChartBaseWithZoom::RepaintReport()
{
    // A display placed for the old size would point at the wrong bar.
    deleteInfo();
    invalidate();
    updateScrollBar();
    return true;
}

// Hides the label but keeps it, so that showInfo can fill it again. m_currentCategory is left
// alone, so the arrow keys go on from where they were, and a repaint is asked for only when a
// hover band was showing.
void CXYChartBaseWithZoom::deleteInfo()
{
    m_infoPlain.clear();
    if (m_pInfo)
        m_pInfo->hide();
    if (m_hoverCategory >= 0) {
        m_hoverCategory = -1;
        update();
    }
}

// Hiding goes by name, not index, so it survives a refresh that brings the series in another
// order; series that share a name are hidden together. An index out of range, or a state that
// already holds, returns without a signal.
void CXYChartBaseWithZoom::SetSeriesVisible(int series, bool visible)
{
    if (series < 0 || series >= seriesCount())
        return;
    const QString& name = m_data.series[static_cast<size_t>(series)].name;
    if (visible == !m_hiddenNames.contains(name))
        return;
    if (visible)
        m_hiddenNames.remove(name);
    else
        m_hiddenNames.insert(name);
    deleteInfo();
    invalidate();
    emit seriesVisibilityChanged();
}

bool CXYChartBaseWithZoom::isSeriesVisible(int series) const
{
    if (series < 0 || series >= seriesCount())
        return false;
    return !m_hiddenNames.contains(m_data.series[static_cast<size_t>(series)].name);
}

std::vector<int> CXYChartBaseWithZoom::shownSeries() const
{
    std::vector<int> shown;
    for (int s = 0; s < seriesCount(); ++s) {
        if (isSeriesVisible(s))
            shown.push_back(s);
    }
    return shown;
}

void CXYChartBaseWithZoom::ToggleSeries(int series)
{
    SetSeriesVisible(series, !isSeriesVisible(series));
}

// Asking twice for the same series brings the others back: the second call finds its name in
// m_soloName and goes to ShowAllSeries.
void CXYChartBaseWithZoom::ShowSeriesAlone(int series)
{
    if (series < 0 || series >= seriesCount())
        return;
    const QString& name = m_data.series[static_cast<size_t>(series)].name;
    if (m_soloName == name) {
        ShowAllSeries();
        return;
    }
    // The first press of a double click on the legend has already toggled this series. Starting
    // from nothing hidden undoes that before the others are hidden.
    m_hiddenNames.clear();
    for (const CChartData::Series& s : m_data.series) {
        if (s.name != name)
            m_hiddenNames.insert(s.name);
    }
    m_soloName = name;
    deleteInfo();
    invalidate();
    emit seriesVisibilityChanged();
}

void CXYChartBaseWithZoom::ShowAllSeries()
{
    // Forgotten before the early return, so that the next ShowSeriesAlone for the same name
    // singles the series out rather than showing all.
    m_soloName.clear();
    if (m_hiddenNames.isEmpty())
        return;
    m_hiddenNames.clear();
    deleteInfo();
    invalidate();
    emit seriesVisibilityChanged();
}

// A repaint is enough, because paintEvent applies the opacity while it copies the pixmap; the
// pixmap itself stays valid.
void CXYChartBaseWithZoom::SetDimmed(bool dimmed)
{
    if (m_dimmed == dimmed)
        return;
    m_dimmed = dimmed;
    update();
}

bool CXYChartBaseWithZoom::chartAttribute(CChartData::ChartAttribute attribute) const
{
    return m_data.attribute(attribute);
}

// The larger of the number of names and the longest series. With 3 names and a series of 5 values
// the count is 5, and categoryName calls the last two "4" and "5".
int CXYChartBaseWithZoom::categoryCount() const
{
    size_t count = static_cast<size_t>(m_data.categories.size());
    for (const CChartData::Series& s : m_data.series)
        count = std::max(count, s.values.size());
    return static_cast<int>(count);
}

int CXYChartBaseWithZoom::firstVisibleCategory() const
{
    return layout().first;
}

int CXYChartBaseWithZoom::visibleCategoryCount() const
{
    return layout().visible;
}

bool CXYChartBaseWithZoom::isScrollable() const
{
    return layout().visible < categoryCount();
}

// Turns the wanted first category into a distance from the end: with 30 categories, 10 of them
// visible, first 5 gives fromEnd 15, and computeLayout gets back 30 - 10 - 15 = 5. A position past
// either end is clamped, and a move that changes nothing costs no redraw.
void CXYChartBaseWithZoom::scrollToCategory(int first)
{
    const int count = categoryCount();
    const int visible = layout().visible;
    first = std::clamp(first, 0, std::max(0, count - visible));
    const int fromEnd = std::max(0, count - visible - first);
    if (fromEnd == m_fromEnd)
        return;
    m_fromEnd = fromEnd;
    deleteInfo();
    invalidate();
    updateScrollBar();
}

bool CXYChartBaseWithZoom::isInfoShown() const
{
    // isHidden() asks about the label itself; isVisible() would also be false while the window
    // around it is not shown.
    return m_pInfo && !m_pInfo->isHidden();
}

QString CXYChartBaseWithZoom::infoText() const
{
    return isInfoShown() ? m_infoPlain : QString();
}

CChartData::AxisScale CXYChartBaseWithZoom::valueScale() const
{
    return layout().scale;
}

QStringList CXYChartBaseWithZoom::valueLabels() const
{
    return layout().yLabels;
}

int CXYChartBaseWithZoom::valueTickStride() const
{
    return layout().tickStride;
}

QVector<CXYChartBaseWithZoom::LabelItem> CXYChartBaseWithZoom::categoryLabelItems() const
{
    return layout().labels;
}

CategoryLabelLayout CXYChartBaseWithZoom::categoryLabelLayout() const
{
    return layout().labelLayout;
}

QVector<CXYChartBaseWithZoom::LegendItem> CXYChartBaseWithZoom::legendItems() const
{
    return layout().legend;
}

QRect CXYChartBaseWithZoom::plotRect() const
{
    return layout().plot;
}

// The widget point of a value, rounded to whole pixels. A missing value counts as 0, and one
// beyond the axis lands on the plot's edge (yOfValue).
QPoint CXYChartBaseWithZoom::valuePosition(int series, int category) const
{
    return QPoint(static_cast<int>(std::lround(xOfCategory(category))),
                  static_cast<int>(std::lround(yOfValue(valueOf(series, category)))));
}

// Answers -1 for an x beside the plot or when nothing is visible. With the plot's left at 50, a
// slot of 40 and first 5, x 135 gives 5 + int(85 / 40) = 7. The clamp keeps a rounding error at
// the right edge inside the window.
int CXYChartBaseWithZoom::categoryAt(int x) const
{
    const Layout& l = layout();
    if (l.visible <= 0 || x < l.plot.left() || x > l.plot.right())
        return -1;
    const int c = l.first + static_cast<int>((x - l.plot.left()) / l.slot);
    return std::clamp(c, l.first, l.first + l.visible - 1);
}

// The one way by which the keys move. Both arguments are clamped, and series -1 stands for all
// shown series.
void CXYChartBaseWithZoom::setCurrent(int category, int series)
{
    const int count = categoryCount();
    if (count == 0)
        return;
    m_currentCategory = std::clamp(category, 0, count - 1);
    m_currentSeries = std::clamp(series, -1, seriesCount() - 1);
    const Layout& l = layout();
    // Scrolls just far enough: with 5 visible, category 12 beyond the right edge makes 8 the
    // first, so the window ends on 12. This has to come before showInfo, because scrolling hides
    // the display and clears the hover category.
    if (m_currentCategory < l.first)
        scrollToCategory(m_currentCategory);
    else if (m_currentCategory >= l.first + l.visible)
        scrollToCategory(m_currentCategory - l.visible + 1);
    HoverHit hit;
    hit.category = m_currentCategory;
    hit.series = m_currentSeries;
    hit.value = valueOf(m_currentSeries, m_currentCategory);
    // With all series chosen there is no single value to point at, so the display stands beside
    // the value of series 0.
    const int at = m_currentSeries >= 0 ? m_currentSeries : 0;
    showInfo(hit, valuePosition(at, m_currentCategory));
    m_hoverCategory = m_currentCategory;
    update();
    announceCurrent();
}

// Built by the same describeHit as the hover display, so both say the same, with its line breaks
// turned into commas. Empty until setCurrent has picked a category.
QString CXYChartBaseWithZoom::currentText() const
{
    if (m_currentCategory < 0)
        return QString();
    QString html;
    QString plain;
    HoverHit hit;
    hit.category = m_currentCategory;
    hit.series = m_currentSeries;
    hit.value = valueOf(m_currentSeries, m_currentCategory);
    describeHit(hit, html, plain);
    return plain.replace(QLatin1Char('\n'), QStringLiteral(", "));
}

QString CXYChartBaseWithZoom::summaryText() const
{
    // The wording comes from the translation: its lowest numbered place marker takes the category
    // count, the next one the series count.
    return tr("ZentoraChartSummary").arg(categoryCount()).arg(seriesCount());
}

QString CXYChartBaseWithZoom::formatValue(double value) const
{
    if (valuesAreCounts())
        return FormatCount(value, locale());
    // Twelve significant digits hide binary rounding: 0.1 + 0.2 is written as 0.3.
    return locale().toString(value, 'g', 12);
}

void CXYChartBaseWithZoom::setCategories(const QStringList& categories)
{
    // A refresh with as many categories keeps the window where the user left it.
    if (categories.size() != m_data.categories.size())
        m_fromEnd = 0;
    // Axis labels belong to the names they were given for, so new names drop them and the anchor;
    // the same names set again keep them.
    if (categories != m_data.categories) {
        m_data.axisLabels.clear();
        m_data.axisLabelAnchor = -1;
    }
    m_data.categories = categories;
    deleteInfo();
    invalidate();
}

// The label is a child of its host, so a new host means deleting it; showInfo makes another one
// there when needed. The event filter moves along, and the chart itself needs none, since its own
// handlers hide the display. A null host puts the display back into the chart.
void CXYChartBaseWithZoom::setInfoHost(QWidget* host, const QPoint& offset)
{
    if (host != m_pInfoHost.data()) {
        delete m_pInfo.data();
        if (m_pInfoHost)
            m_pInfoHost->removeEventFilter(this);
        m_pInfoHost = host;
        if (host && host != this)
            host->installEventFilter(this);
    }
    m_infoHostOffset = offset;
}

void CXYChartBaseWithZoom::paintSeries(QPainter&) const {}

// Finds a category but no single series. It accepts 8 pixels above and below the plot, so that a
// value on its very edge can still be pointed at; sideways categoryAt answers -1 beyond the plot.
CXYChartBaseWithZoom::HoverHit CXYChartBaseWithZoom::hitTest(const QPoint& pos) const
{
    HoverHit hit;
    const Layout& l = layout();
    if (!l.plot.adjusted(0, -8, 0, 8).contains(pos))
        return hit;
    hit.category = categoryAt(pos.x());
    return hit;
}

// Every shown series' value for the category, largest first: the crosshair's one display.
void CXYChartBaseWithZoom::describeHit(const HoverHit& hit, QString& html, QString& plain) const
{
    const QString category = categoryName(hit.category);
    // The label shows rich text, so names and notes are escaped in html, while plain takes them as
    // they are.
    html = QStringLiteral("<b>%1</b>").arg(category.toHtmlEscaped());
    plain = category;
    const auto note = m_data.categoryNotes.constFind(hit.category);
    if (note != m_data.categoryNotes.constEnd() && !note->isEmpty()) {
        html += QStringLiteral("<br/><i>%1</i>").arg(note->toHtmlEscaped());
        plain += QLatin1Char('\n') + *note;
    }
    std::vector<int> shown;
    for (int s = 0; s < seriesCount(); ++s) {
        // A negative hit.series lists each shown series, otherwise just the one that was hit, and
        // that one too only while it is visible.
        if (isSeriesVisible(s) && (hit.series < 0 || hit.series == s))
            shown.push_back(s);
    }
    // The stable sort leaves equal values in legend order: 5, 9, 5 is listed as 9, the first 5,
    // the second 5.
    std::stable_sort(shown.begin(), shown.end(), [this, &hit](int a, int b) {
        return valueOf(a, hit.category) > valueOf(b, hit.category);
    });
    // With a single series its name would add nothing to the value.
    const bool named = seriesCount() > 1;
    for (int s : shown) {
        const QString name = m_data.series[static_cast<size_t>(s)].name;
        const QString value = formatValue(valueOf(s, hit.category));
        html += QStringLiteral("<br/><span style=\"color:%1\">&#9679;</span>&nbsp;")
                    .arg(m_data.colorFor(s).name());
        plain += QLatin1Char('\n');
        if (named) {
            html += name.toHtmlEscaped() + QStringLiteral(": ");
            plain += name + QStringLiteral(": ");
        }
        html += QStringLiteral("<b>%1</b>").arg(value);
        plain += value;
    }
}

// Goes by length and the two hyphens alone; the other characters are not checked. An empty answer
// means that there is no short form, and layoutCategoryLabels then gives it up for the whole axis.
QString CXYChartBaseWithZoom::shortForm(const QString& category)
{
    // yyyy-MM-dd -> MM-dd: the year is the same on every label of a period.
    if (category.size() == 10 && category.at(4) == QLatin1Char('-') &&
        category.at(7) == QLatin1Char('-'))
        return category.mid(5);
    return QString();
}

double CXYChartBaseWithZoom::slotWidth() const
{
    return layout().slot;
}

// The middle of the category's slot: with the plot's left at 50, a slot of 40 and first 5,
// category 7 lies at 50 + 2.5 * 40 = 150. Categories outside the window get a position beyond the
// plot.
double CXYChartBaseWithZoom::xOfCategory(int category) const
{
    const Layout& l = layout();
    return l.plot.left() + (category - l.first + 0.5) * l.slot;
}

// Larger values lie higher, so the share of the span is taken off the bottom: on a scale of 0 to
// 100 with a height of 200 and the bottom at 249, the value 25 gives 249 - 50 = 199. Values beyond
// the scale stay on its ends, and an empty span answers the bottom instead of dividing by 0.
double CXYChartBaseWithZoom::yOfValue(double value) const
{
    const Layout& l = layout();
    const double span = l.scale.max - l.scale.min;
    if (span <= 0.0)
        return l.plot.bottom();
    const double v = std::clamp(value, l.scale.min, l.scale.max);
    return l.plot.bottom() - (v - l.scale.min) / span * l.plot.height();
}

// The text written under the axis, which may differ from the category's name. A label list of
// another length than the categories, or an empty entry, falls back to the name.
QString CXYChartBaseWithZoom::axisText(int category) const
{
    if (m_data.axisLabels.size() == m_data.categories.size() && category >= 0 &&
        category < m_data.axisLabels.size() && !m_data.axisLabels.at(category).isEmpty())
        return m_data.axisLabels.at(category);
    return categoryName(category);
}

QString CXYChartBaseWithZoom::categoryName(int category) const
{
    if (category >= 0 && category < m_data.categories.size())
        return m_data.categories.at(category);
    // More values than names: the category goes by its number counted from 1, so index 4 reads
    // "5".
    return QString::number(category + 1);
}

bool CXYChartBaseWithZoom::valuesAreCounts() const
{
    // Hidden series are asked too, so hiding one does not change how the numbers are written.
    return CChartData::IsCountData(m_data.series);
}

// A series or category out of range reads as 0, as does a series that ends early; callers rely on
// this for series -1.
double CXYChartBaseWithZoom::valueOf(int series, int category) const
{
    if (series < 0 || series >= seriesCount() || category < 0)
        return 0.0;
    const std::vector<double>& values = m_data.series[static_cast<size_t>(series)].values;
    return static_cast<size_t>(category) < values.size() ? values[static_cast<size_t>(category)]
                                                         : 0.0;
}

// Computes nothing itself: layout() and paintEvent do the work when next needed, so several
// setters in a row cost one layout. The scroll bar is not touched; where its range may change,
// updateScrollBar has to follow.
void CXYChartBaseWithZoom::invalidate()
{
    m_layout.valid = false;
    m_cacheValid = false;
    update();
}

// Hands out a reference to the one m_layout, not a copy. After an invalidate() the next call
// writes new values into the same object, so references and items taken earlier must not be relied
// on across it.
const CXYChartBaseWithZoom::Layout& CXYChartBaseWithZoom::layout() const
{
    if (!m_layout.valid) {
        computeLayout(m_layout);
        m_layout.valid = true;
    }
    return m_layout;
}

void CXYChartBaseWithZoom::computeLayout(Layout& l) const
{
    // Labels at an angle reach left of their category: the first one must stay inside (a
    // narrower plot may set the labels differently, so this settles in a few passes).
    int extraLeft = 0;
    for (int pass = 0; pass < 4; ++pass) {
        computeLayout(l, extraLeft);
        // A first label whose left is 12 pixels outside moves the plot 12 pixels to the right and
        // everything is laid out again. No labels, or a first one that stays inside, ends the
        // passes.
        if (l.labels.isEmpty() || l.labels.first().rect.left() >= contentsRect().left())
            return;
        extraLeft += contentsRect().left() - l.labels.first().rect.left();
    }
}

// The order matters: value labels give the plot's left and width, these give the window and slot,
// the slot decides the form of the category labels, and only when the bands for labels, legend and
// scroll bar are known can the plot get its height. Labels and legend are placed from y 0 until
// then.
void CXYChartBaseWithZoom::computeLayout(Layout& l, int extraLeft) const
{
    const QFontMetrics fm(font());
    const int lineHeight = fm.height();

    // Value axis: fixed, or nice steps over the shown series.
    if (m_data.yFixed) {
        // Used just for its step. With a step of 20 a span of 100 makes 5 intervals and so 6
        // ticks; a span of 90 would make 4.5, so it falls back to five intervals of 18.
        const CChartData::AxisScale nice =
            CChartData::AutoScale(0.0, m_data.yMax - m_data.yMin, false);
        const double step = (nice.max - nice.min) / std::max(1, nice.tickCount - 1);
        const double span = m_data.yMax - m_data.yMin;
        const double intervals = span / step;
        // Even ticks when the fixed range divides into nice steps, else five intervals.
        const bool even = std::fabs(intervals - std::round(intervals)) < 1e-9 && intervals <= 10.0;
        l.scale.min = m_data.yMin;
        l.scale.max = m_data.yMax;
        l.scale.tickCount = even ? static_cast<int>(std::lround(intervals)) + 1 : 6;
        const double tick = span / (l.scale.tickCount - 1);
        // Labels go without decimals only when the minimum and the tick are both whole: 0 to 90 in
        // steps of 18 does, 0 to 1 in steps of 0.2 gets two decimals.
        l.scale.integer = std::fabs(m_data.yMin - std::round(m_data.yMin)) < 1e-9 &&
                          std::fabs(tick - std::round(tick)) < 1e-9;
        l.scale.decimals = l.scale.integer ? 0 : 2;
    } else {
        double lo = std::numeric_limits<double>::infinity();
        double hi = -std::numeric_limits<double>::infinity();
        for (int s = 0; s < seriesCount(); ++s) {
            // A hidden series does not count, so the axis fits what is drawn. Values that are not
            // finite are passed over, as one of them would spoil the whole scale.
            if (!isSeriesVisible(s))
                continue;
            for (double v : m_data.series[static_cast<size_t>(s)].values) {
                if (!std::isfinite(v))
                    continue;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
        // lo is still infinite when no usable value was found; AutoScale then gets 0 to 0.
        if (!std::isfinite(lo)) {
            lo = 0.0;
            hi = 0.0;
        }
        l.scale = CChartData::AutoScale(lo, hi, valuesAreCounts());
    }
    l.yLabels.clear();
    l.yLabelWidth = 0;
    const double tick = (l.scale.max - l.scale.min) / std::max(1, l.scale.tickCount - 1);
    for (int i = 0; i < l.scale.tickCount; ++i) {
        const double v = l.scale.min + i * tick;
        const QString text = l.scale.integer ? FormatCount(v, locale())
                                             : locale().toString(v, 'f', l.scale.decimals);
        l.yLabels << text;
        l.yLabelWidth = std::max(l.yLabelWidth, textWidth(text));
    }

    const QRect area = contentsRect();
    // The value axis' title stands above its labels, so that a short plot never cuts it.
    const int left = area.left() + 8 + l.yLabelWidth + 8 + extraLeft;
    // The top tick's label is centred on the plot's upper edge, so half a line must fit above it.
    const int top = area.top() + lineHeight / 2 + 6;
    const int plotWidth = std::max(1, area.right() - 16 - left);

    // The window: every category when each gets its least room, else at most the zoom width.
    const int count = categoryCount();
    if (count == 0) {
        l.visible = 0;
    } else if (plotWidth >= count * minimumSlotWidth()) {
        l.visible = count;
    } else {
        // With 600 pixels and a least slot of 28, 21 categories fit (588). For 30 categories the
        // window therefore shows 600 / 28 = 21, or 12 if the zoom width is 12. At least one stays
        // visible however narrow the chart is.
        l.visible = std::max(1, plotWidth / minimumSlotWidth());
        if (m_maxZoomXSize > 0)
            l.visible = std::min(l.visible, m_maxZoomXSize);
    }
    // With 30 categories, 21 visible and m_fromEnd 4 the window starts at 5; m_fromEnd 0 shows the
    // last categories. The clamp matters when the window has grown since the last scroll: 25
    // visible and m_fromEnd 15 would start at -10, and start at 0 instead.
    l.first = std::clamp(count - l.visible - m_fromEnd, 0, std::max(0, count - l.visible));
    l.slot = static_cast<double>(plotWidth) / std::max(1, l.visible);

    // The height of 1 is provisional. The labels need just the left edge and the slot for now.
    l.plot = QRect(left, top, plotWidth, 1);
    layoutCategoryLabels(l);
    l.legend.clear();
    int legendHeight = 0;
    if (m_data.attribute(CChartData::Legend) && !m_data.series.empty()) {
        layoutLegend(l, area.width() - 16);
        legendHeight = l.legendRect.height() + 6;
    }
    // Reserved only while some categories are out of view.
    const int scrollHeight = l.visible < count ? kScrollHeight : 0;
    l.shortenedBy = 0;
    if (m_leastPlotHeight > 0 && l.labelLayout.form == CategoryLabelLayout::Rotated) {
        // A plot that would be shorter than its least height takes room from the labels, down to
        // a band of three lines.
        const int plot = area.bottom() + 1 - top -
                         (6 + l.labelLayout.bandHeight + 4 + scrollHeight + legendHeight + 4);
        // The lower bound is three lines, or the band itself when it is already less deep, so this
        // step cannot make a band deeper.
        const int floor = std::min(l.labelLayout.bandHeight, 3 * lineHeight);
        // The labels give up what the plot lacks: with a least height of 120, a plot of 90, a band
        // of 100 and lines of 16 pixels the band becomes max(48, 100 - 30) = 70.
        const int band = std::max(floor, l.labelLayout.bandHeight - (m_leastPlotHeight - plot));
        if (band < l.labelLayout.bandHeight)
            shortenRotatedLabels(l, band);
    }
    // Read again from labelLayout, because shortening may just have changed the band. The sum is
    // the gap under the plot, the labels, a gap, the scroll bar, the legend and the lower margin.
    const int fixedBottom = 6 + l.labelLayout.bandHeight + 4 + scrollHeight + legendHeight + 4;
    // The axis titles give their room to the plot when it would be short (the dashboard names
    // each chart above it anyway): the value axis' first, as it costs a line above the plot.
    const int room = area.bottom() + 1 - top - fixedBottom;
    const int titleHeight = lineHeight + 4;
    // With titles of 20 pixels and a room of 230, the value axis' title fits (210 left) but the
    // other one no longer does (190 is below the 200 of kMinPlotHeight).
    l.yTitleShown = !m_data.yTitle.isEmpty() && room - titleHeight >= kMinPlotHeight;
    l.xTitleShown =
        !m_data.xTitle.isEmpty() && room - titleHeight * (l.yTitleShown ? 2 : 1) >= kMinPlotHeight;
    const int xTitleHeight = l.xTitleShown ? titleHeight : 0;
    const int yTitleHeight = l.yTitleShown ? titleHeight : 0;
    // The value axis' title pushes the plot down, the category axis' title shortens it from below.
    l.plot.moveTop(top + yTitleHeight);
    l.plot.setHeight(std::max(1, room - xTitleHeight - yTitleHeight));

    // A short plot labels every second (third, ...) tick, so that value labels never overlap.
    const int intervals = std::max(1, l.scale.tickCount - 1);
    // How many labels fit one above the other. A plot of 60 pixels with lines of 16 has room for
    // 60 / 18 = 3; seven intervals then get a stride of (7 + 2) / 3 = 3, and shownValueTicks
    // labels the ticks 0, 3 and 7.
    const int fit = std::max(1, l.plot.height() / (lineHeight + 2));
    // Counted up from 0, and the top always: a stride that does not divide the ticks leaves out
    // the one just under the top rather than all but two (seven intervals would otherwise show
    // only 0 and the top).
    l.tickStride = std::max(1, (intervals + fit - 1) / fit);

    // Now that the plot's bottom is known, place the labels and the legend under it.
    for (LabelItem& item : l.labels)
        item.rect.translate(0, l.plot.bottom() + 6);
    // Adds up the bands in the order in which they lie under the plot. A band that is added or
    // resized must change here, in fixedBottom and, where it lies above the scroll bar, in
    // updateScrollBar.
    const int legendTop =
        l.plot.bottom() + 6 + l.labelLayout.bandHeight + 4 + xTitleHeight + scrollHeight + 6;
    l.legendRect.moveTop(legendTop);
    for (LegendItem& item : l.legend)
        item.rect.translate(0, legendTop);
}

// Measures each visible label in full, wrapped and short form, lets LayoutCategoryLabels choose
// one form and step for the whole axis, and builds items just for the labels that are written. The
// rectangles start at y 0; computeLayout moves them under the plot.
void CXYChartBaseWithZoom::layoutCategoryLabels(Layout& l) const
{
    const QFontMetrics fm(font());
    CategoryLabelInput input;
    input.slotWidth = l.slot;
    input.lineHeight = fm.height();
    bool allShort = l.visible > 0;
    std::vector<QStringList> wrapped;
    bool canWrap = false;
    for (int c = l.first; c < l.first + l.visible; ++c) {
        const QString name = axisText(c);
        input.fullWidths.push_back(textWidth(name));
        wrapped.push_back(wrapInTwoLines(name));
        int widestLine = 0;
        for (const QString& line : wrapped.back())
            widestLine = std::max(widestLine, textWidth(line));
        input.wrappedWidths.push_back(widestLine);
        canWrap = canWrap || wrapped.back().size() > 1;
        const QString shortText = shortForm(name);
        allShort = allShort && !shortText.isEmpty();
        input.shortWidths.push_back(textWidth(shortText));
    }
    // Wrapped widths are handed on when at least one label really breaks in two.
    if (!canWrap)
        input.wrappedWidths.clear();
    // One label without a short form rules it out for the whole axis; otherwise that category
    // could be written as an empty text.
    if (!allShort)
        input.shortWidths.clear();
    l.labelLayout = LayoutCategoryLabels(input);

    l.labels.clear();
    const int last = l.first + l.visible - 1;
    // Every step-th label is written, counted from the last one, or from the anchor the owner
    // gave (a day's first hour, which carries the date).
    const int anchor =
        m_data.axisLabelAnchor >= 0 && m_data.axisLabelAnchor < m_data.categories.size()
            ? m_data.axisLabelAnchor
            : last;
    for (int c = l.first; c <= last; ++c) {
        // Counts to both sides of the anchor: with anchor 3 and step 4 the categories 3, 7 and 11
        // are labelled, and a window starting at 5 still shows 7 and 11. A given anchor thus keeps
        // the labels on the same categories while scrolling. The step must not be 0.
        if (std::abs(anchor - c) % l.labelLayout.step != 0)
            continue;
        const size_t i = static_cast<size_t>(c - l.first);
        LabelItem item;
        item.category = c;
        // The tool tip shows the category's full name, even where the axis carries another text or
        // a shortened one.
        item.fullText = categoryName(c);
        const QString text = axisText(c);
        switch (l.labelLayout.form) {
        case CategoryLabelLayout::Full:
            item.lines = QStringList{text};
            break;
        case CategoryLabelLayout::Wrapped:
            item.lines = wrapped[i];
            break;
        case CategoryLabelLayout::Short:
            item.lines = QStringList{shortForm(text)};
            break;
        case CategoryLabelLayout::Rotated:
            item.lines = l.labelLayout.wrapped
                             ? wrapped[i]
                             : QStringList{allShort ? shortForm(text) : text};
            item.rotated = true;
            break;
        }
        int widest = 0;
        for (const QString& line : item.lines)
            widest = std::max(widest, textWidth(line));
        const int x = static_cast<int>(std::lround(l.plot.left() + (c - l.first + 0.5) * l.slot));
        if (item.rotated) {
            // Set at -45 degrees, ending under its category.
            std::vector<int> lineWidths;
            for (const QString& line : item.lines)
                lineWidths.push_back(textWidth(line));
            const int extent = RotatedLabelExtent(lineWidths, fm.height());
            // The rectangle reaches half a line past the category's centre, and renderStatic finds
            // the turning point by going back from the right edge. With x 100, extent 60 and lines
            // of 16 it runs from 40 to 107, and the text ends at 107 - 8 = 99.
            item.rect = QRect(x - extent, 0, extent + fm.height() / 2, extent);
        } else {
            const int height = fm.height() * static_cast<int>(item.lines.size());
            item.rect = QRect(x - widest / 2, 0, widest, height);
        }
        l.labels.push_back(item);
    }
    // The band of angled labels is as deep as the deepest one drawn, to the pixel.
    if (l.labelLayout.form == CategoryLabelLayout::Rotated && !l.labels.isEmpty()) {
        // Replaces the depth that LayoutCategoryLabels answered, since labels left out by the step
        // need no room.
        int band = 0;
        for (const LabelItem& item : l.labels)
            band = std::max(band, item.rect.height());
        l.labelLayout.bandHeight = band;
    }
}

// Cuts the angled labels so that they fit a band of the given depth. The full text stays in
// fullText for the tool tip.
void CXYChartBaseWithZoom::shortenRotatedLabels(Layout& l, int band) const
{
    const QFontMetrics fm(font());
    // Counts two lines as soon as the axis wraps, so that labels of one and of two lines are cut
    // to the same length.
    const int lines = l.labelLayout.wrapped ? 2 : 1;
    // The inverse of the band's rule: the longest line whose corner stays inside the band.
    const int along =
        std::max(fm.height(), static_cast<int>((band - 2) / 0.70710678) -
                                  rotatedDepth(fm.height(), lines));
    // 0.70710678 is the sine of 45 degrees, turning depth into length along the text: a band of 70
    // allows int(68 / 0.70710678) = 96 pixels, less rotatedDepth for the lines' own height. One
    // line height is the least, so some text remains.
    for (LabelItem& item : l.labels) {
        if (!item.rotated)
            continue;
        std::vector<int> lineWidths;
        for (QString& line : item.lines) {
            if (textWidth(line) > along)
                line = fm.elidedText(line, Qt::ElideRight, along);
            lineWidths.push_back(textWidth(line));
        }
        const int extent = RotatedLabelExtent(lineWidths, fm.height());
        // The same end under the category (the painter anchors the text at the right edge).
        const int width = extent + fm.height() / 2;
        item.rect = QRect(item.rect.right() + 1 - width, item.rect.top(), width, extent);
    }
    // Noted before the band is overwritten; heightBesidesPlotWithWholeLabels adds it back to tell
    // what uncut labels would need.
    l.shortenedBy = l.labelLayout.bandHeight - band;
    l.labelLayout.bandHeight = band;
}

// Hidden series keep their entries, as a click on the entry is what brings them back. Rows start
// at y 0 and are moved under the plot by computeLayout once its bottom is known.
void CXYChartBaseWithZoom::layoutLegend(Layout& l, int width) const
{
    const QFontMetrics fm(font());
    std::vector<int> widths;
    for (const CChartData::Series& s : m_data.series)
        widths.push_back(legendKeyWidth() + 6 + textWidth(s.name));
    const std::vector<LegendEntryPlace> places = LayoutLegendRows(widths, width, kLegendSpacing);
    const int rowHeight = fm.height() + 4;
    for (size_t i = 0; i < places.size(); ++i) {
        LegendItem item;
        item.series = static_cast<int>(i);
        item.fullText = m_data.series[i].name;
        // An entry too wide for its row loses the end of its name; the key and the gap of 6 pixels
        // keep their room.
        item.shownText = places[i].elided ? fm.elidedText(item.fullText, Qt::ElideRight,
                                                          places[i].width - legendKeyWidth() - 6)
                                          : item.fullText;
        item.rect = QRect(contentsRect().left() + 8 + places[i].x, places[i].row * rowHeight,
                          places[i].width, rowHeight);
        l.legend.push_back(item);
    }
    l.legendRect = QRect(contentsRect().left() + 8, 0, width, LegendRowCount(places) * rowHeight);
}

// The memory is keyed by the text alone, so it holds for one font. changeEvent has to clear it,
// and m_wrapped with it, or labels would be placed by the old font's widths.
int CXYChartBaseWithZoom::textWidth(const QString& text) const
{
    // Shaping text is most of a layout's cost, and a refresh measures the same names again.
    const auto it = m_textWidths.constFind(text);
    if (it != m_textWidths.constEnd())
        return it.value();
    const int width = QFontMetrics(font()).horizontalAdvance(text);
    m_textWidths.insert(text, width);
    return width;
}

QStringList CXYChartBaseWithZoom::wrapInTwoLines(const QString& text) const
{
    const auto it = m_wrapped.constFind(text);
    if (it != m_wrapped.constEnd())
        return it.value();
    const QStringList lines = WrapInTwoLines(text, QFontMetrics(font()));
    m_wrapped.insert(text, lines);
    return lines;
}

QColor CXYChartBaseWithZoom::labelColor() const
{
    return palette().color(QPalette::WindowText);
}

// Until a colour is set, titles take the label colour a little faded, so they follow the palette;
// gridColor does the same, far fainter.
QColor CXYChartBaseWithZoom::titleColor() const
{
    if (m_titleColor.isValid())
        return m_titleColor;
    QColor c = labelColor();
    c.setAlpha(200);
    return c;
}

QColor CXYChartBaseWithZoom::gridColor() const
{
    if (m_gridColor.isValid())
        return m_gridColor;
    QColor c = labelColor();
    c.setAlpha(40);
    return c;
}

void CXYChartBaseWithZoom::setTitleColor(const QColor& colour)
{
    m_titleColor = colour;
    invalidate();
}

void CXYChartBaseWithZoom::setGridColor(const QColor& colour)
{
    m_gridColor = colour;
    invalidate();
}

// The background belongs to the label, not the pixmap, so the chart is not redrawn. Without a
// label yet, showInfo applies the colour when it makes one.
void CXYChartBaseWithZoom::setInfoBackground(const QColor& colour)
{
    m_infoBackground = colour;
    if (m_pInfo)
        m_pInfo->setStyleSheet(infoStyle(m_infoBackground, labelColor()));
}

// Draws what changes only with data, size or style; paintEvent keeps the result. The series come
// last, so that bars and lines lie over the grid. Anything that follows the pointer belongs in
// paintOverlay, or it would stay in the pixmap.
void CXYChartBaseWithZoom::renderStatic(QPainter& p) const
{
    const Layout& l = layout();
    const QFontMetrics fm(font());
    p.setFont(font());

    // Grid and value labels.
    const double tick = (l.scale.max - l.scale.min) / std::max(1, l.scale.tickCount - 1);
    for (const int i : shownValueTicks()) {
        const int y = static_cast<int>(std::lround(yOfValue(l.scale.min + i * tick)));
        // The line at the scale's minimum is the base line and gets the stronger title colour.
        p.setPen(i == 0 ? titleColor() : gridColor());
        p.drawLine(l.plot.left(), y, l.plot.right(), y);
        // A plot shorter than two lines keeps only its 0: two labels would overlap.
        if (i != 0 && l.plot.height() < 2 * fm.height())
            continue;
        p.setPen(labelColor());
        const QRect box(l.plot.left() - 8 - l.yLabelWidth, y - fm.height() / 2, l.yLabelWidth,
                        fm.height());
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, l.yLabels.at(i));
    }

    // Category labels.
    p.setPen(labelColor());
    for (const LabelItem& item : l.labels) {
        if (item.rotated) {
            // Right-aligned lines at -45 degrees whose end sits under the category.
            p.save();
            // Moves the origin to the point under the category where the text is to end; the
            // item's rectangle reaches half a line beyond it.
            p.translate(item.rect.right() - fm.height() / 2, item.rect.top());
            p.rotate(-45.0);
            const int lines = static_cast<int>(item.lines.size());
            for (int i = 0; i < lines; ++i) {
                const QString& text = item.lines.at(i);
                // The negative x makes the text end at the origin. Two lines lie evenly around the
                // place of a single one: with lines of 16 pixels their base lines are at ascent -
                // 8 and ascent + 8.
                p.drawText(QPoint(-textWidth(text), fm.ascent() + (i - lines + 1) * fm.height() +
                                                        (lines - 1) * fm.height() / 2),
                           text);
            }
            p.restore();
            continue;
        }
        for (int i = 0; i < item.lines.size(); ++i) {
            // drawText cuts at its rectangle, so 2 pixels more on each side leave room for glyphs
            // that reach past their measured width.
            const QRect line(item.rect.left() - 2, item.rect.top() + i * fm.height(),
                             item.rect.width() + 4, fm.height());
            p.drawText(line, Qt::AlignHCenter | Qt::AlignTop, item.lines.at(i));
        }
    }

    // Axis titles.
    QFont titleFont = font();
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.setPen(titleColor());
    if (l.xTitleShown) {
        const int y = l.plot.bottom() + 6 + l.labelLayout.bandHeight + 4;
        p.drawText(QRect(l.plot.left(), y, l.plot.width(), fm.height() + 4), Qt::AlignCenter,
                   m_data.xTitle);
    }
    if (l.yTitleShown)
        p.drawText(QPoint(contentsRect().left() + 8, contentsRect().top() + fm.ascent() + 2),
                   m_data.yTitle);
    // The legend was measured in the normal font; drawn in the title's bold one, its names would
    // outgrow their entries.
    p.setFont(font());

    // Legend.
    for (const LegendItem& item : l.legend) {
        const bool shown = isSeriesVisible(item.series);
        const QRect key(item.rect.left(), item.rect.center().y() - kLegendSwatch / 2,
                        legendKeyWidth(), kLegendSwatch);
        p.save();
        paintLegendKey(p, key, item.series, shown);
        p.restore();
        QColor text = labelColor();
        // A hidden series keeps a pale name beside its outlined key.
        if (!shown)
            text.setAlpha(110);
        p.setPen(text);
        p.drawText(item.rect.adjusted(legendKeyWidth() + 6, 0, 0, 0),
                   Qt::AlignLeft | Qt::AlignVCenter, item.shownText);
    }

    // Series; a scrolled window draws one category beyond each edge, clipped to the plot.
    p.save();
    if (l.visible < categoryCount())
        p.setClipRect(l.plot.adjusted(0, -6, 0, 1));
    paintSeries(p);
    p.restore();
}

// Runs on each paint event over the finished pixmap, so moving the pointer, marking and changing
// the focus need no new layout or drawing of the series.
void CXYChartBaseWithZoom::paintOverlay(QPainter& p) const
{
    const Layout& l = layout();
    const std::pair<int, int> marked = markedStretch();
    if (marked.first >= 0) {
        // The stretch being marked: the selection colour, faint, over the categories it holds.
        const int first = std::max(marked.first, l.first);
        // The marked stretch may reach beyond the window, so just the part in view is filled;
        // nothing is drawn when it lies wholly outside.
        const int last = std::min(marked.second, l.first + l.visible - 1);
        if (first <= last) {
            QColor band = palette().color(QPalette::Highlight);
            band.setAlpha(70);
            const double left = xOfCategory(first) - l.slot / 2;
            const double right = xOfCategory(last) + l.slot / 2;
            p.fillRect(QRectF(left, l.plot.top(), right - left, l.plot.height()), band);
        }
    }
    // A hover category of -1 fails the first test, since l.first is at least 0.
    if (m_hoverCategory >= l.first && m_hoverCategory < l.first + l.visible) {
        QColor band = labelColor();
        band.setAlpha(hasFocus() ? 36 : 22);
        const double x = xOfCategory(m_hoverCategory);
        p.fillRect(QRectF(x - l.slot / 2, l.plot.top(), l.slot, l.plot.height()), band);
        QColor line = labelColor();
        line.setAlpha(120);
        p.setPen(QPen(line, 1.0, Qt::DashLine));
        p.drawLine(QPointF(x, l.plot.top()), QPointF(x, l.plot.bottom()));
    }
    if (hasFocus()) {
        QColor frame = palette().color(QPalette::Highlight);
        p.setPen(QPen(frame, 1.0, Qt::DotLine));
        // A rectangle drawn with a pen of one pixel is one pixel larger than its size, so without
        // the -1 its right and lower edges would fall outside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void CXYChartBaseWithZoom::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    // The pixmap is held in device pixels: a chart of 400 by 300 at a ratio of 1.5 takes 600 by
    // 450. Comparing sizes thus also notices a move to a screen with another ratio.
    const QSize pixels = size() * ratio;
    if (!m_cacheValid || m_cache.size() != pixels) {
        if (m_cache.size() != pixels)
            m_cache = QPixmap(pixels);
        // With the ratio set, renderStatic can draw in widget coordinates.
        m_cache.setDevicePixelRatio(ratio);
        // Clears the previous drawing, and lets the widget's background show through.
        m_cache.fill(Qt::transparent);
        QPainter cache(&m_cache);
        renderStatic(cache);
        m_cacheValid = true;
    }
    QPainter p(this);
    if (m_dimmed)
        p.setOpacity(0.4);
    // Dimming fades just the pixmap. The opacity is back at 1 for the overlay, so the hover band
    // and the focus frame keep their strength.
    p.drawPixmap(0, 0, m_cache);
    p.setOpacity(1.0);
    paintOverlay(p);
}

void CXYChartBaseWithZoom::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    deleteInfo();
    invalidate();
    updateScrollBar();
}

void CXYChartBaseWithZoom::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::StyleChange || event->type() == QEvent::LocaleChange) {
        // Both hold results for the old font, and must be empty before the next layout measures.
        m_textWidths.clear();
        m_wrapped.clear();
        if (m_pInfo)
            m_pInfo->setStyleSheet(infoStyle(
                m_infoBackground.isValid() ? m_infoBackground : palette().color(QPalette::Window),
                labelColor()));
        QColor handle = labelColor();
        handle.setAlpha(80);
        m_pScroll->setStyleSheet(scrollStyle(handle));
        invalidate();
        updateScrollBar();
    }
}

bool CXYChartBaseWithZoom::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Layout& l = layout();
        const int label = labelAt(help->pos());
        const int entry = legendEntryAt(help->pos());
        // Both tips show the full text, which is how a cut name can still be read. Passing the
        // rectangle makes the tip go away when the pointer leaves the label or entry.
        if (label >= 0)
            QToolTip::showText(help->globalPos(), l.labels.at(label).fullText, this,
                               l.labels.at(label).rect);
        else if (entry >= 0)
            QToolTip::showText(help->globalPos(), l.legend.at(entry).fullText, this,
                               l.legend.at(entry).rect);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// Turning the mode on or off also drops a stretch that is half marked.
void CXYChartBaseWithZoom::SetStretchSelectable(bool on)
{
    m_stretchSelectable = on;
    m_marking = false;
    m_markAnchor = m_markEnd = -1;
    update();
}

// Ordered from left to right whichever way it was marked: anchor 7 and end 3 give 3 and 7. One
// category alone is no stretch but a click, and answers -1, -1.
std::pair<int, int> CXYChartBaseWithZoom::markedStretch() const
{
    if (m_markAnchor < 0 || m_markEnd < 0 || m_markAnchor == m_markEnd)
        return {-1, -1};
    return {std::min(m_markAnchor, m_markEnd), std::max(m_markAnchor, m_markEnd)};
}

// The category under x, or the nearest shown one when x is beside the plot.
int CXYChartBaseWithZoom::categoryNear(int x) const
{
    const Layout& l = layout();
    if (l.visible <= 0)
        return -1;
    if (x < l.plot.left())
        return l.first;
    if (x > l.plot.right())
        return l.first + l.visible - 1;
    const int c = categoryAt(x);
    return c >= 0 ? c : l.first + l.visible - 1;
}

void CXYChartBaseWithZoom::mouseMoveEvent(QMouseEvent* event)
{
    // Marking goes before dragging, and dragging before hovering: while one of the first two runs,
    // no display is shown.
    if (m_marking) {
        const int c = categoryNear(event->pos().x());
        if (c != m_markEnd) {
            m_markEnd = c;
            update();
        }
        return;
    }
    if (m_dragging) {
        // Measured from the press, not the last move, so rounding does not add up. With slots of
        // 40 pixels, 90 to the right is lround(2.25) = 2, and the window starts 2 categories
        // earlier than at the press.
        const int shift =
            static_cast<int>(std::lround((event->pos().x() - m_dragStart.x()) / slotWidth()));
        scrollToCategory(m_dragFirst - shift);
        return;
    }
    setCursor(legendEntryAt(event->pos()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!m_data.attribute(CChartData::HoverInfo))
        return;
    const HoverHit hit = hitTest(event->pos());
    if (hit.category < 0) {
        deleteInfo();
        return;
    }
    showInfo(hit, event->pos());
    // The display follows each move, but the band needs a repaint only when the category changes.
    if (m_hoverCategory != hit.category) {
        m_hoverCategory = hit.category;
        update();
    }
}

void CXYChartBaseWithZoom::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int entry = legendEntryAt(event->pos());
    if (entry >= 0) {
        ToggleSeries(layout().legend.at(entry).series);
        return;
    }
    // Kept for the release, which chooses the category if it falls on the same one.
    m_pressCategory =
        layout().plot.contains(event->pos()) ? categoryAt(event->pos().x()) : -1;
    // While stretches can be marked, dragging in the plot marks instead of scrolling; the wheel,
    // the keys and the scroll bar still move the window.
    if (m_stretchSelectable && m_pressCategory >= 0) {
        m_marking = true;
        m_markAnchor = m_markEnd = m_pressCategory;
        deleteInfo();
        update();
        return;
    }
    if (isScrollable() && layout().plot.contains(event->pos())) {
        m_dragging = true;
        m_dragStart = event->pos();
        m_dragFirst = firstVisibleCategory();
        setCursor(Qt::ClosedHandCursor);
        deleteInfo();
    }
}

void CXYChartBaseWithZoom::mouseReleaseEvent(QMouseEvent* event)
{
    // Taken and cleared in one step, so that one press gives at most one choice.
    const int pressed = std::exchange(m_pressCategory, -1);
    if (m_marking && event->button() == Qt::LeftButton) {
        m_marking = false;
        // Read before the ends are reset, and reset before the signal, so that a slot finds the
        // chart no longer marking.
        const std::pair<int, int> stretch = markedStretch();
        m_markAnchor = m_markEnd = -1;
        update();
        if (stretch.first >= 0) {
            emit stretchChosen(stretch.first, stretch.second);
            return;
        }
        // Pressed and released on one category: a click.
        if (pressed >= 0 && layout().plot.contains(event->pos()) &&
            categoryAt(event->pos().x()) == pressed)
            emit categoryChosen(pressed);
        return;
    }
    // A press that scrolled the window was a drag, not a choice.
    const bool moved = m_dragging && firstVisibleCategory() != m_dragFirst;
    if (m_dragging) {
        m_dragging = false;
        unsetCursor();
    }
    if (event->button() == Qt::LeftButton && !moved && pressed >= 0 &&
        layout().plot.contains(event->pos()) && categoryAt(event->pos().x()) == pressed) {
        emit categoryChosen(pressed);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// On the legend this shows one series alone; in the plot it asks to zoom out while stretches can
// be marked. A click that began the double click in the plot has by then sent categoryChosen, so
// listeners get that signal before zoomOutRequested.
void CXYChartBaseWithZoom::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int entry = legendEntryAt(event->pos());
    if (event->button() == Qt::LeftButton && entry >= 0) {
        ShowSeriesAlone(layout().legend.at(entry).series);
        return;
    }
    if (event->button() == Qt::LeftButton && m_stretchSelectable &&
        layout().plot.contains(event->pos())) {
        m_marking = false;
        m_markAnchor = m_markEnd = -1;
        emit zoomOutRequested();
        return;
    }
    // QWidget passes a double click on to mousePressEvent, so elsewhere the second click acts as
    // another press.
    QWidget::mouseDoubleClickEvent(event);
}

void CXYChartBaseWithZoom::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    const int d = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    // Left to the base when there is nothing to scroll, so that a scroll area around the chart can
    // use the wheel.
    if (!isScrollable() || d == 0)
        return QWidget::wheelEvent(event);
    // One wheel notch is 120, so 240 moves two categories; the smaller steps of a touch pad, 30
    // for example, still move one. A positive turn goes to earlier categories.
    const int steps = std::max(1, std::abs(d) / 120);
    scrollToCategory(firstVisibleCategory() + (d > 0 ? -steps : steps));
    event->accept();
}

void CXYChartBaseWithZoom::leaveEvent(QEvent* event)
{
    m_dragging = false;
    // A drag that marks a stretch goes on beside the plot (the mouse is grabbed); nothing to end.
    deleteInfo();
    QWidget::leaveEvent(event);
}

void CXYChartBaseWithZoom::keyPressEvent(QKeyEvent* event)
{
    const int count = categoryCount();
    if (count == 0)
        return QWidget::keyPressEvent(event);
    // Before a first choice the arrows start at the last category, and the cases for Left and
    // Right then take it as it is instead of stepping away from it.
    int category = m_currentCategory < 0 ? count - 1 : m_currentCategory;
    int series = m_currentSeries;
    // Up and down step through the shown series (and -1, all of them) in legend order.
    std::vector<int> order = shownSeries();
    // With series 0 and 2 shown the order is -1, 0, 2: Down from 0 goes to 2, skipping the hidden
    // one.
    order.insert(order.cbegin(), -1);
    const auto at = std::find(order.cbegin(), order.cend(), series);
    // A current series that has since been hidden is not found and counts as index 0, so Down goes
    // on to the first shown series.
    const int index = at == order.cend() ? 0 : static_cast<int>(at - order.cbegin());
    const bool marks = m_stretchSelectable && (event->modifiers() & Qt::ShiftModifier) &&
                       (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right);
    // Enter is spared, as it confirms the stretch below. Space is not: it ends the marking and
    // chooses the current category.
    if (m_stretchSelectable && !marks && event->key() != Qt::Key_Return &&
        event->key() != Qt::Key_Enter && m_markAnchor >= 0) {
        // Any other key ends the marking.
        m_markAnchor = m_markEnd = -1;
        update();
    }
    switch (event->key()) {
    case Qt::Key_Left:
        category = m_currentCategory < 0 ? category : category - 1;
        break;
    case Qt::Key_Right:
        category = m_currentCategory < 0 ? category : category + 1;
        break;
    case Qt::Key_Home:
        category = 0;
        break;
    case Qt::Key_End:
        category = count - 1;
        break;
    case Qt::Key_Down:
        series = order[static_cast<size_t>(std::min<int>(index + 1, order.size() - 1))];
        break;
    case Qt::Key_Up:
        series = order[static_cast<size_t>(std::max(index - 1, 0))];
        break;
    case Qt::Key_Escape:
        // Hides the display but keeps the current category, so the next arrow key goes on from
        // there.
        deleteInfo();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        const std::pair<int, int> stretch = markedStretch();
        if (stretch.first >= 0 && event->key() != Qt::Key_Space) {
            m_markAnchor = m_markEnd = -1;
            update();
            emit stretchChosen(stretch.first, stretch.second);
            return;
        }
        // With nothing chosen the key is left to the base and can reach the parent, such as a
        // dialog's default button.
        if (m_currentCategory < 0)
            return QWidget::keyPressEvent(event);
        emit categoryChosen(m_currentCategory);
        return;
    }
    default:
        return QWidget::keyPressEvent(event);
    }
    if (marks) {
        const int from = m_currentCategory < 0 ? category : m_currentCategory;
        // The first Shift step fixes the anchor where the user stood, later ones move just the
        // end: Shift+Right from 3 marks 3 to 4, once more 3 to 5.
        if (m_markAnchor < 0)
            m_markAnchor = from;
        // Stepping off either end leaves category at -1 or count, which setCurrent would clamp for
        // itself but the mark has to clamp here.
        m_markEnd = std::clamp(category, 0, count - 1);
        update();
    }
    setCurrent(category, series);
}

void CXYChartBaseWithZoom::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void CXYChartBaseWithZoom::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // A display opened by the keys has no pointer whose leaving would hide it, so losing the focus
    // does.
    deleteInfo();
    update();
}

QSize CXYChartBaseWithZoom::minimumSizeHint() const
{
    // Room for the labels, titles and legend the current data need, and a readable plot.
    const Layout& l = layout();
    // What the current layout uses beside the plot: a chart 320 high with a plot of 230 has bands
    // of 90 and so asks for at least 200 + 90 = 290. DrawReport calls updateGeometry because new
    // data can change this.
    const int bands = std::max(0, height() - l.plot.height());
    return QSize(160, kMinPlotHeight + bands);
}

QSize CXYChartBaseWithZoom::sizeHint() const
{
    return minimumSizeHint().expandedTo(QSize(480, 320));
}

// The bar's value is the index of the first visible category: with 30 categories and 10 visible it
// runs from 0 to 20. Call it after invalidate(), as it reads the layout.
void CXYChartBaseWithZoom::updateScrollBar()
{
    const Layout& l = layout();
    const int count = categoryCount();
    const bool needed = l.visible > 0 && count > l.visible;
    // Setting range and value can emit valueChanged, which would scroll the window to a value that
    // is half set.
    const QSignalBlocker block(m_pScroll);
    m_pScroll->setRange(0, needed ? count - l.visible : 0);
    m_pScroll->setPageStep(std::max(1, l.visible));
    m_pScroll->setSingleStep(1);
    m_pScroll->setValue(l.first);
    if (needed) {
        const int y = l.plot.bottom() + 6 + l.labelLayout.bandHeight + 2;
        m_pScroll->setGeometry(l.plot.left(), y, l.plot.width(), 6);
    }
    m_pScroll->setVisible(needed);
}

// Fills, places and shows the display for a hit; pos is in the chart's coordinates. The hover band
// is left to the callers, which set m_hoverCategory themselves.
void CXYChartBaseWithZoom::showInfo(const HoverHit& hit, const QPoint& pos)
{
    QString html;
    // The plain text goes straight into the member that infoText answers with.
    describeHit(hit, html, m_infoPlain);
    QWidget* host = infoHost();
    if (!m_pInfo) {
        m_pInfo = new QLabel(host);
        m_pInfo->setObjectName(QStringLiteral("ZentoraHoverInfo"));
        m_pInfo->setTextFormat(Qt::RichText);
        m_pInfo->setStyleSheet(infoStyle(
            m_infoBackground.isValid() ? m_infoBackground : palette().color(QPalette::Window),
            labelColor()));
        m_pInfo->setFont(font());
        // Otherwise the label could catch the mouse when it lies under the pointer, and the chart
        // would get a leave event that hides it again.
        m_pInfo->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_pInfo->setFocusPolicy(Qt::NoFocus);
    }
    m_pInfo->setText(html);
    m_pInfo->adjustSize();

    const QPoint pointer = infoHostOffset() + pos;
    QPoint at = pointer + QPoint(14, 14);
    const QSize size = m_pInfo->size();
    // Goes to the other side of the pointer where it would stick out: in a host 400 wide, with the
    // pointer at 350 and a label of 100, 364 + 100 is too far, so it starts at 350 - 100 - 10 =
    // 240.
    if (at.x() + size.width() > host->width())
        at.setX(pointer.x() - size.width() - 10);
    if (at.y() + size.height() > host->height())
        at.setY(pointer.y() - size.height() - 10);
    // A display larger than the room beside the pointer keeps its upper left corner in view, where
    // the category name stands.
    at.setX(std::max(0, at.x()));
    at.setY(std::max(0, at.y()));
    m_pInfo->move(at);
    m_pInfo->show();
    m_pInfo->raise();
}

QWidget* CXYChartBaseWithZoom::infoHost() const
{
    // The label needs a parent it can be added to, hence the cast when the chart itself is the
    // host.
    return m_pInfoHost ? m_pInfoHost.data() : const_cast<CXYChartBaseWithZoom*>(this);
}

QPoint CXYChartBaseWithZoom::infoHostOffset() const
{
    QWidget* host = infoHost();
    // mapTo works only towards a parent of the chart. For a host elsewhere the offset given to
    // setInfoHost has to serve.
    if (host == this || host->isAncestorOf(this))
        return mapTo(host, QPoint(0, 0));
    return m_infoHostOffset;
}

std::vector<int> CXYChartBaseWithZoom::shownValueTicks() const
{
    const Layout& l = layout();
    const int top = l.scale.tickCount - 1;
    std::vector<int> ticks;
    for (int i = 0; i < top; i += l.tickStride) {
        // Leaves out a tick nearer to the top than one stride, whose label could run into the top
        // one. With top 7 and stride 3, 0 and 3 stay, 6 goes, and 7 is added after the loop.
        if (i == 0 || top - i >= l.tickStride)
            ticks.push_back(i);
    }
    if (top >= 0)
        ticks.push_back(top);
    return ticks;
}

int CXYChartBaseWithZoom::legendKeyWidth() const
{
    return kLegendSwatch;
}

void CXYChartBaseWithZoom::paintLegendKey(QPainter& p, const QRect& key, int series,
                                          bool shown) const
{
    if (shown) {
        p.fillRect(key, m_data.colorFor(series));
    } else {
        // A hidden series gets an outline in its colour, so it can still be told from the others.
        p.setPen(m_data.colorFor(series));
        p.drawRect(key.adjusted(0, 0, -1, -1));
    }
}

int CXYChartBaseWithZoom::heightBesidesPlotWithWholeLabels() const
{
    return heightBesidesPlot() + layout().shortenedBy;
}

// Below this height the plot takes room from angled labels, which are then cut (computeLayout); 0
// switches that off.
void CXYChartBaseWithZoom::SetLeastPlotHeight(int height)
{
    if (m_leastPlotHeight == height)
        return;
    m_leastPlotHeight = std::max(0, height);
    invalidate();
    update();
}

// The axis titles are not counted, because they give way when the plot gets short. A chart 320
// high with a plot of 220 and one title of 20 answers 80.
int CXYChartBaseWithZoom::heightBesidesPlot() const
{
    const Layout& l = layout();
    const int titleHeight = QFontMetrics(font()).height() + 4;
    const int titles = (l.xTitleShown ? titleHeight : 0) + (l.yTitleShown ? titleHeight : 0);
    return std::max(0, height() - l.plot.height() - titles);
}

// For showing a series' key outside the chart. It is drawn as for a shown series even while the
// series is hidden, and a ratio below 1 counts as 1.
QPixmap CXYChartBaseWithZoom::legendKeyPicture(int series, int height, qreal devicePixelRatio) const
{
    const qreal ratio = std::max<qreal>(1.0, devicePixelRatio);
    const QSize size(legendKeyWidth(), std::max(1, height));
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    paintLegendKey(p, QRect(QPoint(0, 0), size), series, true);
    return picture;
}

void CXYChartBaseWithZoom::SetLineStyles(const std::vector<Qt::PenStyle>& styles)
{
    data().lineStyles = styles;
}

// An index into Layout::legend, or -1; callers take the series from the entry found there.
int CXYChartBaseWithZoom::legendEntryAt(const QPoint& pos) const
{
    const Layout& l = layout();
    for (int i = 0; i < l.legend.size(); ++i) {
        if (l.legend.at(i).rect.contains(pos))
            return i;
    }
    return -1;
}

// The rectangles of angled labels are upright boxes around slanted text and can overlap; the
// leftmost label that holds the point wins.
int CXYChartBaseWithZoom::labelAt(const QPoint& pos) const
{
    const Layout& l = layout();
    for (int i = 0; i < l.labels.size(); ++i) {
        if (l.labels.at(i).rect.contains(pos))
            return i;
    }
    return -1;
}

// Tells a screen reader the text of the newly chosen category. Without one running, the text is
// not even built.
void CXYChartBaseWithZoom::announceCurrent()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent change(this, currentText());
    QAccessible::updateAccessibility(&change);
}

} // namespace Zentora
