// Zentora layout rules for category labels and legend rows.
#include "Zentora/ChartLayout.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace Zentora {

namespace {

int widest(const std::vector<int>& widths)
{
    return widths.empty() ? 0 : *std::max_element(widths.cbegin(), widths.cend());
}

// The longest gap between shown labels that still reads as a date axis.
const int kMaxStep = 7;
const double kSin45 = 0.70710678;

} // namespace

int rotatedDepth(int lineHeight, int lines)
{
    // One line: its own height. Two lines, centred: the second's bottom is 1.5 lines down.
    return lineHeight * (std::max(1, lines) + 1) / 2;
}

int RotatedLabelExtent(const std::vector<int>& lineWidths, int lineHeight)
{
    const int lines = static_cast<int>(lineWidths.size());
    double deepest = 0.0;
    for (int i = 0; i < lines; ++i) {
        // The bottom of line i under the anchor, as the painter sets the lines.
        const double bottom = lineHeight * (i - lines + 2) + (lines - 1) * lineHeight / 2.0;
        deepest = std::max(deepest, (lineWidths[static_cast<size_t>(i)] + bottom) * kSin45);
    }
    return static_cast<int>(std::ceil(deepest)) + 2;
}

CategoryLabelLayout LayoutCategoryLabels(const CategoryLabelInput& input)
{
    CategoryLabelLayout layout;
    layout.bandHeight = input.lineHeight;
    const double slot = std::max(1.0, input.slotWidth);
    const int full = widest(input.fullWidths);
    if (input.fullWidths.empty() || full + input.gap <= slot)
        return layout;

    if (!input.wrappedWidths.empty() && widest(input.wrappedWidths) + input.gap <= slot) {
        layout.form = CategoryLabelLayout::Wrapped;
        layout.bandHeight = 2 * input.lineHeight;
        return layout;
    }

    if (!input.shortWidths.empty()) {
        const int shortest = widest(input.shortWidths);
        for (int step = 1; step <= kMaxStep; ++step) {
            if (shortest + input.gap <= slot * step) {
                layout.form = CategoryLabelLayout::Short;
                layout.step = step;
                return layout;
            }
        }
    }

    // At 45 degrees neighbours are slot * sin 45 apart across the text's direction. Two lines
    // need twice the room across but make a band about half as deep.
    layout.form = CategoryLabelLayout::Rotated;
    const auto stepFor = [&](int thickness) {
        return std::max(
            1, static_cast<int>(std::ceil((thickness + input.gap / 2.0) / (slot * kSin45))));
    };
    int along = input.shortWidths.empty() ? full : widest(input.shortWidths);
    int thickness = input.lineHeight;
    if (input.shortWidths.empty() && !input.wrappedWidths.empty() &&
        stepFor(2 * input.lineHeight) == 1) {
        layout.wrapped = true;
        along = widest(input.wrappedWidths);
        thickness = 2 * input.lineHeight;
    }
    layout.step = stepFor(thickness);
    // The lines are centred on the label's anchor: the far corner of the text is its length plus
    // the depth of the last line's bottom under the anchor, at 45 degrees. Nothing more, so that
    // no empty band is left between the labels and what comes under them.
    layout.bandHeight = static_cast<int>(std::ceil((along + rotatedDepth(input.lineHeight,
                                                                         layout.wrapped ? 2 : 1)) *
                                                   kSin45)) +
                        2;
    return layout;
}

std::vector<LegendEntryPlace> LayoutLegendRows(const std::vector<int>& entryWidths, int rowWidth,
                                               int spacing)
{
    std::vector<LegendEntryPlace> places;
    places.reserve(entryWidths.size());
    rowWidth = std::max(1, rowWidth);
    int row = 0;
    int x = 0;
    for (int width : entryWidths) {
        LegendEntryPlace place;
        if (x > 0 && x + width > rowWidth) {
            ++row;
            x = 0;
        }
        place.row = row;
        place.x = x;
        place.width = std::min(width, rowWidth);
        place.elided = width > rowWidth;
        places.push_back(place);
        x += place.width + spacing;
    }
    return places;
}

int LegendRowCount(const std::vector<LegendEntryPlace>& places)
{
    return places.empty() ? 0 : places.back().row + 1;
}

QStringList WrapInTwoLines(const QString& text, const QFontMetrics& metrics)
{
    int best = -1;
    int bestWidth = metrics.horizontalAdvance(text);
    for (int i = text.indexOf(QLatin1Char(' ')); i >= 0;
         i = text.indexOf(QLatin1Char(' '), i + 1)) {
        const int width = std::max(metrics.horizontalAdvance(text.left(i)),
                                   metrics.horizontalAdvance(text.mid(i + 1)));
        if (width < bestWidth) {
            bestWidth = width;
            best = i;
        }
    }
    if (best < 0)
        return {text};
    return {text.left(best), text.mid(best + 1)};
}

QString FormatCount(double value, const QLocale& locale)
{
    return locale.toString(static_cast<qlonglong>(std::llround(value)));
}

} // namespace Zentora
