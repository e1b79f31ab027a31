// Zentora zoomable grouped bar chart.
#include "Zentora/MultiBarChartWithZoom.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Zentora {

CMultiBarChartWithZoom::CMultiBarChartWithZoom(QWidget* parent) : CXYBarChartBaseWithZoom(parent) {}

CMultiBarChartWithZoom::~CMultiBarChartWithZoom() = default;

bool CMultiBarChartWithZoom::DrawY1Report()
{
    return true;
}

bool CMultiBarChartWithZoom::AddBarItem(const QString& name, const std::vector<double>& values)
{
    // Nothing is added for an empty list, so the numbers of the other series stay as they were.
    if (values.empty())
        return false;
    data().series.push_back(CChartData::Series{name, values});
    return true;
}

// The width that all bars of one category share, centred on the category by the callers. A slot of
// 40 gives a lone bar 20, and three series 30, so 10 each.
double CMultiBarChartWithZoom::groupWidth(int shown) const
{
    // A lone series gets slimmer bars; groups share a wider slot.
    return slotWidth() * (shown <= 1 ? 0.5 : 0.75);
}

QRect CMultiBarChartWithZoom::barRect(int series, int category) const
{
    const std::vector<int> shown = shownSeries();
    const auto at = std::find(shown.cbegin(), shown.cend(), series);
    const int first = firstVisibleCategory();
    // A hidden series or a category scrolled out of view has no bar and gives an empty rectangle.
    if (at == shown.cend() || category < first || category >= first + visibleCategoryCount())
        return QRect();
    const double group = groupWidth(static_cast<int>(shown.size()));
    const double width = group / static_cast<double>(shown.size());
    // The place counts among the shown series, not all of them, so hiding one closes its gap. With
    // the category at 100 and a group of 30 for three series, the third bar starts at 85 + 20 =
    // 105.
    const double left = xOfCategory(category) - group / 2.0 + (at - shown.cbegin()) * width;
    // Bars stand on zero, or on the scale's minimum when that is above zero and zero is out of the
    // plot.
    const double base = yOfValue(std::max(0.0, valueScale().min));
    const double top = yOfValue(valueOf(series, category));
    return QRectF(QPointF(left, std::min(top, base)), QPointF(left + width, std::max(top, base)))
        .toAlignedRect();
}

void CMultiBarChartWithZoom::paintSeries(QPainter& p) const
{
    const std::vector<int> shown = shownSeries();
    // Without a shown series there is no width to divide.
    if (shown.empty())
        return;
    const double group = groupWidth(static_cast<int>(shown.size()));
    const double width = group / static_cast<double>(shown.size());
    const double base = yOfValue(std::max(0.0, valueScale().min));
    const int first = firstVisibleCategory();
    const int end = std::min(categoryCount(), first + visibleCategoryCount());
    for (int c = first; c < end; ++c) {
        const double left = xOfCategory(c) - group / 2.0;
        for (size_t k = 0; k < shown.size(); ++k) {
            const double top = yOfValue(valueOf(shown[k], c));
            // At least one pixel: a sliver still marks the category as present.
            const QRectF bar(QPointF(left + k * width, std::min(top, base - 1.0)),
                             QPointF(left + (k + 1) * width, base));
            p.fillRect(bar, chartData().colorFor(shown[k]));
        }
    }
}

CXYChartBaseWithZoom::HoverHit CMultiBarChartWithZoom::hitTest(const QPoint& pos) const
{
    // The base class finds the category; the series is then chosen from the horizontal position.
    HoverHit hit = CXYBarChartBaseWithZoom::hitTest(pos);
    const std::vector<int> shown = shownSeries();
    // Both checks must come first: the division and the clamp below need at least one shown
    // series.
    if (hit.category < 0 || shown.empty())
        return HoverHit();
    // The whole column of a bar counts, so that tiny bars can be hovered too.
    const double group = groupWidth(static_cast<int>(shown.size()));
    const double offset = pos.x() - (xOfCategory(hit.category) - group / 2.0);
    // With bars 10 wide, an offset of 14 gives bar 1. Positions in the space beside the group go
    // to its nearest bar: -3 is floored to -1 and clamped to 0.
    const int k = std::clamp(static_cast<int>(std::floor(offset / (group / shown.size()))), 0,
                             static_cast<int>(shown.size()) - 1);
    // `k` counts shown series, so it is turned back into the series' own number.
    hit.series = shown[static_cast<size_t>(k)];
    hit.value = valueOf(hit.series, hit.category);
    return hit;
}

// Full name, the series (when there are several), the count and its share of the series' total.
void CMultiBarChartWithZoom::describeHit(const HoverHit& hit, QString& html, QString& plain) const
{
    const QString category = categoryName(hit.category);
    const int series = hit.series >= 0 ? hit.series : 0;
    const double value = valueOf(series, hit.category);
    // Both texts are built side by side; names are escaped only for the HTML one. The two-argument
    // arg() fills both places in one pass, so a category name containing "%2" stays as it is.
    html = QStringLiteral("<b>%1</b><br/><span style=\"color:%2\">&#9679;</span>&nbsp;")
               .arg(category.toHtmlEscaped(), chartData().colorFor(series).name());
    plain = category + QLatin1Char('\n');
    if (seriesCount() > 1 && series < seriesCount()) {
        const QString name = chartData().series[static_cast<size_t>(series)].name;
        html += name.toHtmlEscaped() + QStringLiteral(": ");
        plain += name + QStringLiteral(": ");
    }
    html += QStringLiteral("<b>%1</b>").arg(formatValue(value));
    plain += formatValue(value);
    // A share makes sense only for counts; other values end with the value itself.
    if (!valuesAreCounts() || series >= seriesCount())
        return;
    long long total = 0;
    // Sums all categories, including those scrolled out of view, so the share does not change with
    // the zoom. Each value is rounded before it is added.
    for (double v : chartData().series[static_cast<size_t>(series)].values)
        total += std::llround(v);
    // Avoids dividing by zero when the series holds nothing.
    if (total <= 0)
        return;
    const long long count = std::llround(value);
    // 100.0 comes first so that the division is done in floating point: 37 of 148 gives 25.0,
    // where whole numbers would lose the decimals.
    const QString share = tr("ZentoraShareOfTotal")
                              .arg(locale().toString(100.0 * count / total, 'f', 1),
                                   FormatCount(static_cast<double>(total), locale()));
    html += QStringLiteral("<br/>") + share.toHtmlEscaped();
    plain += QLatin1Char('\n') + share;
}

} // namespace Zentora
