// Zentora base of the zoomable XY charts: axes, zoom window, scrolling and the hover display.
#include "Zentora/XYChartBaseWithZoom.h"

#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>

#include <QEvent>
#include <QGraphicsLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace QtCharts;

namespace Zentora {

namespace {

// Colours for a dark host window: the chart itself is transparent.
const QColor kLabelColor(0xC5, 0xCA, 0xD3);
const QColor kTitleColor(0x9A, 0xA3, 0xB2);
const QColor kAxisLineColor(0x3D, 0x44, 0x52);
const QColor kGridColor(255, 255, 255, 26);
// Longest category label drawn on the axis; the hover display shows the whole name.
const int kMaxLabelPixels = 150;
// Below this column width, names that do not fit are set upright instead of wrapped.
const int kMinWrapPixels = 56;
// How close (pixels) the pointer must come to a line point to hover it.
const double kPointHoverRadius = 24.0;

const char* kInfoStyle =
    "QLabel { background-color: rgba(24, 28, 36, 238); color: #E6E9EF;"
    " border: 1px solid #444C5C; border-radius: 4px; padding: 5px 8px; font-size: 12px; }";

const char* kScrollStyle =
    "QScrollBar:horizontal { background: transparent; height: 6px; margin: 0 40px 0 60px; }"
    "QScrollBar::handle:horizontal { background: rgba(255,255,255,60); border-radius: 3px;"
    " min-width: 24px; }"
    "QScrollBar::handle:horizontal:hover { background: rgba(255,255,255,110); }"
    "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
    "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }";

QString formatValue(double value, bool counts)
{
    if (counts)
        return QString::number(static_cast<qlonglong>(std::llround(value)));
    return QString::number(value, 'g', 12);
}

} // namespace

CXYChartBaseWithZoom::CXYChartBaseWithZoom(QWidget* parent) : QWidget(parent)
{
    m_pChart = new QChart();
    m_pChart->setBackgroundVisible(false);
    m_pChart->setPlotAreaBackgroundVisible(false);
    m_pChart->setBackgroundRoundness(0);
    m_pChart->setMargins(QMargins(8, 12, 16, 8));
    m_pChart->layout()->setContentsMargins(0, 0, 0, 0);
    m_pChart->legend()->setLabelColor(kLabelColor);
    m_pChart->legend()->setAlignment(Qt::AlignBottom);
    QFont legendFont = font();
    legendFont.setPixelSize(12);
    m_pChart->legend()->setFont(legendFont);

    m_pAxisX = new QBarCategoryAxis();
    m_pAxisY = new QValueAxis();
    // Small print, as the rest of a dark dashboard; category names then fit more often.
    QFont labelFont = font();
    labelFont.setPixelSize(12);
    QFont titleFont = labelFont;
    titleFont.setBold(true);
    for (QAbstractAxis* axis :
         {static_cast<QAbstractAxis*>(m_pAxisX), static_cast<QAbstractAxis*>(m_pAxisY)}) {
        axis->setLabelsColor(kLabelColor);
        axis->setLabelsFont(labelFont);
        axis->setTitleFont(titleFont);
        axis->setTitleBrush(kTitleColor);
        axis->setLinePenColor(kAxisLineColor);
        axis->setGridLineColor(kGridColor);
        axis->setShadesVisible(false);
    }
    m_pAxisX->setGridLineVisible(false);
    m_pAxisY->setLineVisible(false);
    QPen grid(kGridColor);
    grid.setWidthF(1.0);
    m_pAxisY->setGridLinePen(grid);
    m_pChart->addAxis(m_pAxisX, Qt::AlignBottom);
    m_pChart->addAxis(m_pAxisY, Qt::AlignLeft);

    m_pView = new QChartView(m_pChart, this);
    m_pView->setRenderHint(QPainter::Antialiasing);
    m_pView->setFrameShape(QFrame::NoFrame);
    m_pView->setBackgroundBrush(Qt::NoBrush);
    m_pView->setStyleSheet(QStringLiteral("background: transparent;"));
    m_pView->viewport()->setAutoFillBackground(false);
    m_pView->setMouseTracking(true);
    m_pView->viewport()->setMouseTracking(true);
    m_pView->viewport()->installEventFilter(this);
    m_pView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_pScroll = new QScrollBar(Qt::Horizontal, this);
    m_pScroll->setStyleSheet(QString::fromLatin1(kScrollStyle));
    m_pScroll->setVisible(false);
    connect(m_pScroll, &QScrollBar::valueChanged, this,
            [this](int value) { scrollToCategory(value); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pView, 1);
    layout->addWidget(m_pScroll, 0);

    setMouseTracking(true);
    applyAttributes();
    applyAxes();
}

CXYChartBaseWithZoom::~CXYChartBaseWithZoom()
{
    // The display may live in another widget (setParentWidget); it must not outlive the chart.
    delete m_pInfo.data();
}

void CXYChartBaseWithZoom::ClearData()
{
    deleteInfo();
    removeDrawnSeries();
    m_data.series.clear();
    m_data.yFixed = false;
    m_labelsPending = true;
}

bool CXYChartBaseWithZoom::DrawY1Report()
{
    return false;
}

bool CXYChartBaseWithZoom::DrawY2Report()
{
    return false;
}

void CXYChartBaseWithZoom::SetChartAttribute(CChartData::ChartAttribute attribute, bool on)
{
    m_data.setAttribute(attribute, on);
    applyAttributes();
    if (attribute == CChartData::HoverInfo && !on)
        deleteInfo();
}

void CXYChartBaseWithZoom::SetChartAttribute(int attribute, bool on)
{
    SetChartAttribute(static_cast<CChartData::ChartAttribute>(attribute), on);
}

void CXYChartBaseWithZoom::SetColors(const std::vector<int>& colors)
{
    m_data.colors = colors;
}

void CXYChartBaseWithZoom::SetYAxisScale(double min, double max)
{
    if (!std::isfinite(min) || !std::isfinite(max) || max <= min)
        return;
    m_data.yFixed = true;
    m_data.yMin = min;
    m_data.yMax = max;
}

void CXYChartBaseWithZoom::SetMaxZoomXSize(int n)
{
    m_maxZoomXSize = std::max(0, n);
    // The room per label changes with the window.
    m_labelsPending = true;
}

void CXYChartBaseWithZoom::SetXAxisTitle(const QString& title)
{
    m_data.xTitle = title;
    m_pAxisX->setTitleText(title);
    m_pAxisX->setTitleVisible(!title.isEmpty());
}

void CXYChartBaseWithZoom::SetYAxisTitle(const QString& title)
{
    m_data.yTitle = title;
    m_pAxisY->setTitleText(title);
    m_pAxisY->setTitleVisible(!title.isEmpty());
}

bool CXYChartBaseWithZoom::DrawReport()
{
    deleteInfo();
    applyAttributes();
    removeDrawnSeries();
    const bool drawn = DrawY1Report();
    DrawY2Report();
    syncAxes();
    m_pChart->update();
    return drawn || m_data.series.empty();
}

void CXYChartBaseWithZoom::syncAxes()
{
    updateCategoryLabels();
    applyAxes();
    applyZoomWindow();
    updateScrollBar();
    m_labelsPending = false;
}

bool CXYChartBaseWithZoom::RepaintReport()
{
    if (m_inRepaint)
        return true;
    m_inRepaint = true;
    // A display placed for the old size would point at the wrong bar.
    deleteInfo();
    syncAxes();
    m_pChart->update();
    m_pView->viewport()->update();
    m_inRepaint = false;
    return true;
}

void CXYChartBaseWithZoom::deleteInfo()
{
    m_infoPlain.clear();
    if (m_pInfo)
        m_pInfo->hide();
}

QChart* CXYChartBaseWithZoom::chart() const
{
    return m_pChart;
}

QChartView* CXYChartBaseWithZoom::chartView() const
{
    return m_pView;
}

QList<QAbstractSeries*> CXYChartBaseWithZoom::seriesList() const
{
    return m_pChart->series();
}

QValueAxis* CXYChartBaseWithZoom::valueAxis() const
{
    return m_pAxisY;
}

QBarCategoryAxis* CXYChartBaseWithZoom::categoryAxis() const
{
    return m_pAxisX;
}

bool CXYChartBaseWithZoom::chartAttribute(CChartData::ChartAttribute attribute) const
{
    return m_data.attribute(attribute);
}

int CXYChartBaseWithZoom::visibleCategoryCount() const
{
    const int count = m_labelsPending ? categoryCount() : static_cast<int>(m_axisLabels.size());
    if (m_maxZoomXSize <= 0)
        return count;
    return std::min(count, m_maxZoomXSize);
}

void CXYChartBaseWithZoom::scrollToCategory(int first)
{
    const int count = m_labelsPending ? categoryCount() : static_cast<int>(m_axisLabels.size());
    const int maxFirst = std::max(0, count - visibleCategoryCount());
    first = std::clamp(first, 0, maxFirst);
    if (first == m_firstVisible)
        return;
    m_firstVisible = first;
    deleteInfo();
    if (m_labelsPending)
        return; // the next drawing places the window
    applyZoomWindow();
    updateScrollBar();
}

bool CXYChartBaseWithZoom::isInfoShown() const
{
    return m_pInfo && !m_pInfo->isHidden();
}

QString CXYChartBaseWithZoom::infoText() const
{
    return isInfoShown() ? m_infoPlain : QString();
}

void CXYChartBaseWithZoom::setCategories(const QStringList& categories)
{
    m_data.categories = categories;
    m_firstVisible = 0;
    deleteInfo();
    m_labelsPending = true;
}

void CXYChartBaseWithZoom::removeDrawnSeries()
{
    m_pChart->removeAllSeries();
}

void CXYChartBaseWithZoom::attachSeries(QAbstractSeries* series)
{
    m_pChart->addSeries(series);
    series->attachAxis(m_pAxisX);
    series->attachAxis(m_pAxisY);
}

void CXYChartBaseWithZoom::setInfoHost(QWidget* host, const QPoint& offset)
{
    if (host != m_pInfoHost.data()) {
        delete m_pInfo.data();
        m_pInfoHost = host;
    }
    m_infoHostOffset = offset;
}

// Only what differs reaches Qt Charts, range last: each change relayouts the axis of a shown chart
// (the range at once, ticks and format at its next layout).
void CXYChartBaseWithZoom::applyAxes()
{
    const auto setAxis = [this](double min, double max, int tickCount, const QString& format) {
        if (m_pAxisY->tickCount() != tickCount)
            m_pAxisY->setTickCount(tickCount);
        if (m_pAxisY->labelFormat() != format)
            m_pAxisY->setLabelFormat(format);
        if (m_pAxisY->min() != min || m_pAxisY->max() != max)
            m_pAxisY->setRange(min, max);
    };
    if (m_data.yFixed) {
        const CChartData::AxisScale nice =
            CChartData::AutoScale(0.0, m_data.yMax - m_data.yMin, false);
        const double step = (nice.max - nice.min) / std::max(1, nice.tickCount - 1);
        const double span = m_data.yMax - m_data.yMin;
        const double intervals = span / step;
        // Even ticks when the fixed range divides into nice steps, else five intervals.
        const bool even = std::fabs(intervals - std::round(intervals)) < 1e-9 && intervals <= 10.0;
        const int tickCount = even ? static_cast<int>(std::lround(intervals)) + 1 : 6;
        const bool whole =
            std::fabs(m_data.yMin - std::round(m_data.yMin)) < 1e-9 &&
            std::fabs(span / (tickCount - 1) - std::round(span / (tickCount - 1))) < 1e-9;
        setAxis(m_data.yMin, m_data.yMax, tickCount,
                whole ? QStringLiteral("%d") : QStringLiteral("%.2f"));
        return;
    }
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (const CChartData::Series& s : m_data.series) {
        for (double v : s.values) {
            if (!std::isfinite(v))
                continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    if (!std::isfinite(lo)) {
        lo = 0.0;
        hi = 0.0;
    }
    const CChartData::AxisScale scale =
        CChartData::AutoScale(lo, hi, CChartData::IsCountData(m_data.series));
    setAxis(scale.min, scale.max, scale.tickCount,
            scale.integer ? QStringLiteral("%d")
                          : QStringLiteral("%.") + QString::number(scale.decimals) + 'f');
}

void CXYChartBaseWithZoom::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RepaintReport();
}

bool CXYChartBaseWithZoom::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pView->viewport())
        return QWidget::eventFilter(watched, event);

    const bool scrollable =
        (m_labelsPending ? categoryCount() : static_cast<int>(m_axisLabels.size())) >
        visibleCategoryCount();
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (m_dragging) {
            const double width = approxPlotWidth() / std::max(1, visibleCategoryCount());
            const int shift =
                static_cast<int>(std::lround((me->pos().x() - m_dragStart.x()) / width));
            scrollToCategory(m_dragFirst - shift);
            return true;
        }
        if (m_data.attribute(CChartData::HoverInfo))
            showInfoAt(me->pos());
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (scrollable && me->button() == Qt::LeftButton) {
            m_dragging = true;
            m_dragStart = me->pos();
            m_dragFirst = m_firstVisible;
            m_pView->viewport()->setCursor(Qt::ClosedHandCursor);
            deleteInfo();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            m_dragging = false;
            m_pView->viewport()->unsetCursor();
            return true;
        }
        break;
    case QEvent::Wheel: {
        if (!scrollable)
            break;
        auto* we = static_cast<QWheelEvent*>(event);
        const QPoint delta = we->angleDelta();
        const int d = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
        if (d == 0)
            break;
        const int steps = std::max(1, std::abs(d) / 120);
        scrollToCategory(m_firstVisible + (d > 0 ? -steps : steps));
        return true;
    }
    case QEvent::Leave:
        m_dragging = false;
        deleteInfo();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CXYChartBaseWithZoom::applyAttributes()
{
    m_pChart->legend()->setVisible(m_data.attribute(CChartData::Legend));
    m_pChart->setAnimationOptions(m_data.attribute(CChartData::Animation) ? QChart::SeriesAnimations
                                                                          : QChart::NoAnimation);
}

void CXYChartBaseWithZoom::updateCategoryLabels()
{
    // Categories the data reach beyond the named ones get their number, so the axis never runs
    // short.
    QStringList names = m_data.categories;
    size_t longest = 0;
    for (const CChartData::Series& s : m_data.series)
        longest = std::max(longest, s.values.size());
    while (static_cast<size_t>(names.size()) < longest)
        names << QString::number(names.size() + 1);

    const int visible =
        std::max(1, std::min(static_cast<int>(names.size()),
                             m_maxZoomXSize > 0 ? m_maxZoomXSize : static_cast<int>(names.size())));
    // Qt Charts cuts a label that comes closer than about 10 px to its neighbours (rich text adds
    // its document margins), so the room per label is the column less 20 px.
    const int room = std::max(24, static_cast<int>(approxPlotWidth() / visible) - 20);
    const QFontMetrics fm(m_pAxisX->labelsFont());

    // Readable names: one line when they fit, else wrapped at spaces into up to three lines, else
    // (narrow columns with single long words such as dates) set upright. A word too long for its
    // line is elided. The hover display always has the full name.
    bool fitsOneLine = true;
    bool wordsFit = true;
    for (const QString& name : names) {
        if (fm.horizontalAdvance(name) > room)
            fitsOneLine = false;
        for (const QString& word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (fm.horizontalAdvance(word) > room)
                wordsFit = false;
        }
    }
    const bool upright = !fitsOneLine && !wordsFit && room < kMinWrapPixels;

    QStringList labels;
    for (const QString& name : names) {
        QString label;
        if (fitsOneLine || upright) {
            label = fm.elidedText(name, Qt::ElideRight, upright ? kMaxLabelPixels : room);
        } else {
            QStringList lines;
            QString current;
            for (const QString& word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QString joined = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
                if (current.isEmpty() || fm.horizontalAdvance(joined) <= room) {
                    current = joined;
                } else {
                    lines << current;
                    current = word;
                }
            }
            if (!current.isEmpty())
                lines << current;
            if (lines.size() > 3) {
                const QString rest = QStringList(lines.mid(2)).join(QLatin1Char(' '));
                lines = lines.mid(0, 2);
                lines << fm.elidedText(rest, Qt::ElideRight, room);
            }
            for (QString& line : lines)
                line = fm.elidedText(line, Qt::ElideRight, room).toHtmlEscaped();
            label = QStringLiteral("<div align=\"center\">") + lines.join(QStringLiteral("<br>")) +
                    QStringLiteral("</div>");
        }
        // The category axis needs unique texts; invisible zero-width spaces keep equal names apart.
        if (label.isEmpty())
            label = QString(QChar(0x200B));
        while (labels.contains(label))
            label += QChar(0x200B);
        labels << label;
    }
    if (m_pAxisX->labelsAngle() != (upright ? -90 : 0))
        m_pAxisX->setLabelsAngle(upright ? -90 : 0);
    if (labels != m_axisLabels || m_pAxisX->categories() != labels) {
        m_axisLabels = labels;
        // One hand-over: clear() and append() would relayout the axis twice.
        m_pAxisX->setCategories(labels);
    }
    m_labelsPending = false;
    const int maxFirst =
        std::max(0, static_cast<int>(m_axisLabels.size()) - visibleCategoryCount());
    m_firstVisible = std::clamp(m_firstVisible, 0, maxFirst);
}

int CXYChartBaseWithZoom::categoryCount() const
{
    size_t count = static_cast<size_t>(m_data.categories.size());
    for (const CChartData::Series& s : m_data.series)
        count = std::max(count, s.values.size());
    return static_cast<int>(count);
}

double CXYChartBaseWithZoom::approxPlotWidth() const
{
    const QMargins m = m_pChart->margins();
    const QRectF plot = m_pChart->plotArea();
    // The plot area lags behind a resize until the chart's layout runs; estimate from the widget.
    const double estimate = width() - m.left() - m.right() - 56.0;
    if (plot.width() > 1.0 && std::fabs(m_pChart->size().width() - width()) < 1.0)
        return plot.width();
    return std::max(1.0, estimate);
}

void CXYChartBaseWithZoom::applyZoomWindow()
{
    if (m_axisLabels.isEmpty())
        return;
    const int visible = std::max(1, visibleCategoryCount());
    const int last =
        std::min(static_cast<int>(m_axisLabels.size()) - 1, m_firstVisible + visible - 1);
    if (m_pAxisX->min() != m_axisLabels.at(m_firstVisible) ||
        m_pAxisX->max() != m_axisLabels.at(last))
        m_pAxisX->setRange(m_axisLabels.at(m_firstVisible), m_axisLabels.at(last));
}

void CXYChartBaseWithZoom::updateScrollBar()
{
    const int count = m_axisLabels.size();
    const int visible = visibleCategoryCount();
    const bool needed = visible > 0 && count > visible;
    const QSignalBlocker block(m_pScroll);
    m_pScroll->setRange(0, needed ? count - visible : 0);
    m_pScroll->setPageStep(std::max(1, visible));
    m_pScroll->setSingleStep(1);
    m_pScroll->setValue(m_firstVisible);
    m_pScroll->setVisible(needed);
}

CXYChartBaseWithZoom::HoverHit CXYChartBaseWithZoom::hitTest(const QPoint& viewPos) const
{
    HoverHit hit;
    const QPointF chartPos = m_pChart->mapFromScene(m_pView->mapToScene(viewPos));
    if (!m_pChart->plotArea().contains(chartPos))
        return hit;
    const int visibleEnd = m_firstVisible + visibleCategoryCount();
    const QList<QAbstractSeries*> all = m_pChart->series();
    if (all.isEmpty())
        return hit;

    if (auto* bars = qobject_cast<QAbstractBarSeries*>(all.first())) {
        const QList<QBarSet*> sets = bars->barSets();
        if (sets.isEmpty())
            return hit;
        const double x = m_pChart->mapToValue(chartPos, bars).x();
        const int index = static_cast<int>(std::lround(x));
        if (index < m_firstVisible || index >= visibleEnd)
            return hit;
        // The whole column of a bar counts, so that tiny bars can be hovered too.
        const double width = bars->barWidth();
        const double offset = x - index + width / 2.0;
        if (offset < 0.0 || offset >= width)
            return hit;
        const int set = std::min(static_cast<int>(sets.size()) - 1,
                                 static_cast<int>(offset / (width / sets.size())));
        if (index >= sets.at(set)->count())
            return hit;
        hit.category = index;
        hit.series = set;
        hit.value = sets.at(set)->at(index);
        return hit;
    }

    double best = kPointHoverRadius;
    for (int i = 0; i < all.size(); ++i) {
        auto* xy = qobject_cast<QXYSeries*>(all.at(i));
        if (!xy)
            continue;
        const int index = static_cast<int>(std::lround(m_pChart->mapToValue(chartPos, xy).x()));
        if (index < m_firstVisible || index >= visibleEnd || index < 0 || index >= xy->count())
            continue;
        const QPointF point = xy->at(index);
        const QPointF onScreen = m_pChart->mapToPosition(point, xy);
        const double distance =
            std::hypot(onScreen.x() - chartPos.x(), onScreen.y() - chartPos.y());
        if (distance < best) {
            best = distance;
            hit.category = index;
            hit.series = i;
            hit.value = point.y();
        }
    }
    return hit;
}

QWidget* CXYChartBaseWithZoom::infoHost() const
{
    return m_pInfoHost ? m_pInfoHost.data() : const_cast<CXYChartBaseWithZoom*>(this);
}

QPoint CXYChartBaseWithZoom::infoHostOffset() const
{
    QWidget* host = infoHost();
    if (host == this || host->isAncestorOf(this))
        return mapTo(host, QPoint(0, 0));
    return m_infoHostOffset;
}

void CXYChartBaseWithZoom::showInfoAt(const QPoint& viewPos)
{
    const HoverHit hit = hitTest(viewPos);
    if (hit.category < 0 || hit.series < 0) {
        deleteInfo();
        return;
    }
    const QString category = hit.category < m_data.categories.size()
                                 ? m_data.categories.at(hit.category)
                                 : QString::number(hit.category + 1);
    const bool counts = CChartData::IsCountData(m_data.series);
    const QString value = formatValue(hit.value, counts);
    const bool several = m_data.series.size() > 1;
    const QString seriesName = hit.series < static_cast<int>(m_data.series.size())
                                   ? m_data.series[static_cast<size_t>(hit.series)].name
                                   : QString();
    const QColor colour = m_data.colorFor(hit.series);

    QString html = QStringLiteral("<b>%1</b><br/><span style=\"color:%2\">&#9679;</span>&nbsp;")
                       .arg(category.toHtmlEscaped(), colour.name());
    m_infoPlain = category + QLatin1Char('\n');
    if (several) {
        html += seriesName.toHtmlEscaped() + QStringLiteral(": ");
        m_infoPlain += seriesName + QStringLiteral(": ");
    }
    html += QStringLiteral("<b>%1</b>").arg(value);
    m_infoPlain += value;

    QWidget* host = infoHost();
    if (!m_pInfo) {
        m_pInfo = new QLabel(host);
        m_pInfo->setObjectName(QStringLiteral("ZentoraHoverInfo"));
        m_pInfo->setTextFormat(Qt::RichText);
        m_pInfo->setStyleSheet(QString::fromLatin1(kInfoStyle));
        m_pInfo->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_pInfo->setFocusPolicy(Qt::NoFocus);
    }
    m_pInfo->setText(html);
    m_pInfo->adjustSize();

    const QPoint pointer = infoHostOffset() + m_pView->viewport()->mapTo(this, viewPos);
    QPoint at = pointer + QPoint(14, 14);
    const QSize size = m_pInfo->size();
    if (at.x() + size.width() > host->width())
        at.setX(pointer.x() - size.width() - 10);
    if (at.y() + size.height() > host->height())
        at.setY(pointer.y() - size.height() - 10);
    at.setX(std::max(0, at.x()));
    at.setY(std::max(0, at.y()));
    m_pInfo->move(at);
    m_pInfo->show();
    m_pInfo->raise();
}

} // namespace Zentora
