// Zentora layout rules: where category labels and legend entries go, decided from text widths
// alone.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

class QFontMetrics;

namespace Zentora {

// The text widths of the category labels and the room each category has.
struct CategoryLabelInput
{
    std::vector<int> fullWidths;    // each label on one line, whole
    std::vector<int> wrappedWidths; // the wider line of each label wrapped in two; empty: no wrap
    std::vector<int> shortWidths;   // each label's short form (dates: "12-16"); empty: none
    double slotWidth = 0.0;         // room per category along the axis
    int lineHeight = 0;
    int gap = 8; // least room between two neighbouring labels
};

// How the labels are set. Labels are never cut: when the whole text fits nowhere else it is set
// at an angle, and only every step-th category gets a label when even that would crowd.
struct CategoryLabelLayout
{
    enum Form
    {
        Full,    // one line, whole
        Wrapped, // two lines, whole
        Short,   // the short form (the full text is the label's tool tip)
        Rotated, // one line at 45 degrees, whole
    };
    Form form = Full;
    bool wrapped = false; // Rotated: each label in its two lines (a shorter band)
    int step = 1;         // every step-th category, counted from the last one, carries a label
    int bandHeight = 0;   // height of the label band under the plot
};

CategoryLabelLayout LayoutCategoryLabels(const CategoryLabelInput& input);
// How far under its anchor a label of `lines` lines, set at 45 degrees, reaches across its
// direction (the painter centres the lines on the anchor).
int rotatedDepth(int lineHeight, int lines);
// How far under its anchor a label set at 45 degrees reaches, exactly: its lines right-aligned at
// the anchor and centred on it, so a short second line reaches less far than its first.
int RotatedLabelExtent(const std::vector<int>& lineWidths, int lineHeight);

// Legend entries flow left to right into as many rows as they need, each as wide as its text;
// only an entry wider than a whole row is shortened (elided) to the row.
struct LegendEntryPlace
{
    int row = 0;
    int x = 0;
    int width = 0;
    bool elided = false;
};
std::vector<LegendEntryPlace> LayoutLegendRows(const std::vector<int>& entryWidths, int rowWidth,
                                               int spacing);
int LegendRowCount(const std::vector<LegendEntryPlace>& places);

// A label split at the space that makes the wider of two lines narrowest; one line when it has no
// space.
QStringList WrapInTwoLines(const QString& text, const QFontMetrics& metrics);

// A count in the locale's digits with its thousands separators ("18,466").
QString FormatCount(double value, const QLocale& locale = QLocale());

} // namespace Zentora
