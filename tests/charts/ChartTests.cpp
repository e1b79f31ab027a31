// Widget tests of the chart kit and the dashboard's two chart widgets, read back from what they
// draw.
#include "EventDashboard/ui/ChartPalette.h"
#include "EventDashboard/ui/EventDashboardLineChart.h"
#include "EventDashboard/ui/EventDashboardMultiBarChart.h"
#include "Zentora/ChartAccessible.h"
#include "Zentora/ChartData.h"
#include "Zentora/ChartLayout.h"
#include "resources/EventDashResources.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using EventDashboard::CEventDashboardLineChart;
using EventDashboard::CEventDashboardMultiBarChart;
using Zentora::CChartData;

// Readable failure messages for texts.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The expected colours as 0xRRGGBB, written out here rather than read from the module, so a change
// of the module's palette fails the tests. The position in the list is the series number.
const std::vector<int> kPalette = {0x4390FA, 0xBAD7FF, 0xFAA643, 0xDCF56C, 0x00C020,
                                   0xAE47FF, 0xD11F24, 0x9E9E9E, 0xFFFF00, 0x6A5ACD,
                                   0x78B0FF, 0xE0EDFF, 0xFCE188, 0xFAF4E8, 0x32F93A};
// The same fifteen colours with the second and third exchanged and the sixth and seventh
// exchanged. Two series therefore get 0x4390FA and 0xFAA643 instead of two blues.
const std::vector<int> kTwoNamePalette = {0x4390FA, 0xFAA643, 0xBAD7FF, 0xDCF56C, 0x00C020,
                                          0xD11F24, 0xAE47FF, 0x9E9E9E, 0xFFFF00, 0x6A5ACD,
                                          0x78B0FF, 0xE0EDFF, 0xFCE188, 0xFAF4E8, 0x32F93A};

// QColor::rgb() carries the alpha value in its top byte; the mask drops it so that the result
// compares with the palette's numbers.
int rgb(const QColor& c)
{
    return static_cast<int>(c.rgb() & 0xFFFFFF);
}

// The values of each series as the chart holds and draws them.
std::vector<std::vector<double>> drawnValues(const Zentora::CXYChartBaseWithZoom& chart)
{
    std::vector<std::vector<double>> values;
    for (const CChartData::Series& series : chart.chartData().series)
        values.push_back(series.values);
    return values;
}

// Names come in the order of the series, so a test can match them by position with what
// drawnValues returns.
QStringList seriesNames(const Zentora::CXYChartBaseWithZoom& chart)
{
    QStringList list;
    for (const CChartData::Series& series : chart.chartData().series)
        list << series.name;
    return list;
}

// The first and last category the window shows.
std::pair<int, int> shownRange(const Zentora::CXYChartBaseWithZoom& chart)
{
    // Both ends are inclusive: a first category of 7 with 24 visible ones gives 7 and 30.
    return {chart.firstVisibleCategory(),
            chart.firstVisibleCategory() + chart.visibleCategoryCount() - 1};
}

// Numbering starts at 1, so the series at index i is called "Type i+1"; the axis tests below
// compare names on that basis.
QStringList names(int n, const QString& stem = QStringLiteral("Type"))
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << QStringLiteral("%1 %2").arg(stem).arg(i + 1);
    return list;
}

void moveMouse(Zentora::CXYChartBaseWithZoom& chart, const QPoint& pos)
{
    // No button is held, which makes this a hover and not a drag. sendEvent delivers at once, so
    // the display can be checked on the next line.
    QMouseEvent move(QEvent::MouseMove, pos, chart.mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&chart, &move);
}

void wheel(Zentora::CXYChartBaseWithZoom& chart, int deltaY)
{
    // The middle of the plot is used so that the wheel is turned over the chart's columns. One
    // notch is an angle of 120; a positive value goes towards earlier categories, and the pixel
    // delta stays empty.
    const QPoint pos = chart.plotRect().center();
    QWheelEvent event(pos, chart.mapToGlobal(pos), QPoint(), QPoint(0, deltaY), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart, &event);
}

void press(QWidget& widget, Qt::Key key)
{
    // Sent straight to the widget, so the chart reacts even without the focus. No release follows,
    // so what a test expects must happen on the press.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &down);
}

// Shows a chart at a fixed size and lets its layout settle, so positions can be computed.
template <class Chart> void showAt(Chart& chart, int width = 900, int height = 420)
{
    // The size is set before the chart is shown. Events are processed once for the show and resize
    // and again after RepaintReport, because plotRect, valuePosition and barRect are read right
    // after this call.
    chart.resize(width, height);
    chart.show();
    QApplication::processEvents();
    chart.RepaintReport();
    QApplication::processEvents();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Automatic value axis

struct AxisCase
{
    const char* name;
    // The greatest value in the data, not the top of the axis.
    double max;
    bool integer;
    double niceMax;
    // Counts the ticks at both ends: a top of 10 with 6 ticks means steps of 2.
    int tickCount;
};

class AutoAxis : public ::testing::TestWithParam<AxisCase>
{
};

TEST_P(AutoAxis, NiceMaxAndTicks)
{
    const AxisCase& c = GetParam();
    // The scale is computed from the numbers alone, with no widget involved, so each row of the
    // table tests the rule by itself.
    const CChartData::AxisScale scale = CChartData::AutoScale(0.0, c.max, c.integer);
    EXPECT_DOUBLE_EQ(scale.min, 0.0);
    EXPECT_DOUBLE_EQ(scale.max, c.niceMax);
    EXPECT_EQ(scale.tickCount, c.tickCount);
    EXPECT_EQ(scale.integer, c.integer);
    // Strictly greater, so a greatest value that is itself a round number still gets room above
    // it: 4 leads to 5 and 10 leads to 12.
    EXPECT_GT(scale.max, c.max) << "headroom above the greatest value";
    if (c.integer) {
        // The ticks enclose one step fewer than their number: a top of 20 with 5 ticks gives 20 /
        // 4 = 5.
        const double step = (scale.max - scale.min) / (scale.tickCount - 1);
        EXPECT_DOUBLE_EQ(step, std::round(step)) << "integer ticks for counts";
        EXPECT_GE(step, 1.0);
    }
}

// Steps traced from the rows: 9 gives 10 / 5 = 2, 49 gives 60 / 6 = 10, 999 gives 1200 / 6 = 200,
// and 0.5 gives 0.6 / 6 = 0.1. Data of zeros still gets an axis, 0 to 5 in steps of 1, so the
// scale has no zero length.
INSTANTIATE_TEST_SUITE_P(
    Counts, AutoAxis,
    ::testing::Values(AxisCase{"AllZero", 0, true, 5, 6}, AxisCase{"One", 1, true, 2, 3},
                      AxisCase{"Three", 3, true, 4, 5}, AxisCase{"Four", 4, true, 5, 6},
                      AxisCase{"Seven", 7, true, 8, 9}, AxisCase{"Nine", 9, true, 10, 6},
                      AxisCase{"Ten", 10, true, 12, 7}, AxisCase{"Fifteen", 15, true, 20, 5},
                      AxisCase{"FortyNine", 49, true, 60, 7},
                      AxisCase{"Hundred", 100, true, 120, 7},
                      AxisCase{"NineNinetyNine", 999, true, 1200, 7},
                      AxisCase{"Fractions", 0.5, false, 0.6, 7},
                      AxisCase{"FractionsWide", 2.5, false, 3.0, 7}),
    [](const ::testing::TestParamInfo<AxisCase>& info) { return std::string(info.param.name); });

TEST(AutoAxisData, SliversAndWholeNumbersCountAsCounts)
{
    // 0.05 is the height the bar chart gives to a zero count, so it must not turn the axis into
    // one with fractions. An empty series does not either, while 0.5 is a real fraction.
    EXPECT_TRUE(CChartData::IsCountData({{"a", {0.05, 3, 0.05}}}));
    EXPECT_TRUE(CChartData::IsCountData({{"a", {0, 12}}, {"b", {}}}));
    EXPECT_FALSE(CChartData::IsCountData({{"a", {0.5, 3}}}));
}

TEST(AutoAxisWidget, DrawnAxisFollowsTheData)
{
    Zentora::CMultiBarChartWithZoom chart;
    chart.SetXItemsInPC({"a", "b", "c"});
    chart.AddBarItem("s", {2, 9, 4});
    // The kit chart gets its bars one by one and is drawn by this call. The dashboard's SetBarData
    // and SetLineData need no such call in the tests below.
    chart.DrawReport();
    EXPECT_FALSE(chart.isYAxisFixed());
    EXPECT_DOUBLE_EQ(chart.valueScale().min, 0.0);
    EXPECT_DOUBLE_EQ(chart.valueScale().max, 10.0);
    EXPECT_EQ(chart.valueScale().tickCount, 6);
    // A greatest value of 9 gives a top of 10 with six ticks, so the labels go in twos and carry
    // no decimals.
    EXPECT_EQ(chart.valueLabels(), (QStringList{"0", "2", "4", "6", "8", "10"}));
}

// ---------------------------------------------------------------------------------------------
// Dashboard palette and the two-name order

struct PaletteCase
{
    const char* name;
    // The number of series and names; it also decides which order of colours applies.
    int names;
    std::vector<int> expected;
};

class Palette : public ::testing::TestWithParam<PaletteCase>
{
};

TEST_P(Palette, BarSetsTakeTheOrderedColours)
{
    const PaletteCase& c = GetParam();
    CEventDashboardMultiBarChart chart;
    chart.SetXItemsInPC(names(3, "Cat"));
    // As many series as names, since a series without a name is left out and would make the count
    // below fail.
    QVector<QVector<double>> series(c.names, QVector<double>{1, 2, 3});
    chart.SetBarData(series, names(c.names), 3);

    // The colour list keeps its fifteen entries however many series there are; the order is what
    // the number of names changes.
    EXPECT_EQ(chart.colors(), c.expected);
    ASSERT_EQ(chart.chartData().series.size(), static_cast<size_t>(c.names));
    for (int i = 0; i < c.names; ++i) {
        SCOPED_TRACE(i);
        // The remainder gives the wrap-around: with sixteen names, i = 15 takes entry 0 again.
        EXPECT_EQ(rgb(chart.seriesColor(i)), c.expected[static_cast<size_t>(i % 15)]);
    }
}

// Runs over the same cases as the bars, so a type keeps its colour in both charts.
TEST_P(Palette, LinesTakeTheOrderedColours)
{
    const PaletteCase& c = GetParam();
    CEventDashboardLineChart chart;
    chart.SetXItemsByStringList(names(3, "Day"));
    QVector<QVector<double>> series(c.names, QVector<double>{1, 2, 3});
    // Lines take no separate greatest value, unlike SetBarData, which gets one as its third
    // argument.
    chart.SetLineData(series, names(c.names));

    EXPECT_EQ(chart.colors(), c.expected);
    ASSERT_EQ(chart.chartData().series.size(), static_cast<size_t>(c.names));
    for (int i = 0; i < c.names; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rgb(chart.seriesColor(i)), c.expected[static_cast<size_t>(i % 15)]);
    }
}

// Exactly two names have an order of their own; the neighbours one and three are here to show that
// they do not.
INSTANTIATE_TEST_SUITE_P(
    Names, Palette,
    ::testing::Values(PaletteCase{"One", 1, kPalette}, PaletteCase{"Two", 2, kTwoNamePalette},
                      PaletteCase{"Three", 3, kPalette}, PaletteCase{"Seven", 7, kPalette},
                      PaletteCase{"Sixteen", 16, kPalette}),
    [](const ::testing::TestParamInfo<PaletteCase>& info) { return std::string(info.param.name); });

TEST(PaletteRule, SeriesBeyondThePaletteWrapAround)
{
    CEventDashboardLineChart chart;
    // One value for each series is enough, as the colour depends on the position of the series and
    // not on its data.
    chart.SetLineData(QVector<QVector<double>>(16, QVector<double>{1}), names(16));
    ASSERT_EQ(chart.chartData().series.size(), 16u);
    EXPECT_EQ(rgb(chart.seriesColor(15)), kPalette[0]);
}

namespace {

// A colour in CIE L*a*b*: lightness, then the green to red and the blue to yellow axis. Distances
// between colours are judged in this space because they follow the eye better than differences of
// RGB values.
struct Lab
{
    double L, a, b;
};

// Goes from 0xRRGGBB through linear light and XYZ to L*a*b*, with each step relative to the D65
// white. White ends near L = 100 with a and b near 0, black at L = 0.
Lab toLab(int rgb)
{
    const auto linear = [](int v) {
        const double c = v / 255.0;
        // Undoes the sRGB transfer curve, which is a straight line near black and a power above
        // it. Mixing the channels below is only valid for linear light.
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double r = linear((rgb >> 16) & 0xFF), g = linear((rgb >> 8) & 0xFF),
                 b = linear(rgb & 0xFF);
    // The divisors are the X and Z of the white point. For white the sum is 0.4124 + 0.3576 +
    // 0.1805 = 0.9505, and the division brings it to about 1; Y needs none because its weights
    // already add up to 1.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    // The straight part replaces the cube root near zero, where the root is too steep. For black
    // it gives 16 / 116, and 116 times that less 16 is a lightness of 0.
    const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

// CIEDE2000 (Sharma, Wu and Dalal's formulation).
double deltaE2000(const Lab& p, const Lab& q)
{
    const double kPi = 3.14159265358979323846;
    // The formula's constants are in degrees while the standard functions take radians, so angles
    // are kept in degrees and converted at each call.
    const auto rad = [kPi](double d) { return d * kPi / 180.0; };
    const auto deg = [kPi](double r) { return r * 180.0 / kPi; };
    const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
    const double cMean = (c1 + c2) / 2.0;
    // A correction for nearly grey colours: with a mean chroma of 0 it is 0.5 and stretches the a
    // axis by half, with strong colours it falls towards 0. It depends on both colours, so neither
    // can be prepared alone.
    const double g =
        0.5 * (1.0 - std::sqrt(std::pow(cMean, 7) / (std::pow(cMean, 7) + std::pow(25.0, 7))));
    const double a1 = (1.0 + g) * p.a, a2 = (1.0 + g) * q.a;
    const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
    // atan2 gives -180 to 180 degrees; negative angles are moved up by 360 so that hues run from 0
    // to 360. A pure grey has no direction and gets 0 by definition.
    const auto hue = [&deg](double b, double a) {
        if (a == 0.0 && b == 0.0)
            return 0.0;
        const double h = deg(std::atan2(b, a));
        return h < 0.0 ? h + 360.0 : h;
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    const double dL = q.L - p.L, dC = c2p - c1p;
    // Stays 0 when one of the colours is grey, since a hue difference has no meaning there.
    double dh = 0.0;
    if (c1p * c2p != 0.0) {
        dh = h2 - h1;
        // Takes the short way round the circle: from 350 to 10 the plain difference is -340, and
        // adding 360 gives 20.
        if (dh > 180.0)
            dh -= 360.0;
        else if (dh < -180.0)
            dh += 360.0;
    }
    // Turns the angle into a length, scaled by the chroma of both colours, so the same angle
    // counts for less between pale colours.
    const double dH = 2.0 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2.0));
    const double lMean = (p.L + q.L) / 2.0, cMeanP = (c1p + c2p) / 2.0;
    // With a grey colour involved the sum is kept as it is: the grey's hue is 0, so the sum is the
    // hue of the other colour.
    double hMean = h1 + h2;
    if (c1p * c2p != 0.0) {
        // Halving the sum is right only when the hues are at most 180 apart. For 300 and 20 it
        // would give 160 on the far side; the sum 320 is below 360, so (320 + 360) / 2 = 340. For
        // 350 and 10 the other form gives 0.
        if (std::abs(h1 - h2) <= 180.0)
            hMean = (h1 + h2) / 2.0;
        else
            hMean = (h1 + h2 < 360.0) ? (h1 + h2 + 360.0) / 2.0 : (h1 + h2 - 360.0) / 2.0;
    }
    // A weight that varies with the mean hue and goes into the hue term below, as the eye does not
    // separate all hues equally well.
    const double t = 1.0 - 0.17 * std::cos(rad(hMean - 30.0)) + 0.24 * std::cos(rad(2.0 * hMean)) +
                     0.32 * std::cos(rad(3.0 * hMean + 6.0)) -
                     0.20 * std::cos(rad(4.0 * hMean - 63.0));
    // A bell curve around a hue of 275 degrees, at most 30 there. It confines the rotation term to
    // the blues.
    const double dTheta = 30.0 * std::exp(-std::pow((hMean - 275.0) / 25.0, 2));
    const double rc =
        2.0 * std::sqrt(std::pow(cMeanP, 7) / (std::pow(cMeanP, 7) + std::pow(25.0, 7)));
    // The weight of lightness: 1 at a mean lightness of 50 and growing towards both ends, to about
    // 1.75 at 100, so equal steps count for less in very light or very dark colours.
    const double sl =
        1.0 + 0.015 * std::pow(lMean - 50.0, 2) / std::sqrt(20.0 + std::pow(lMean - 50.0, 2));
    const double sc = 1.0 + 0.045 * cMeanP;
    const double sh = 1.0 + 0.015 * cMeanP * t;
    // Couples chroma and hue differences. It is close to 0 away from the blues, where dTheta
    // vanishes, and for weak colours, where rc does.
    const double rt = -std::sin(rad(2.0 * dTheta)) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) +
                     rt * (dC / sc) * (dH / sh));
}

} // namespace

// The colour difference the rule below relies on, against published reference pairs.
TEST(PaletteRule, ColourDifferenceMatchesTheReferencePairs)
{
    // The pairs reach different branches. The first two are blues, where the rotation term is at
    // work; in the third the hues are 0 and about 332, so the difference wraps to about -28; the
    // last is nearly black.
    const struct
    {
        Lab p, q;
        double expected;
    } pairs[] = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, -1.3802, -84.2814}, {50.0, 0.0, -82.7485}, 1.0000},
        {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
        {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    for (const auto& c : pairs)
        EXPECT_NEAR(deltaE2000(c.p, c.q), c.expected, 1e-3);
}

// Lines whose colours look alike (CIEDE2000 below 15) differ by their pattern, in the palette's
// order and in the two-type order; the palette itself stays as it is.
TEST(PaletteRule, LinesOfColoursThatLookAlikeDifferByPattern)
{
    EXPECT_EQ(EventDashboard::ChartPalette::colors().size(), 15u);
    // 15 asks for the plain palette order and 2 for the order with exchanged colours. Both calls
    // return full lists of fifteen, so the same pairs can be compared in each.
    for (int names : {15, 2}) {
        SCOPED_TRACE(names);
        const std::vector<int> colours = EventDashboard::ChartPalette::colorsForNames(names);
        const std::vector<Qt::PenStyle> styles =
            EventDashboard::ChartPalette::lineStylesForNames(names);
        // An assertion, because styles is indexed with the positions of colours below.
        ASSERT_EQ(styles.size(), colours.size());
        int close = 0;
        for (size_t i = 0; i < colours.size(); ++i) {
            // Starting at i + 1 visits each pair once, 105 pairs for fifteen colours.
            for (size_t j = i + 1; j < colours.size(); ++j) {
                if (deltaE2000(toLab(colours[i]), toLab(colours[j])) >= 15.0)
                    continue;
                ++close;
                EXPECT_NE(styles[i], styles[j]) << "colours " << i + 1 << " and " << j + 1;
            }
        }
        // Both orders hold the same colours, so the number of close pairs is the same. The count
        // also keeps the test from passing merely because no pair was found close; a change of
        // palette needs it worked out anew.
        EXPECT_EQ(close, 9);
    }
    // The chart draws them so, and its legend key shows the same pattern.
    EventDashboard::CEventDashboardLineChart chart(nullptr);
    // Fifteen series, so the palette's own order applies and the chart's styles can be compared
    // with lineStyles() position by position.
    QVector<QVector<double>> series(15, QVector<double>{1, 2, 3});
    QStringList names;
    for (int i = 0; i < 15; ++i)
        names << QStringLiteral("t%1").arg(i);
    chart.SetLineData(series, names);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(chart.seriesLineStyle(i), EventDashboard::ChartPalette::lineStyles()[i]) << i;
}

// On paper every colour stands at least 3 : 1 against white, keeps its hue and its place.
TEST(PaletteRule, PrintColoursContrastWithWhiteAndKeepTheirHues)
{
    const std::vector<int> screen = EventDashboard::ChartPalette::colors();
    const std::vector<int> paper = EventDashboard::ChartPalette::printColors();
    // The loop below pairs the two lists by index, so equal length is a precondition and not just
    // a result.
    ASSERT_EQ(paper.size(), screen.size());
    int darkened = 0;
    for (size_t i = 0; i < paper.size(); ++i) {
        SCOPED_TRACE(i + 1);
        // Going through QColor gives hue and lightness. fromRgb ignores the alpha byte, which is 0
        // in these numbers.
        const QColor before = QColor::fromRgb(static_cast<QRgb>(screen[i]));
        const QColor after = QColor::fromRgb(static_cast<QRgb>(paper[i]));
        EXPECT_GE(EventDashboard::ChartPalette::contrastRatio(after, Qt::white), 3.0);
        // A grey such as 0x9E9E9E has no hue and Qt reports -1 for it, so the comparison is left
        // out. The three degrees allow for the rounding to whole channel values when a colour is
        // darkened.
        if (before.hslHue() >= 0)
            EXPECT_NEAR(after.hslHue(), before.hslHue(), 3);
        EXPECT_LE(after.lightness(), before.lightness());
        // A colour may stay as it is only if it already reaches 3 : 1, which the else branch
        // checks on the screen colour.
        if (paper[i] != screen[i])
            ++darkened;
        else
            EXPECT_GE(EventDashboard::ChartPalette::contrastRatio(before, Qt::white), 3.0);
    }
    // #FFFF00 (1.07 : 1) and #FAF4E8 (1.10 : 1) among them.
    EXPECT_NE(paper[8], screen[8]);
    // The index is 0-based: entry 13 is 0xFAF4E8, the fourteenth colour.
    EXPECT_NE(paper[13], screen[13]);
    EXPECT_GE(darkened, 7);
}

TEST(PaletteRule, DefaultColoursAreTheLegendPalette)
{
    // The defaults follow the plain order, not the order for two names, as no names are known at
    // that point.
    EXPECT_EQ(CEventDashboardMultiBarChart::GetDefaultColors(), kPalette);
    EXPECT_EQ(CEventDashboardLineChart::GetDefaultColors(), kPalette);
    // A line chart without data already has its colours; they do not wait for SetLineData.
    CEventDashboardLineChart line;
    EXPECT_EQ(line.colors(), kPalette) << "the line chart starts with the palette";
}

// ---------------------------------------------------------------------------------------------
// Slivers and the fixed 0..100 axis

struct BarAxisCase
{
    const char* name;
    QVector<QVector<double>> series;
    // May be smaller or larger than the number of series, which tests the pairing of names and
    // series.
    int nameCount;
    // Handed to the chart as it stands, separately from the values; nothing in the test derives it
    // from the series.
    double maxValue;
    bool fixed;
    std::vector<std::vector<double>> drawn; // values of each series, as the chart draws them
};

class BarAxis : public ::testing::TestWithParam<BarAxisCase>
{
};

TEST_P(BarAxis, SliversAndFixedAxis)
{
    const BarAxisCase& c = GetParam();
    CEventDashboardMultiBarChart chart;
    chart.SetXItemsInPC({"A", "B", "C"});
    // The categories are set first, then the data, the same order as in the other tests of this
    // chart.
    chart.SetBarData(c.series, names(c.nameCount), c.maxValue);

    EXPECT_EQ(chart.isYAxisFixed(), c.fixed);
    if (c.fixed) {
        EXPECT_DOUBLE_EQ(chart.valueScale().min, 0.0);
        EXPECT_DOUBLE_EQ(chart.valueScale().max, 100.0);
    } else {
        // The automatic rows have small counts, so a top of 100 or more would mean that the fixed
        // scale had stayed.
        EXPECT_LT(chart.valueScale().max, 100.0);
    }
    // Compared exactly, slivers included: a zero or negative value must be held as 0.05, while the
    // others are unchanged.
    EXPECT_EQ(drawnValues(chart), c.drawn);
    for (size_t i = 0; i < c.drawn.size(); ++i)
        EXPECT_EQ(seriesNames(chart).at(static_cast<int>(i)), QStringLiteral("Type %1").arg(i + 1));
}

// The 0.05 gives a zero count a bar that can be seen. The axis is fixed when there is no series,
// even with names and a maximum of 7, and when the maximum is 0. A second series with one name
// only is dropped, not drawn without a name.
INSTANTIATE_TEST_SUITE_P(
    DataSets, BarAxis,
    ::testing::Values(
        BarAxisCase{"ZerosBecomeSlivers", {{0, 3, 0}}, 1, 3, false, {{0.05, 3, 0.05}}},
        BarAxisCase{"NegativeBecomesSliver", {{-2, 5, 1}}, 1, 5, false, {{0.05, 5, 1}}},
        BarAxisCase{"AllZeroFixesAxis", {{0, 0, 0}}, 1, 0, true, {{0.05, 0.05, 0.05}}},
        BarAxisCase{"NoSeriesFixesAxis", {}, 0, 0, true, {}},
        BarAxisCase{"NoSeriesEvenWithMax", {}, 3, 7, true, {}},
        BarAxisCase{"SeriesWithoutNameLeftOut", {{1, 2, 3}, {4, 5, 6}}, 1, 6, false, {{1, 2, 3}}}),
    [](const ::testing::TestParamInfo<BarAxisCase>& info) { return std::string(info.param.name); });

TEST(BarAxisCycle, ClearDataReleasesTheFixedAxis)
{
    // The empty form fixes 0..100; the next real data set must be scaled to its counts again.
    CEventDashboardMultiBarChart chart;
    // SetYAxisScale followed by DrawReport without data is the empty form: axes and categories,
    // but no bars.
    chart.SetXItemsInPC({"A", "B"});
    chart.SetYAxisScale(0.0, 100.0);
    chart.DrawReport();
    // The rest proves nothing unless the axis really was fixed first.
    ASSERT_TRUE(chart.isYAxisFixed());
    chart.ClearData();
    chart.SetBarData({{9, 4}}, {"A", "B"}, 9);
    EXPECT_FALSE(chart.isYAxisFixed());
    // The greatest value 9 gives the automatic top of 10, so nothing of the 0 to 100 scale is
    // left.
    EXPECT_DOUBLE_EQ(chart.valueScale().max, 10.0);
}

// Has no greatest value as BarAxisCase does, because SetLineData does not take one.
struct LineAxisCase
{
    const char* name;
    QVector<QVector<double>> series;
    int nameCount;
    bool fixed;
    std::vector<std::vector<double>> drawn;
};

class LineAxis : public ::testing::TestWithParam<LineAxisCase>
{
};

TEST_P(LineAxis, ValuesAsTheyAreAndFixedAxisOnlyWhenEmpty)
{
    const LineAxisCase& c = GetParam();
    CEventDashboardLineChart chart;
    chart.SetXItemsByStringList({"d1", "d2", "d3"});
    // Names beyond the number of series have no effect: the first row passes two names with no
    // series and expects nothing drawn.
    chart.SetLineData(c.series, names(c.nameCount));

    EXPECT_EQ(chart.isYAxisFixed(), c.fixed);
    if (c.fixed) {
        EXPECT_DOUBLE_EQ(chart.valueScale().max, 100.0);
    }
    // Unlike the bars, lines keep a zero as 0; a point on the base line is visible without being
    // raised.
    EXPECT_EQ(drawnValues(chart), c.drawn);
    for (size_t i = 0; i < c.drawn.size(); ++i)
        EXPECT_EQ(seriesNames(chart).at(static_cast<int>(i)), QStringLiteral("Type %1").arg(i + 1));
}

// Zeros alone do not fix a line chart's axis; only the absence of a series does. This differs from
// the bars, where a maximum of 0 fixes it.
INSTANTIATE_TEST_SUITE_P(
    DataSets, LineAxis,
    ::testing::Values(
        LineAxisCase{"NoSeriesFixesAxis", {}, 2, true, {}},
        LineAxisCase{
            "AllZeroStaysZeroAndAuto", {{0, 0, 0}, {0, 0, 0}}, 2, false, {{0, 0, 0}, {0, 0, 0}}},
        LineAxisCase{"Counts",
                     {{1, 5, 2}, {0, 3, 8}, {4, 4, 4}},
                     3,
                     false,
                     {{1, 5, 2}, {0, 3, 8}, {4, 4, 4}}},
        LineAxisCase{"SeriesWithoutNameLeftOut", {{1, 2, 3}, {4, 5, 6}}, 1, false, {{1, 2, 3}}}),
    [](const ::testing::TestParamInfo<LineAxisCase>& info) {
        return std::string(info.param.name);
    });

TEST(LineNumber, DataGoesToTheLineAtTheSeriesPosition)
{
    // A line left from before (no ClearData) shifts AddLine's answers by one; the data still go
    // to the line at the series' position.
    CEventDashboardLineChart chart;
    chart.SetXItemsByStringList({"d1", "d2"});
    ASSERT_EQ(chart.AddLine("earlier"), 0);
    chart.SetLineData({{7, 8}, {1, 2}}, {"A", "B"});
    EXPECT_EQ(seriesNames(chart), (QStringList{"earlier", "A", "B"}));
    EXPECT_EQ(drawnValues(chart), (std::vector<std::vector<double>>{{7, 8}, {1, 2}, {}}));
}

TEST(LineNumber, UnknownLineIsRefused)
{
    Zentora::CLineChartWithZoom chart;
    // No line exists yet, so 0 is refused too; the call returns false and adds no line by itself.
    EXPECT_FALSE(chart.AddLineData(0, 1.0));
    EXPECT_EQ(chart.AddLine("a"), 0);
    EXPECT_EQ(chart.AddLine("b"), 1);
    EXPECT_TRUE(chart.AddLineData(1, 4.0));
    // With two lines the valid numbers are 0 and 1, as AddLine returned them.
    EXPECT_FALSE(chart.AddLineData(2, 1.0));
    EXPECT_FALSE(chart.AddLineData(-1, 1.0));
}

// ---------------------------------------------------------------------------------------------
// Attributes set by the dashboard's constructors

TEST(Attributes, DashboardLineChartDrawsStraightLinesWithMarkersAndNoLegend)
{
    CEventDashboardLineChart chart;
    // The attributes are read after data has been set, so they also show that SetLineData leaves
    // them alone.
    chart.SetLineData({{1, 2}}, {"A"});
    EXPECT_FALSE(chart.chartAttribute(CChartData::Legend));
    EXPECT_FALSE(chart.chartAttribute(CChartData::Animation));
    EXPECT_FALSE(chart.chartAttribute(CChartData::SmoothLines));
    EXPECT_TRUE(chart.chartAttribute(CChartData::PointMarkers));
    showAt(chart);
    // The legend's entries are looked at after showing, when the layout has been done, so an empty
    // list means no legend and not one still to be laid out.
    EXPECT_TRUE(chart.legendItems().isEmpty());
}

TEST(Attributes, KitDefaultsAreSmoothAnimatedWithLegend)
{
    Zentora::CLineChartWithZoom chart;
    chart.AddLine("A");
    // AddLineData appends one value to the line with the number that AddLine returned, 0 for the
    // first.
    chart.AddLineData(0, 1);
    chart.DrawReport();
    showAt(chart);
    ASSERT_EQ(chart.legendItems().size(), 1) << "the kit's own legend";
    EXPECT_EQ(chart.legendItems().first().shownText, QStringLiteral("A"));
    EXPECT_TRUE(chart.chartAttribute(CChartData::Animation));
    EXPECT_TRUE(chart.chartAttribute(CChartData::SmoothLines));
    // The hover display is off by default, so a chart has to have it switched on before a test can
    // expect one.
    EXPECT_FALSE(chart.chartAttribute(CChartData::HoverInfo));
}

TEST(Attributes, DashboardBarChartHasNoLegendNorAnimation)
{
    CEventDashboardMultiBarChart chart;
    chart.SetBarData({{1, 2}}, {"A", "B"}, 2);
    EXPECT_FALSE(chart.chartAttribute(CChartData::Legend));
    EXPECT_FALSE(chart.chartAttribute(CChartData::Animation));
    showAt(chart);
    // Taken before the margin is set, as the checks below measure the change and not a fixed
    // position.
    const QRect before = chart.plotRect();
    chart.setChartMargin(60, 60, 60, 133);
    // QMargins takes left, top, right, bottom, the same order as setChartMargin. The margins come
    // on top of the chart's own space for axes: the left edge moves in by 60 and the bottom edge
    // up by 133.
    EXPECT_EQ(chart.chartMargin(), QMargins(60, 60, 60, 133));
    EXPECT_EQ(chart.plotRect().left(), before.left() + 60);
    EXPECT_EQ(chart.plotRect().bottom(), before.bottom() - 133);
}

// ---------------------------------------------------------------------------------------------
// Zoom window and scrolling

TEST(Zoom, MoreCategoriesThanTheWindowScrollByWheelDragAndBar)
{
    CEventDashboardLineChart chart;
    const QStringList days = names(31, "Day");
    chart.SetMaxZoomXSize(24);
    chart.SetXItemsByStringList(days);
    chart.SetLineData({QVector<double>(31, 2.0)}, {"A"});
    // Too narrow for 31 days at their least room: the window shows the latest 24 at most.
    showAt(chart, 400);

    // How many columns fit depends on the font, so the expectations below are written in terms of
    // this number.
    const int visible = chart.visibleCategoryCount();
    // The lower bound keeps the scrolling checks meaningful; with very few columns the moves below
    // could not be told apart.
    ASSERT_GT(visible, 5);
    ASSERT_LE(visible, 24);
    // 31 categories have indices 0 to 30, so a window of, say, 10 starts at 21.
    EXPECT_EQ(shownRange(chart), std::make_pair(31 - visible, 30)) << "starts at the latest day";
    ASSERT_NE(chart.findChild<QScrollBar*>(), nullptr);
    EXPECT_TRUE(chart.findChild<QScrollBar*>()->isVisible());

    wheel(chart, 120); // towards earlier categories
    // One notch moves by one category, from 31 - visible to 30 - visible.
    EXPECT_EQ(chart.firstVisibleCategory(), 30 - visible);
    // Two notches back would lead one past the end, to 32 - visible, so this checks the upper
    // limit and not just the way back.
    wheel(chart, -240);
    EXPECT_EQ(chart.firstVisibleCategory(), 31 - visible) << "clamped at the last category";

    // Dragging to the right by the whole width moves the window to the start.
    const QRect plot = chart.plotRect();
    // Starts just inside the left edge, so the drag covers nearly the whole width and counts as a
    // window's worth of columns.
    const QPoint start(plot.left() + 2, plot.center().y());
    const QPoint end(plot.right(), plot.center().y());
    QMouseEvent down(QEvent::MouseButtonPress, start, chart.mapToGlobal(start), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, end, chart.mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, end, chart.mapToGlobal(end), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&chart, &down);
    QApplication::sendEvent(&chart, &move);
    QApplication::sendEvent(&chart, &release);
    // From 31 - visible the window moves back by visible categories; the lower limit of 0 applies
    // when two windows are more than 31 days.
    EXPECT_EQ(chart.firstVisibleCategory(), std::max(0, 31 - 2 * visible));

    // The scroll bar's value is the index of the first visible category, so 3 shows 3 to 2 +
    // visible.
    chart.findChild<QScrollBar*>()->setValue(3);
    EXPECT_EQ(shownRange(chart), std::make_pair(3, 2 + visible));
    EXPECT_EQ(drawnValues(chart).front().size(), 31u) << "all data kept";

    // A refresh with the same number of days keeps the window where the user left it.
    chart.ClearData();
    // ClearData leaves the window's place alone. It is the new categories that decide: with the
    // same days the start stays at 3, with 30 days it goes to the end.
    chart.SetXItemsByStringList(days);
    chart.SetLineData({QVector<double>(31, 3.0)}, {"A"});
    EXPECT_EQ(chart.firstVisibleCategory(), 3);
    // Other categories start at the latest again.
    chart.ClearData();
    chart.SetXItemsByStringList(names(30, "Day"));
    chart.SetLineData({QVector<double>(30, 3.0)}, {"A"});
    EXPECT_EQ(shownRange(chart).second, 29);
}

TEST(Zoom, FewerCategoriesThanTheWindowShowAllAndDoNotScroll)
{
    CEventDashboardMultiBarChart chart;
    chart.SetMaxZoomXSize(24);
    chart.SetXItemsInPC(names(15));
    chart.SetBarData({QVector<double>(15, 1.0)}, {"Type 1"}, 1);
    showAt(chart);
    // The 24 is an upper limit; with 15 categories the window is the whole set.
    EXPECT_EQ(chart.visibleCategoryCount(), 15);
    EXPECT_EQ(shownRange(chart), std::make_pair(0, 14));
    // The scroll bar exists even when it is not needed, so the test asks whether it is visible and
    // not whether it is there.
    EXPECT_FALSE(chart.findChild<QScrollBar*>()->isVisible());
    EXPECT_FALSE(chart.isScrollable());
    // Turned towards later categories, where an unclamped window would leave 0.
    wheel(chart, -120);
    EXPECT_EQ(chart.firstVisibleCategory(), 0);
}

namespace {

// Builds the three events with the button states Qt itself would send: a press names the left
// button and holds it, a move names none but still holds it, a release names it and holds none. A
// move without the held button would be a hover.
void mouse(Zentora::CXYChartBaseWithZoom& chart, QEvent::Type type, const QPoint& pos)
{
    const bool press = type == QEvent::MouseButtonPress;
    QMouseEvent event(type, pos, chart.mapToGlobal(pos),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      press || type == QEvent::MouseMove ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&chart, &event);
}

} // namespace

// A choice is a click on a category, or Enter or Space at the keyboard's place; a drag that
// scrolled the window, a press and release on two categories, or a click beside the plot is none.
TEST(CategoryChoice, ClickOrKeyChoosesADragDoesNot)
{
    CEventDashboardLineChart chart;
    chart.SetMaxZoomXSize(24);
    chart.SetXItemsByStringList(names(31, "Day"));
    chart.SetLineData({QVector<double>(31, 2.0)}, {"A"});
    showAt(chart, 400);
    ASSERT_TRUE(chart.isScrollable());
    // Collects the choices in order, so that a test sees both a missing and a doubled signal.
    std::vector<int> chosen;
    QObject::connect(&chart, &Zentora::CXYChartBaseWithZoom::categoryChosen,
                     [&](int category) { chosen.push_back(category); });

    const int last = chart.firstVisibleCategory() + chart.visibleCategoryCount() - 1;
    // The middle of the plot and not the point itself: a click anywhere in the category's column
    // counts.
    const QPoint atLast(chart.valuePosition(0, last).x(), chart.plotRect().center().y());
    mouse(chart, QEvent::MouseButtonPress, atLast);
    mouse(chart, QEvent::MouseButtonRelease, atLast);
    EXPECT_EQ(chosen, std::vector<int>{last});
    chosen.clear();

    // Dragged by three columns towards earlier days: the window moved with the pointer, which
    // is over the pressed category again, and nothing is chosen.
    const QRect plot = chart.plotRect();
    const int firstBefore = chart.firstVisibleCategory();
    // The width of a column in pixels, taken from two neighbours, as it depends on the font and
    // the width of the chart.
    const int slot = chart.valuePosition(0, last).x() - chart.valuePosition(0, last - 1).x();
    // With a last visible category of 30, the press is on 27 and the pointer ends where 30 was.
    // The window moves back by 3, so 27 is under the pointer again and only the scrolling tells
    // this from a click.
    const QPoint start(chart.valuePosition(0, last - 3).x(), plot.center().y());
    const QPoint end = start + QPoint(3 * slot, 0);
    mouse(chart, QEvent::MouseButtonPress, start);
    mouse(chart, QEvent::MouseMove, end);
    mouse(chart, QEvent::MouseButtonRelease, end);
    // Assertions, because the check after them shows something only if the window moved and the
    // pressed category is under the pointer.
    ASSERT_EQ(chart.firstVisibleCategory(), firstBefore - 3);
    ASSERT_EQ(chart.categoryAt(end.x()), last - 3);
    EXPECT_TRUE(chosen.empty());

    // Beside the plot (the value axis' labels).
    const QPoint beside(plot.left() - 10, plot.center().y());
    mouse(chart, QEvent::MouseButtonPress, beside);
    mouse(chart, QEvent::MouseButtonRelease, beside);
    EXPECT_TRUE(chosen.empty());

    // The keyboard: nothing before a place is set, then the place.
    press(chart, Qt::Key_Return);
    EXPECT_TRUE(chosen.empty());
    // The arguments are category and series; Enter and Space both choose that category, once for
    // each press.
    chart.setCurrent(5, 0);
    press(chart, Qt::Key_Return);
    press(chart, Qt::Key_Space);
    EXPECT_EQ(chosen, (std::vector<int>{5, 5}));
}


// A chart that marks stretches: a drag across categories (either way, even beside the plot)
// chooses the stretch instead of scrolling; one category stays a click; Shift+arrows and Enter
// do the same from the keyboard; a double-click asks to go back.
TEST(StretchMarking, DragOrShiftArrowsChooseAStretch)
{
    CEventDashboardLineChart chart;
    chart.SetMaxZoomXSize(24);
    chart.SetXItemsByStringList(names(31, "Day"));
    chart.SetLineData({QVector<double>(31, 2.0)}, {"A"});
    // Switches the meaning of a drag. The window is still scrollable, which is asserted below, so
    // a drag that did not scroll is due to this setting.
    chart.SetStretchSelectable(true);
    showAt(chart, 400);
    ASSERT_TRUE(chart.isScrollable());
    std::vector<std::pair<int, int>> stretches;
    std::vector<int> chosen;
    int zoomOuts = 0;
    // Each signal has a counter or list of its own, so a gesture that sends a second, unwanted
    // signal is noticed.
    QObject::connect(&chart, &Zentora::CXYChartBaseWithZoom::stretchChosen,
                     [&](int a, int b) { stretches.emplace_back(a, b); });
    QObject::connect(&chart, &Zentora::CXYChartBaseWithZoom::categoryChosen,
                     [&](int c) { chosen.push_back(c); });
    QObject::connect(&chart, &Zentora::CXYChartBaseWithZoom::zoomOutRequested,
                     [&] { ++zoomOuts; });
    const QRect plot = chart.plotRect();
    const int firstShown = chart.firstVisibleCategory();
    // Gives a point in the column of a category. The points are computed once for the table below
    // and hold only while the window does not move.
    const auto at = [&](int c) { return QPoint(chart.valuePosition(0, c).x(), plot.center().y()); };
    struct Drag
    {
        const char* name;
        QPoint from;
        QPoint to;
        std::pair<int, int> stretch; // (-1, -1): none
        int click;                   // the category clicked, -1: none
    };
    // Positions in the table are relative to the first visible category, as their number and start
    // depend on the width.
    const int f = firstShown;
    // A stretch is reported with its smaller end first, so the drag from f + 6 to f + 1 gives (f +
    // 1, f + 6). Beyond the right edge the end is held at the last visible category.
    const std::vector<Drag> drags = {
        {"rightwards", at(f + 2), at(f + 5), {f + 2, f + 5}, -1},
        {"leftwards", at(f + 6), at(f + 1), {f + 1, f + 6}, -1},
        {"out beside the plot", at(f + 3), QPoint(plot.right() + 30, plot.center().y()),
         {f + 3, f + chart.visibleCategoryCount() - 1}, -1},
        {"one category is a click", at(f + 4), at(f + 4), {-1, -1}, f + 4},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.name);
        // The results are emptied for each row, or the choices of an earlier drag would be counted
        // again.
        stretches.clear();
        chosen.clear();
        mouse(chart, QEvent::MouseButtonPress, d.from);
        mouse(chart, QEvent::MouseMove, d.to);
        // The marking is looked at between move and release, the time it exists; a press and
        // release in one category has no expectation here.
        if (d.stretch.first >= 0)
            EXPECT_EQ(chart.markedStretch(), d.stretch) << "marked while dragging";
        mouse(chart, QEvent::MouseButtonRelease, d.to);
        // Also a precondition of the next rows, whose points were computed for this window.
        EXPECT_EQ(chart.firstVisibleCategory(), firstShown) << "a drag marks, it does not scroll";
        EXPECT_EQ(chart.markedStretch(), std::make_pair(-1, -1));
        if (d.stretch.first >= 0)
            EXPECT_EQ(stretches, (std::vector<std::pair<int, int>>{d.stretch}));
        else
            EXPECT_TRUE(stretches.empty());
        // One gesture gives either a stretch or a category, not both.
        EXPECT_EQ(chosen, d.click >= 0 ? std::vector<int>{d.click} : std::vector<int>{});
    }

    // The keyboard: Shift+Right twice from the place marks three categories, Enter chooses them.
    stretches.clear();
    chosen.clear();
    chart.setFocus();
    // Sets the place from which Shift and the arrows extend the marking; this category stays one
    // end of it.
    chart.setCurrent(f + 2, 0);
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent down(QEvent::KeyPress, k, m);
        QApplication::sendEvent(&chart, &down);
    };
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    // Two steps from f + 2 lead to f + 4, so the stretch includes both ends and holds three
    // categories.
    EXPECT_EQ(chart.markedStretch(), std::make_pair(f + 2, f + 4));
    key(Qt::Key_Return);
    EXPECT_EQ(stretches, (std::vector<std::pair<int, int>>{{f + 2, f + 4}}));
    EXPECT_TRUE(chosen.empty());
    // A plain arrow ends the marking: Enter then chooses the place.
    key(Qt::Key_Left, Qt::ShiftModifier);
    // The place was f + 4 after the marking; Shift+Left and the plain Left bring it to f + 2, the
    // category that Enter then chooses.
    key(Qt::Key_Left);
    EXPECT_EQ(chart.markedStretch(), std::make_pair(-1, -1));
    key(Qt::Key_Return);
    EXPECT_EQ(chosen, std::vector<int>{f + 2});
    // Still the one stretch from before, so the ended marking was not sent along with the
    // category.
    EXPECT_EQ(stretches.size(), 1u);

    // Sent without the press and release that come before a real double-click, so the request must
    // come from this event itself.
    QMouseEvent twice(QEvent::MouseButtonDblClick, at(f + 3), chart.mapToGlobal(at(f + 3)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&chart, &twice);
    EXPECT_EQ(zoomOuts, 1);

    // Without marking, the same drag scrolls as before.
    chart.SetStretchSelectable(false);
    mouse(chart, QEvent::MouseButtonPress, at(f + 2));
    mouse(chart, QEvent::MouseMove, at(f + 5));
    mouse(chart, QEvent::MouseButtonRelease, at(f + 5));
    // The window stood at the latest days, so dragging to the right has earlier days to move to.
    EXPECT_NE(chart.firstVisibleCategory(), firstShown);
    EXPECT_EQ(stretches.size(), 1u);
}

TEST(CategoryChoice, PressAndReleaseOnTwoBarsChooseNeither)
{
    CEventDashboardMultiBarChart chart;
    chart.SetXItemsInPC(names(5));
    chart.SetBarData({QVector<double>(5, 3.0)}, {"Type 1"}, 3);
    showAt(chart);
    // With five bars nothing can scroll, so the missing choice is due to the two different
    // categories and not to a drag that moved the window.
    ASSERT_FALSE(chart.isScrollable());
    std::vector<int> chosen;
    QObject::connect(&chart, &Zentora::CXYChartBaseWithZoom::categoryChosen,
                     [&](int category) { chosen.push_back(category); });
    // valuePosition is at the top of the bar; four pixels lower is inside it.
    const QPoint first = chart.valuePosition(0, 1) + QPoint(0, 4);
    const QPoint second = chart.valuePosition(0, 3) + QPoint(0, 4);
    mouse(chart, QEvent::MouseButtonPress, first);
    mouse(chart, QEvent::MouseButtonRelease, second);
    EXPECT_TRUE(chosen.empty());
    // The same point pressed and released gives the choice, which shows that the points above do
    // lie on bars.
    mouse(chart, QEvent::MouseButtonPress, second);
    mouse(chart, QEvent::MouseButtonRelease, second);
    EXPECT_EQ(chosen, std::vector<int>{3});
}

TEST(Zoom, EqualAndLongNamesKeepEveryCategory)
{
    CEventDashboardMultiBarChart chart;
    const QString longName =
        QStringLiteral("Unattended baggage detection in the departure hall, gate area B");
    // Two names are empty and equal. Categories go by position, so they must stay two and not be
    // merged by name.
    chart.SetXItemsInPC(
        {longName, longName + QStringLiteral(" two"), QString(), QString(), "Short"});
    chart.SetBarData({{1, 2, 3, 4, 5}}, {"x"}, 5);
    showAt(chart);
    const auto labels = chart.categoryLabelItems();
    // Asserted first, since the entries are read by index below.
    ASSERT_EQ(labels.size(), 5);
    EXPECT_EQ(labels.at(0).fullText, longName);
    EXPECT_EQ(labels.at(0).lines.join(QLatin1Char(' ')), longName) << "never cut";
    EXPECT_TRUE(labels.at(0).rotated) << "too long for two lines in its column";
    // 0x2026 is the ellipsis character that Qt puts in when it shortens a text.
    EXPECT_FALSE(labels.at(0).lines.join(QString()).contains(QChar(0x2026)));
}

// ---------------------------------------------------------------------------------------------
// Hover information display

TEST(Hover, BarColumnShowsCategorySeriesAndValue)
{
    Zentora::CMultiBarChartWithZoom chart;
    // With the kit's default the bars would be animated; switched off, they have their final size
    // when their rectangles are read.
    chart.SetChartAttribute(CChartData::Animation, false);
    chart.SetChartAttribute(4, true);
    const QString longName =
        QStringLiteral("Vehicle parking violation on the emergency lane, north exit");
    chart.SetXItemsInPC({"Intrusion", longName, "Loitering"});
    chart.AddBarItem("Monday", {3, 12, 5});
    chart.AddBarItem("Tuesday", {4, 7, 1});
    chart.DrawReport();
    showAt(chart);

    // The second series' bar in category 1: count and share of that series' total (12 of 12).
    moveMouse(chart, chart.barRect(1, 1).center());
    // The arguments are series and category: barRect(1, 1) is Tuesday's bar of 7. The total is
    // that series' 4 + 7 + 1 = 12, and 7 / 12 is 58.3 %.
    ASSERT_TRUE(chart.isInfoShown());
    EXPECT_EQ(chart.infoText(), longName + QStringLiteral("\nTuesday: 7\n58.3 % of 12"));
    EXPECT_TRUE(chart.infoWidget()->isVisible());

    // Removing the display empties its text as well, so infoText can serve as a check that nothing
    // is shown.
    chart.deleteInfo();
    EXPECT_FALSE(chart.isInfoShown());
    EXPECT_TRUE(chart.infoText().isEmpty());

    // The whole column counts, even above a short bar; outside the plot nothing is hovered.
    moveMouse(chart, QPoint(chart.barRect(0, 2).center().x(), chart.plotRect().top() + 4));
    // The x position picks Monday's bar, even though the pointer is near the top of the plot.
    // Monday has 3 + 12 + 5 = 20, and 5 / 20 is 25.0 %.
    EXPECT_EQ(chart.infoText(), QStringLiteral("Loitering\nMonday: 5\n25.0 % of 20"));
    // Left of the plot, over the value labels; the display from the move before must go away.
    moveMouse(chart, QPoint(chart.plotRect().left() - 20, chart.plotRect().center().y()));
    EXPECT_FALSE(chart.isInfoShown());
}

TEST(Hover, ZeroCountSliverShowsZero)
{
    CEventDashboardMultiBarChart chart;
    chart.SetChartAttribute(4, true);
    chart.SetXItemsInPC({"parking", "linedetection"});
    // The zero is drawn as 0.05, yet the text must give the count and the total as they were
    // passed in: 0 of 2, not of 2.05.
    chart.SetBarData({{2, 0}}, {"parking", "linedetection"}, 2);
    showAt(chart);
    // The sliver has a rectangle of its own, so its centre is a point that can be hovered.
    moveMouse(chart, chart.barRect(0, 1).center());
    ASSERT_TRUE(chart.isInfoShown());
    EXPECT_EQ(chart.infoText(), QStringLiteral("linedetection\n0\n0.0 % of 2"))
        << "one series: no series name";
}

TEST(Hover, LinePointShowsInfoInTheParentWidgetAndLeavingRemovesIt)
{
    QWidget host;
    host.resize(1000, 600);
    // The host owns the chart through Qt's parent relation and deletes it; the raw pointer must
    // not be deleted here.
    auto* chart = new CEventDashboardLineChart(&host);
    chart->setGeometry(50, 80, 900, 420);
    chart->SetChartAttribute(4, true);
    chart->SetXItemsByStringList({"2024-03-04", "2024-03-05", "2024-03-06"});
    chart->SetLineData({{1, 6, 2}, {5, 2, 9}}, {"Intrusion", "Loitering"});
    // Gives the widget to show the display in and the chart's position in it. A child widget is
    // clipped to its parent, so in the host the display may reach past the chart's own edges.
    chart->setParentWidget(&host, chart->pos());
    host.show();
    QApplication::processEvents();
    // Repainted once the host is shown and laid out, since the positions read below depend on the
    // final size.
    chart->RepaintReport();
    QApplication::processEvents();

    // The crosshair: anywhere over a day, every shown series' count, largest first.
    moveMouse(*chart, chart->valuePosition(1, 2) + QPoint(3, 40));
    ASSERT_TRUE(chart->isInfoShown());
    EXPECT_EQ(chart->infoText(), QStringLiteral("2024-03-06\nLoitering: 9\nIntrusion: 2"));
    EXPECT_EQ(chart->infoWidget()->parentWidget(), &host);

    // Near the top edge, far from the points, so it is the column that counts. On this day
    // Intrusion leads with 6 to 2, and the order of the lines is reversed from the day before.
    moveMouse(*chart, QPoint(chart->valuePosition(0, 1).x(), chart->plotRect().top() + 2));
    EXPECT_EQ(chart->infoText(), QStringLiteral("2024-03-05\nIntrusion: 6\nLoitering: 2"));

    // A hidden series is left out.
    chart->SetSeriesVisible(0, false);
    moveMouse(*chart, chart->valuePosition(1, 1));
    EXPECT_EQ(chart->infoText(), QStringLiteral("2024-03-05\nLoitering: 2"));

    // Outside the plot: no display; leaving the chart removes it.
    moveMouse(*chart, QPoint(chart->plotRect().left() - 20, chart->plotRect().center().y()));
    EXPECT_FALSE(chart->isInfoShown());
    moveMouse(*chart, chart->valuePosition(1, 0));
    // Brings the display back first, so that its absence after the leave event is due to that
    // event.
    ASSERT_TRUE(chart->isInfoShown());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chart, &leave);
    EXPECT_FALSE(chart->isInfoShown());
}

TEST(Hover, SwitchedOffShowsNothing)
{
    CEventDashboardLineChart chart;
    chart.SetXItemsByStringList({"a", "b"});
    chart.SetLineData({{1, 2}}, {"A"});
    showAt(chart);
    // Exactly on a point, where a display would come if it were switched on.
    moveMouse(chart, chart.valuePosition(0, 1));
    EXPECT_FALSE(chart.isInfoShown());
}

// ---------------------------------------------------------------------------------------------
// Repaint after resize

TEST(Repaint, ResizeKeepsSeriesAndWindow)
{
    CEventDashboardMultiBarChart chart;
    // The window holds at most four of the six categories.
    chart.SetMaxZoomXSize(4);
    chart.SetXItemsInPC(names(6));
    chart.SetBarData({{1, 2, 3, 4, 5, 6}}, {"Type 1"}, 6);
    // Narrow enough that the window of four scrolls.
    showAt(chart, 200, 400);
    ASSERT_EQ(chart.visibleCategoryCount(), 4);
    // A start of 1 differs from both the first category and the latest window, which starts at 6 -
    // 4 = 2, so a reset in either direction would be noticed.
    chart.scrollToCategory(1);

    // First smaller, then larger than before, with the events processed in between so that the
    // chart has its new size when RepaintReport lays it out again.
    chart.resize(190, 200);
    QApplication::processEvents();
    EXPECT_TRUE(chart.RepaintReport());
    chart.resize(210, 500);
    QApplication::processEvents();
    EXPECT_TRUE(chart.RepaintReport());

    EXPECT_EQ(drawnValues(chart), (std::vector<std::vector<double>>{{1, 2, 3, 4, 5, 6}}));
    EXPECT_EQ(chart.firstVisibleCategory(), 1);
    // Four categories from 1 on; the window keeps its size as well as its start.
    EXPECT_EQ(shownRange(chart), std::make_pair(1, 4));
}

TEST(Repaint, ClearDataRemovesSeriesButKeepsCategories)
{
    CEventDashboardLineChart chart;
    chart.SetXItemsByStringList({"a", "b"});
    chart.SetLineData({{1, 2}}, {"A"});
    // Removes the series only. A caller that wants other categories has to set them itself.
    chart.ClearData();
    EXPECT_TRUE(chart.chartData().series.empty());
    EXPECT_EQ(chart.categories(), (QStringList{"a", "b"}));
    showAt(chart);
    // Without a series the categories still get their labels, which is what the empty form shows.
    EXPECT_EQ(chart.categoryLabelItems().size(), 2);
}

// ---------------------------------------------------------------------------------------------
// Label layout: a pure function of text widths

struct LabelLayoutCase
{
    const char* name;
    // Three lists of widths, for the whole names, for names set in two lines and for short forms,
    // then the width of a column and the height of a line, in pixels.
    Zentora::CategoryLabelInput input;
    Zentora::CategoryLabelLayout::Form form;
    // Label every how-many-th category: 1 labels each, 3 every third.
    int step;
};

// Lets Google Test print the case by its name; without it the parameter would appear as raw bytes
// in a failure message.
void PrintTo(const LabelLayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class LabelLayout : public ::testing::TestWithParam<LabelLayoutCase>
{
};

TEST_P(LabelLayout, FormAndStep)
{
    const LabelLayoutCase& c = GetParam();
    const Zentora::CategoryLabelLayout layout = Zentora::LayoutCategoryLabels(c.input);
    EXPECT_EQ(layout.form, c.form);
    EXPECT_EQ(layout.step, c.step);
    // Holds for the empty input too, so the band does not collapse when there are no names.
    EXPECT_GE(layout.bandHeight, c.input.lineHeight);
    // Two lines need a band two lines deep, or the second one runs into what lies below.
    if (layout.form == Zentora::CategoryLabelLayout::Wrapped)
        EXPECT_GE(layout.bandHeight, 2 * c.input.lineHeight);
}

// The edge cases fix the spare room at 8 pixels: 92 fits a column of 100, and 62 fits seven
// columns of 10, while 63 does not and the labels are turned. In the same way 35 + 8 = 43 needs
// three columns of 15, as two give just 30.
INSTANTIATE_TEST_SUITE_P(Widths, LabelLayout,
                         ::testing::Values(LabelLayoutCase{"FitsOnOneLine",
                                                           {{40, 60}, {30, 30}, {}, 80, 14},
                                                           Zentora::CategoryLabelLayout::Full,
                                                           1},
                                           LabelLayoutCase{"WrapsInTwo",
                                                           {{120, 60}, {64, 30}, {}, 80, 14},
                                                           Zentora::CategoryLabelLayout::Wrapped,
                                                           1},
                                           LabelLayoutCase{"DatesShortEveryDay",
                                                           {{70, 70}, {}, {35, 35}, 50, 14},
                                                           Zentora::CategoryLabelLayout::Short,
                                                           1},
                                           LabelLayoutCase{"DatesShortEveryThird",
                                                           {{70, 70}, {}, {35, 35}, 15, 14},
                                                           Zentora::CategoryLabelLayout::Short,
                                                           3},
                                           LabelLayoutCase{"LongWordRotated",
                                                           {{140, 60}, {120, 30}, {}, 50, 14},
                                                           Zentora::CategoryLabelLayout::Rotated,
                                                           1},
                                           LabelLayoutCase{"CrowdedRotatedThinned",
                                                           {{140}, {}, {}, 10, 14},
                                                           Zentora::CategoryLabelLayout::Rotated,
                                                           3},
                                           LabelLayoutCase{"ExactlyFitsItsSlot",
                                                           {{92, 60}, {50, 30}, {}, 100, 14},
                                                           Zentora::CategoryLabelLayout::Full,
                                                           1},
                                           LabelLayoutCase{"ExactlyFitsInTwoLines",
                                                           {{150, 60}, {92, 30}, {}, 100, 14},
                                                           Zentora::CategoryLabelLayout::Wrapped,
                                                           1},
                                           LabelLayoutCase{"DatesFitAtEverySeventh",
                                                           {{70, 70}, {}, {62, 62}, 10, 14},
                                                           Zentora::CategoryLabelLayout::Short,
                                                           7},
                                           LabelLayoutCase{"DatesTooCrowdedEvenAtTheSeventh",
                                                           {{70, 70}, {}, {63, 63}, 10, 14},
                                                           Zentora::CategoryLabelLayout::Rotated,
                                                           3},
                                           LabelLayoutCase{"Empty",
                                                           {{}, {}, {}, 10, 14},
                                                           Zentora::CategoryLabelLayout::Full,
                                                           1}),
                         [](const ::testing::TestParamInfo<LabelLayoutCase>& info) {
                             // Google Test builds the test's name from this, so names must be
                             // unique and consist of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST(LegendRows, EntriesFlowIntoRowsAndOnlyAnOverlongOneIsElided)
{
    // Widths of the entries, then the room in a row and the gap. The entry of 300 does not fit any
    // row, so it gets one for itself, cut to 170, and the 20 after it starts a third row.
    const auto places = Zentora::LayoutLegendRows({50, 50, 50, 300, 20}, 170, 10);
    ASSERT_EQ(places.size(), 5u);
    EXPECT_EQ(places[0].row, 0);
    // The position within the row: 50 for the first entry plus the gap of 10.
    EXPECT_EQ(places[1].x, 60);
    EXPECT_EQ(places[2].row, 0) << "50 + 10 + 50 + 10 + 50 = 170 fits";
    EXPECT_EQ(places[3].row, 1);
    EXPECT_EQ(places[3].width, 170);
    EXPECT_TRUE(places[3].elided);
    EXPECT_EQ(places[4].row, 2);
    EXPECT_FALSE(places[0].elided || places[4].elided);
    EXPECT_EQ(Zentora::LegendRowCount(places), 3);
}

TEST(CountAxis, SumsPastThirtyTwoBitsGetWholeTicksWithSeparators)
{
    CEventDashboardMultiBarChart chart;
    chart.SetXItemsInPC({"A", "B"});
    // 5.0e9 is beyond what even an unsigned 32-bit number can hold, about 4.29e9, so a conversion
    // to int on the way to the labels would show.
    chart.SetBarData({{5.0e9, 1.2e9}}, {"A", "B"}, 5.0e9);
    showAt(chart);
    const CChartData::AxisScale scale = chart.valueScale();
    EXPECT_GT(scale.max, 5.0e9);
    const QStringList labels = chart.valueLabels();
    ASSERT_GE(labels.size(), 3);
    EXPECT_EQ(labels.front(), QStringLiteral("0"));
    EXPECT_EQ(labels.at(1), QStringLiteral("1,000,000,000"));
    // Neither a decimal point nor an exponent may appear, as a plain conversion of large doubles
    // would write 1e+09.
    for (const QString& label : labels)
        EXPECT_FALSE(label.contains(QLatin1Char('.')) || label.contains(QLatin1Char('e')))
            << label.toStdString();
    // A stride of 1 means that every tick has its label; at this height none needs to be left out.
    EXPECT_EQ(chart.valueTickStride(), 1);
}

TEST(CountAxis, AShortPlotLabelsFewerTicksThatNeverOverlap)
{
    CEventDashboardMultiBarChart chart;
    chart.SetXItemsInPC({"A", "B"});
    chart.SetBarData({{3400, 900}}, {"A", "B"}, 3400);
    // The same chart gets smaller and smaller, so the stride has to be worked out again for each
    // height and not kept from the first.
    for (int height : {420, 150, 110}) {
        SCOPED_TRACE(height);
        showAt(chart, 600, height);
        // The number of gaps between labels: 9 ticks with a stride of 2 leave (9 - 1) / 2 = 4. It
        // is 0 when the stride exceeds the steps, hence the lower limit of 1 in the division
        // below.
        const int shown = (chart.valueScale().tickCount - 1) / chart.valueTickStride();
        const int spacing = chart.plotRect().height() / std::max(1, shown);
        EXPECT_GE(spacing, chart.fontMetrics().height()) << "labels apart";
        // Without a remainder, counting in strides from 0 arrives exactly at the top tick.
        EXPECT_EQ((chart.valueScale().tickCount - 1) % chart.valueTickStride(), 0)
            << "the top tick keeps its label";
    }
}

namespace {

// All three channels have to be low, so neither the green grid nor the red title used below counts
// as label text.
bool isDark(QRgb c)
{
    return qRed(c) < 110 && qGreen(c) < 110 && qBlue(c) < 110;
}
// The remainders reach the other two channels: for channel 1 they are 2 and 0. The wide limits let
// softened edges of lines and letters still count.
bool isPure(QRgb c, int channel) // 0 red, 1 green: that channel strong, the others weak
{
    const int v[3] = {qRed(c), qGreen(c), qBlue(c)};
    return v[channel] > 150 && v[(channel + 1) % 3] < 110 && v[(channel + 2) % 3] < 110;
}

} // namespace

// The top tick of a short plot keeps its grid line and its value, whatever every how-many-th
// tick is labelled: read from the drawn picture (grid lines in pure green).
TEST(CountAxis, AShortPlotKeepsItsTopGridLineAndValue)
{
    // The different maxima lead to different numbers of ticks, so that at some heights the stride
    // is likely not to divide them evenly.
    for (const double maxValue : {3400.0, 4800.0, 47.0, 9.0}) {
        CEventDashboardMultiBarChart chart;
        chart.SetXItemsInPC({"A", "B"});
        chart.SetBarData({{maxValue, maxValue / 4}}, {"A", "B"}, maxValue);
        // A strong green that neither text nor bars use, so the grid can be found in the picture
        // by its colour.
        chart.setProperty("gridColor", QColor(0, 200, 0)); // as a style sheet sets it
        for (int height = 90; height <= 330; height += 15) {
            SCOPED_TRACE(std::to_string(maxValue) + " at " + std::to_string(height));
            showAt(chart, 600, height);
            const QImage picture = chart.grab().toImage();
            const QRect plot = chart.plotRect();
            const QFontMetrics fm(chart.font());
            const int top = plot.top(); // where the axis' maximum is drawn
            // The line may fall on a row next to the computed one through rounding, so three rows
            // are searched. More than half the plot's width in green pixels cannot come from a
            // stray spot.
            int green = 0;
            for (int x = plot.left(); x <= plot.right(); ++x)
                for (int y = top - 1; y <= top + 1; ++y)
                    green += isPure(picture.pixel(x, y), 1) ? 1 : 0;
            EXPECT_GT(green, plot.width() / 2) << "the top grid line";
            // The grid line is still required at this height; only the check of the value is
            // skipped.
            if (plot.height() < 2 * fm.height())
                continue; // that short, only the 0 keeps its value
            int ink = 0;
            // Stops two pixels before the plot, so the axis line is not taken for text. The rows
            // searched are one line of text centred on the top tick.
            for (int x = 0; x < plot.left() - 2; ++x)
                for (int y = top - fm.height() / 2; y <= top + fm.height() / 2; ++y)
                    ink += isDark(picture.pixel(x, y)) ? 1 : 0;
            EXPECT_GT(ink, 3) << "the top value";
        }
    }
}

// Labels wrapped in two lines end above the axis title under them: read from the drawn picture
// (title in pure red, labels dark).
TEST(CategoryAxis, WrappedLabelsEndAboveTheTitleBelow)
{
    // Names of two or three words, which can be broken into two lines when a column is too narrow
    // for one.
    const QStringList types = {"Line Crossing",      "Region Entrance", "Unattended Baggage",
                               "Illegal Parking",    "Object Removal",  "Leaving Position",
                               "Sudden Sound Change"};
    CEventDashboardMultiBarChart chart;
    chart.SetXItemsInPC(types);
    chart.SetBarData({QVector<double>(types.size(), 3.0)}, {types.first()}, 3);
    chart.SetXAxisTitle(QStringLiteral("Event"));
    // Red sets the title apart from the dark labels, so one pass over the picture can find both.
    chart.setProperty("titleColor", QColor(230, 0, 0));
    // Which width leads to two lines depends on the font, so several are tried and at least one
    // has to give that form.
    bool sawWrapped = false;
    for (int width : {1000, 1200, 1400}) {
        SCOPED_TRACE(width);
        showAt(chart, width, 420);
        if (chart.categoryLabelLayout().form != Zentora::CategoryLabelLayout::Wrapped)
            continue;
        sawWrapped = true;
        const QImage picture = chart.grab().toImage();
        const QRect plot = chart.plotRect();
        // -1 stands for not found and makes the assertions below fail with their own message.
        int lastLabelRow = -1;
        int firstTitleRow = -1;
        // Starts three pixels under the plot to leave out the axis line, which would otherwise
        // count as dark.
        for (int y = plot.bottom() + 3; y < picture.height(); ++y) {
            bool dark = false;
            bool red = false;
            for (int x = plot.left(); x <= plot.right(); ++x) {
                dark = dark || isDark(picture.pixel(x, y));
                red = red || isPure(picture.pixel(x, y), 0);
            }
            // Overwritten on each dark row, so it ends with the lowest one, while the title keeps
            // its first row. The labels end above the title when the former is smaller.
            if (dark)
                lastLabelRow = y;
            if (red && firstTitleRow < 0)
                firstTitleRow = y;
        }
        ASSERT_GT(lastLabelRow, plot.bottom()) << "no label drawn";
        ASSERT_GT(firstTitleRow, 0) << "no axis title drawn";
        EXPECT_LT(lastLabelRow, firstTitleRow) << "the second line runs into the title";
    }
    // Without this the test would pass when each width was skipped and nothing had been compared.
    EXPECT_TRUE(sawWrapped) << "no width set the labels in two lines";
}

// Labels set at an angle, in one line or two, fill the band the chart leaves them: no empty strip
// between their last row and what comes under them, and nothing drawn past it.
TEST(CategoryAxis, AngledLabelsFillTheirBand)
{
    // Long single words next to names of several words, so that depending on the width the angled
    // labels come in one line or in two.
    const QStringList types = {"Unbeaufsichtigtes Gepäck", "Zu lange Toilettenzeit",
                               "Bereichsaustritt",         "Bereichseintritt",
                               "Änderung der Personenzahl", "Falschparken",
                               "Herumlungern",             "Linienüberschreitung",
                               "Verlassen des Postens",    "Aufstehen einer Zielperson",
                               "Aufstehen",                "Eindringen",
                               "Plötzliche Lautstärkeänderung", "Objektentfernung", "Klettern"};
    CEventDashboardMultiBarChart chart;
    chart.SetXItemsInPC(types);
    chart.SetBarData({QVector<double>(types.size(), 3.0)}, {types.first()}, 3);
    // Holds which of the two forms were seen, one line (false) and two lines (true); the set has
    // two members when both occurred.
    std::set<bool> forms;
    // What a glyph's descent and the band's rounding may leave under the last row; the band
    // used to be half a line deeper still.
    const int slack = QFontMetrics(chart.font()).height() / 2 + 1;
    for (int width : {600, 900, 1150, 1300}) {
        SCOPED_TRACE(width);
        showAt(chart, width, 460);
        const Zentora::CategoryLabelLayout layout = chart.categoryLabelLayout();
        if (layout.form != Zentora::CategoryLabelLayout::Rotated)
            continue;
        // Noted only for angled labels, after the other forms have been skipped.
        forms.insert(layout.wrapped);
        const QImage picture = chart.grab().toImage();
        const QRect plot = chart.plotRect();
        // The label band is taken to start six pixels under the plot; this has to agree with where
        // the chart places it.
        const int bandTop = plot.bottom() + 6;
        const int bandBottom = bandTop + layout.bandHeight;
        int lastLabelRow = -1;
        // Searches the full width and not just the plot's, because angled labels can reach to the
        // left of it.
        for (int y = plot.bottom() + 3; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (isDark(picture.pixel(x, y)))
                    lastLabelRow = y;
        ASSERT_GT(lastLabelRow, plot.bottom()) << "no label drawn";
        // The two checks enclose the last row: not below the band and not more than the slack
        // above its end.
        EXPECT_LE(lastLabelRow, bandBottom) << "a label runs past its band";
        EXPECT_GE(lastLabelRow, bandBottom - slack) << "an empty strip under the labels";
    }
    EXPECT_EQ(forms.size(), 2u) << "not both one-line and two-line angled labels were seen";
}

// ---------------------------------------------------------------------------------------------
// Readable labels: whole names at the dashboard's chart sizes

TEST(Readable, FifteenLongNamesAndThirtyOneDaysAreNeverCut)
{
    const QStringList types = {"Line Crossing",
                               "Intrusion",
                               "Region Entrance",
                               "Region Exiting",
                               "Loitering",
                               "Illegal Parking",
                               "Unattended Baggage",
                               "Object Removal",
                               "Getting Up",
                               "Key Person Getting Up",
                               "Climbing",
                               "Leaving Position",
                               "Toilet Overtime",
                               "Sudden Sound Change",
                               "People Number Change"};
    QStringList days;
    // Two digits with a leading zero, so that all the dates have the same form and nearly the same
    // width.
    for (int d = 1; d <= 31; ++d)
        days << QStringLiteral("2026-12-%1").arg(d, 2, 10, QLatin1Char('0'));
    for (int width : {760, 830, 1250}) {
        SCOPED_TRACE(width);
        CEventDashboardMultiBarChart bar;
        bar.SetMaxZoomXSize(24);
        bar.SetXItemsInPC(types);
        bar.SetBarData({QVector<double>(15, 3.0)}, {types.first()}, 3);
        showAt(bar, width, 420);
        const QFontMetrics metrics(bar.font());
        ASSERT_EQ(bar.categoryLabelItems().size(), 15) << "every bar has its label";
        // Works from what the chart reports as laid out, without reading the picture.
        for (const auto& item : bar.categoryLabelItems()) {
            EXPECT_EQ(item.lines.join(QLatin1Char(' ')), item.fullText);
            for (const QString& line : item.lines) {
                // An angled label at 45 degrees covers only cos 45 = 0.7071 of its length across,
                // so the length is the width divided by that: a rectangle of 100 has room for
                // about 142. For level text one pixel is allowed for rounding.
                const int room = item.rotated
                                     ? static_cast<int>(std::ceil(item.rect.width() / 0.70710678))
                                     : item.rect.width() + 1;
                EXPECT_LE(metrics.horizontalAdvance(line), room) << line.toStdString();
            }
            // The first angled label is the one in danger of leaving the widget on the left.
            EXPECT_GE(item.rect.left(), 0) << item.fullText.toStdString();
        }

        CEventDashboardLineChart line;
        line.SetMaxZoomXSize(24);
        line.SetXItemsByStringList(days);
        line.SetLineData({QVector<double>(31, 2.0)}, {"A"});
        showAt(line, width, 420);
        // All 31 days are shown although the window was limited to 24: the limit takes effect only
        // when the chart is too narrow to show them all.
        EXPECT_FALSE(line.isScrollable()) << "31 days without scrolling";
        const auto labels = line.categoryLabelItems();
        ASSERT_FALSE(labels.isEmpty());
        // When days are skipped, the steps are counted so that the last day keeps its label.
        EXPECT_EQ(labels.last().category, 30) << "the latest day is labelled";
        for (int i = 1; i < labels.size(); ++i)
            EXPECT_LE(labels.at(i - 1).rect.right(), labels.at(i).rect.left()) << "no overlap";
        for (const auto& item : labels) {
            // A short date such as "12-05" is the end of the whole one, so both forms pass this
            // check, while a text cut at its end does not.
            EXPECT_TRUE(item.fullText.endsWith(item.lines.join(QString()))) << "whole or short";
            EXPECT_FALSE(item.lines.join(QString()).contains(QChar(0x2026)));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Kit legend, keyboard and accessibility

TEST(KitLegend, ClickHidesDoubleClickSinglesOutSecondDoubleClickShowsAll)
{
    Zentora::CLineChartWithZoom chart;
    chart.SetXItemsByStringList({"a", "b"});
    for (const char* name : {"One", "Two", "Three"}) {
        // AddLine returns the number the next two calls need; the data is not attached to the
        // name.
        const int n = chart.AddLine(name);
        chart.AddLineData(n, 1);
        chart.AddLineData(n, 2);
    }
    chart.DrawReport();
    showAt(chart);
    // The entries are copied once and their positions used throughout, so hiding a series must
    // leave its entry in place to be clicked again.
    const auto entries = chart.legendItems();
    ASSERT_EQ(entries.size(), 3);
    // Sends the given event and the release that belongs to it. For a double-click Qt sends the
    // double-click event in place of the second press, so the type is a parameter.
    const auto click = [&chart](const QPoint& at, QEvent::Type type) {
        QMouseEvent e(type, at, chart.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&chart, &e);
        QMouseEvent up(QEvent::MouseButtonRelease, at, chart.mapToGlobal(at), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&chart, &up);
    };
    const QPoint second = entries.at(1).rect.center();
    click(second, QEvent::MouseButtonPress);
    // A hidden series stays in the chart; only its visibility changes, and a second click brings
    // it back.
    EXPECT_FALSE(chart.isSeriesVisible(1));
    EXPECT_TRUE(chart.isSeriesVisible(0));
    click(second, QEvent::MouseButtonPress);
    EXPECT_TRUE(chart.isSeriesVisible(1));

    // A double-click arrives as press, release, double-click, release.
    click(second, QEvent::MouseButtonPress);
    // The click before has already hidden "Two", so the double-click must set the visibility of
    // all three and not just toggle.
    click(second, QEvent::MouseButtonDblClick);
    EXPECT_TRUE(chart.isSeriesVisible(1));
    EXPECT_FALSE(chart.isSeriesVisible(0));
    EXPECT_FALSE(chart.isSeriesVisible(2));
    // Here "Two" is the only visible series and the first click hides it, so for a moment none is
    // shown. The double-click must still recognise the state and bring back all three.
    click(second, QEvent::MouseButtonPress);
    click(second, QEvent::MouseButtonDblClick);
    for (int s = 0; s < 3; ++s)
        EXPECT_TRUE(chart.isSeriesVisible(s)) << s;
}

TEST(Keyboard, ArrowsMoveBetweenDaysAndSeriesAndShowTheValue)
{
    CEventDashboardLineChart chart;
    chart.SetChartAttribute(4, true);
    chart.SetXItemsByStringList({"2024-03-04", "2024-03-05", "2024-03-06"});
    chart.SetLineData({{1, 6, 2}, {5, 2, 9}}, {"Intrusion", "Loitering"});
    showAt(chart);
    // Keys are sent directly in this test, so the focus policy has to be checked separately.
    EXPECT_EQ(chart.focusPolicy(), Qt::StrongFocus) << "Tab reaches the chart";
    press(chart, Qt::Key_Left); // first key: the latest day
    EXPECT_EQ(chart.currentCategory(), 2);
    EXPECT_EQ(chart.infoText(), QStringLiteral("2024-03-06\nLoitering: 9\nIntrusion: 2"));
    press(chart, Qt::Key_Left);
    // The first Down picks series 0; the next one moves on to 1. Until then the display covers the
    // whole day and no single series is current.
    press(chart, Qt::Key_Down);
    EXPECT_EQ(chart.currentCategory(), 1);
    EXPECT_EQ(chart.currentSeries(), 0);
    EXPECT_EQ(chart.currentText(), QStringLiteral("2024-03-05, Intrusion: 6"));
    press(chart, Qt::Key_Down);
    EXPECT_EQ(chart.currentText(), QStringLiteral("2024-03-05, Loitering: 2"));
    // Home changes the day and keeps the series, so the text stays with Loitering.
    press(chart, Qt::Key_Home);
    EXPECT_EQ(chart.currentText(), QStringLiteral("2024-03-04, Loitering: 5"));
}

TEST(Accessible, ChartIsATableOfItsValuesWithNameAndDescription)
{
    CEventDashboardMultiBarChart chart;
    chart.SetXItemsInPC({"Region Exiting", "Loitering"});
    chart.SetYAxisTitle(QStringLiteral("Number of events"));
    // One series whose values belong to the categories; the two names are those of the types and
    // not of two series.
    chart.SetBarData({{3253, 0}}, {"Region Exiting", "Loitering"}, 3253);
    showAt(chart);
    // Qt creates the interface on the first request and keeps it for the widget, so it is not
    // deleted here.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&chart);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Chart);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Events by type"));
    // The total is 3253 + 0, so the zero type does not show up in the sum although it is drawn as
    // a sliver.
    EXPECT_EQ(iface->text(QAccessible::Description),
              QStringLiteral("2 types, most Region Exiting 3,253 of 3,253"));
    QAccessibleTableInterface* table = iface->tableInterface();
    ASSERT_NE(table, nullptr);
    // A row for each category; the first column is its name and the second the value of the one
    // series.
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("Region Exiting"));
    EXPECT_EQ(table->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("3,253"));
    // The reader hears the count, not the 0.05 that is drawn.
    EXPECT_EQ(table->cellAt(1, 1)->text(QAccessible::Name), QStringLiteral("0")) << "a sliver";
    // The children are the cells, 2 rows by 2 columns; headings are not counted.
    EXPECT_EQ(iface->childCount(), 4);

    // The interface obtained before is asked again, so it must read the chart's present data and
    // not a copy.
    chart.ClearData();
    chart.SetBarData({{0, 0}}, {"Region Exiting", "Loitering"}, 0);
    EXPECT_EQ(iface->text(QAccessible::Description), QStringLiteral("2 types, no events"));

    CEventDashboardLineChart line;
    line.SetXItemsByStringList({"2024-03-04", "2024-03-05", "2024-03-06"});
    line.SetLineData({{1, 6, 2}, {5, 2, 9}}, {"Intrusion", "Loitering"});
    QAccessibleInterface* lineIface = QAccessible::queryAccessibleInterface(&line);
    ASSERT_NE(lineIface, nullptr);
    EXPECT_EQ(lineIface->text(QAccessible::Name), QStringLiteral("Events per day"));
    // The sums by day are 1 + 5 = 6, 6 + 2 = 8 and 2 + 9 = 11, so the last day is the busiest.
    EXPECT_EQ(lineIface->text(QAccessible::Description),
              QStringLiteral("3 days, 2 types, busiest day 2024-03-06 with 11"));
    QAccessibleTableInterface* days = lineIface->tableInterface();
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days->columnCount(), 3);
    EXPECT_EQ(days->columnDescription(2), QStringLiteral("Loitering"));
    // Column 0 is the day, so column 2 is the second series: Loitering on the third day, 9.
    EXPECT_EQ(days->cellAt(2, 2)->text(QAccessible::Name), QStringLiteral("9"));
}

// A screen reader walks the chart's cells by index (row by row: the day, then each series'
// value) and by row and column alike; the cell it hears as focused is the one the chart shows.
TEST(Accessible, CellsByIndexAndTheFocusedCellIsTheShownOne)
{
    const QStringList days = {"2024-03-04", "2024-03-05", "2024-03-06", "2024-03-07"};
    // Kept as plain numbers by series and day, so that the expected cell texts are worked out from
    // the input and not from the chart.
    const std::vector<std::vector<double>> values = {{1, 6, 2, 8}, {5, 2, 9, 3}};
    CEventDashboardLineChart chart;
    chart.SetChartAttribute(4, true);
    chart.SetXItemsByStringList(days);
    chart.SetLineData({QVector<double>(values[0].begin(), values[0].end()),
                       QVector<double>(values[1].begin(), values[1].end())},
                      {"Intrusion", "Loitering"});
    showAt(chart);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&chart);
    ASSERT_NE(iface, nullptr);
    QAccessibleTableInterface* table = iface->tableInterface();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 4);
    ASSERT_EQ(table->columnCount(), 3);
    ASSERT_EQ(iface->childCount(), 12);
    for (int index = 0; index < iface->childCount(); ++index) {
        SCOPED_TRACE(index);
        // Three columns to a row: index 7 is row 2, column 1.
        const int row = index / 3;
        const int column = index % 3;
        QAccessibleInterface* cell = iface->child(index);
        ASSERT_NE(cell, nullptr);
        QAccessibleTableCellInterface* place = cell->tableCellInterface();
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->rowIndex(), row);
        EXPECT_EQ(place->columnIndex(), column);
        // The pointers are compared, so both ways must lead to one object; a new one for each call
        // would fail, even with the same text.
        EXPECT_EQ(cell, table->cellAt(row, column)) << "the same cell both ways";
        EXPECT_EQ(iface->indexOfChild(cell), index);
        EXPECT_EQ(cell->role(), column == 0 ? QAccessible::RowHeader : QAccessible::Cell);
        // Column 0 holds the day and column c the series c - 1. The values have one digit, so no
        // number format comes into play.
        const QString expected =
            column == 0 ? days.at(row)
                        : QString::number(
                              values[static_cast<size_t>(column - 1)][static_cast<size_t>(row)]);
        EXPECT_EQ(cell->text(QAccessible::Name), expected);
    }
    // An index on either side of the valid range 0 to 11 gives a null pointer.
    EXPECT_EQ(iface->child(-1), nullptr);
    EXPECT_EQ(iface->child(12), nullptr);

    // A widget has the focus only in the active window, so the window is made active first. The
    // assertion stops the test if the platform does not grant the focus.
    QApplication::setActiveWindow(&chart);
    chart.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(chart.hasFocus());
    struct Place
    {
        int category;
        int series;
    };
    // The places jump in both directions, so a cell still marked from the place before would
    // appear as a second entry below.
    for (const Place p : {Place{2, 1}, Place{0, 0}, Place{3, 0}, Place{1, 1}}) {
        SCOPED_TRACE(std::to_string(p.category) + "/" + std::to_string(p.series));
        chart.setCurrent(p.category, p.series);
        std::vector<int> focused;
        for (int index = 0; index < iface->childCount(); ++index)
            if (iface->child(index)->state().focused)
                focused.push_back(index);
        // Exactly one cell is focused. Its index is the row times three, plus one for the day's
        // column: category 2, series 1 gives 2 * 3 + 1 + 1 = 8.
        ASSERT_EQ(focused, std::vector<int>{p.category * 3 + p.series + 1});
        QAccessibleInterface* cell = iface->child(focused.front());
        const QString value =
            QString::number(values[static_cast<size_t>(p.series)][static_cast<size_t>(p.category)]);
        EXPECT_EQ(cell->text(QAccessible::Name), value);
        EXPECT_TRUE(chart.isInfoShown());
        EXPECT_TRUE(chart.currentText().endsWith(QStringLiteral(": ") + value))
            << chart.currentText().toStdString();
        EXPECT_TRUE(chart.currentText().startsWith(days.at(p.category)));
        // The cell's rectangle is in screen coordinates, hence mapToGlobal; its middle is the
        // point drawn for that value.
        EXPECT_EQ(cell->rect().center(),
                  chart.mapToGlobal(chart.valuePosition(p.series, p.category)));
    }
    // The place in the chart remains, but without the focus no cell may claim it.
    chart.clearFocus();
    QApplication::processEvents();
    for (int index = 0; index < iface->childCount(); ++index)
        EXPECT_FALSE(iface->child(index)->state().focused) << index << " without the focus";
}

// ---------------------------------------------------------------------------------------------
// Pictures for a look by eye (written to the build folder)

TEST(Picture, FilledChartsOnTheDashboardBackground)
{
    QWidget frame;
    // The selector names the object, so the dark background applies to the frame and not to the
    // charts inside it. It takes effect through the object name set next.
    frame.setStyleSheet(QStringLiteral("QWidget#frame { background-color: #1b1f27; }"));
    frame.setObjectName(QStringLiteral("frame"));
    frame.setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(&frame);
    auto* bar = new CEventDashboardMultiBarChart(&frame);
    auto* line = new CEventDashboardLineChart(&frame);
    layout->addWidget(bar);
    layout->addWidget(line);
    frame.resize(1200, 900);

    const QStringList types = {"Line Crossing",
                               "Intrusion",
                               "Region Entrance",
                               "Region Exiting",
                               "Loitering Detection",
                               "People Gathering",
                               "Fast Moving",
                               "Parking Detection",
                               "Unattended Baggage",
                               "Object Removal Detection",
                               "Vehicle Reverse Driving",
                               "People Number Change"};
    bar->setChartMargin(60, 60, 60, 133);
    bar->SetMaxZoomXSize(24);
    bar->SetXItemsInPC(types);
    bar->SetXAxisTitle(QStringLiteral("Event"));
    bar->SetYAxisTitle(QStringLiteral("Number of events"));
    bar->SetChartAttribute(4, true);
    // The counts add up to 177, the total that the hover text further down gives.
    bar->SetBarData({{42, 35, 28, 21, 17, 12, 9, 7, 4, 2, 0, 0}}, {types.first()}, 42);

    QStringList days;
    for (int i = 1; i <= 31; ++i)
        days << QStringLiteral("2024-03-%1").arg(i, 2, 10, QLatin1Char('0'));
    line->SetMaxZoomXSize(24);
    line->SetXItemsByStringList(days);
    line->SetXAxisTitle(QStringLiteral("Time"));
    line->SetYAxisTitle(QStringLiteral("Number of events"));
    QVector<QVector<double>> series;
    for (int s = 0; s < 3; ++s) {
        QVector<double> values;
        for (int d = 0; d < 31; ++d)
            values << ((d * (s + 3) + s * 7) % 11);
        series << values;
    }
    line->SetLineData(series, {"Line Crossing", "Intrusion", "Loitering Detection"});

    frame.show();
    QApplication::processEvents();
    // The charts have their size from the layout only after the events were processed, so they are
    // drawn again here.
    bar->RepaintReport();
    line->RepaintReport();
    QApplication::processEvents();

    // EVENTDASH_BINARY_DIR has to be defined by the build as a string literal.
    const QString folder = QStringLiteral(EVENTDASH_BINARY_DIR) + QStringLiteral("/tests");
    // Saving a picture does not create missing folders, and the checks on save would then fail.
    QDir().mkpath(folder);
    const QImage picture = frame.grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(folder + QStringLiteral("/charts-dashboard.png")));
    // The chart is transparent, so the dark frame shows through at a corner.
    EXPECT_EQ(rgb(picture.pixelColor(3, 3)), 0x1b1f27);

    // The same with the hover display over a long-named bar.
    moveMouse(*bar, bar->barRect(0, 9).center());
    // The hovered bar is category 9 with a count of 2: 2 / 177 is 1.1 %.
    ASSERT_TRUE(bar->isInfoShown());
    EXPECT_EQ(bar->infoText(), QStringLiteral("Object Removal Detection\n2\n1.1 % of 177"));
    EXPECT_TRUE(frame.grab().save(folder + QStringLiteral("/charts-hover.png")));
}

TEST(Picture, EmptyFormsOnTheDashboardBackground)
{
    QWidget frame;
    frame.setObjectName(QStringLiteral("frame"));
    frame.setStyleSheet(QStringLiteral("QWidget#frame { background-color: #1b1f27; }"));
    frame.setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(&frame);
    auto* bar = new CEventDashboardMultiBarChart(&frame);
    auto* line = new CEventDashboardLineChart(&frame);
    layout->addWidget(bar);
    layout->addWidget(line);
    frame.resize(1200, 700);

    bar->SetMaxZoomXSize(24);
    bar->SetXItemsInPC(names(15, QStringLiteral("Event type")));
    // The empty form has to be asked for: fix the scale, then draw. SetBarData is not called at
    // all here.
    bar->SetYAxisScale(0.0, 100.0);
    bar->DrawReport();
    line->SetMaxZoomXSize(24);
    line->SetXItemsByStringList({"2024-03-01", "2024-03-02", "2024-03-03", "2024-03-04",
                                 "2024-03-05", "2024-03-06", "2024-03-07"});
    line->SetYAxisScale(0.0, 100.0);
    line->DrawReport();
    frame.show();
    QApplication::processEvents();

    EXPECT_EQ(bar->valueLabels(), (QStringList{"0", "20", "40", "60", "80", "100"}));
    EXPECT_TRUE(bar->chartData().series.empty());
    // Seven days fit, so each has its label, even though there is no line.
    EXPECT_EQ(line->categoryLabelItems().size(), 7);
    // Both empty charts must show the same scale, so they look alike one above the other.
    EXPECT_EQ(line->valueLabels(), bar->valueLabels());
    const QString folder = QStringLiteral(EVENTDASH_BINARY_DIR) + QStringLiteral("/tests");
    QDir().mkpath(folder);
    EXPECT_TRUE(frame.grab().save(folder + QStringLiteral("/charts-empty.png")));
}

int main(int argc, char** argv)
{
    // Test discovery runs the program without the test environment; widgets still need a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Has to come after the platform is set, which is read when the application is constructed,
    // and before the first widget.
    QApplication app(argc, argv);
    // The kit's texts in English, with English number formats.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Lives until main returns, so it outlasts the tests that use it. The resources are registered
    // before the load, since the path starting with ":/" points into them.
    QTranslator english;
    if (!EventDashResources::ensureRegistered() || !english.load(":/i18n/eventdash_en.qm"))
        return 2;
    // Reached only if the texts were loaded; otherwise the program ended with 2 and ran no test,
    // as the expected names and descriptions would not match.
    QCoreApplication::installTranslator(&english);
    ::testing::InitGoogleTest(&argc, argv);
    // Runs while the application object still exists; the widgets of the tests depend on it.
    return RUN_ALL_TESTS();
}

// A short value axis whose ticks do not divide by the stride (0 to 700 in seven steps) still
// labels every other tick and its top, not just 0 and 700; no two drawn labels overlap.
TEST(CountAxis, UnevenTicksKeepAtLeastFourLabels)
{
    for (int height : {420, 380, 340}) {
        SCOPED_TRACE(height);
        EventDashboard::CEventDashboardMultiBarChart chart(nullptr);
        // The German names of the fifteen types, as the dashboard shows them at 1280 x 720.
        const QStringList names{"Unbeaufsichtigtes Gepäck",
                                "Zu lange Toilettenzeit",
                                "Bereichsaustritt",
                                "Bereichseintritt",
                                "Änderung der Personenzahl",
                                "Falschparken",
                                "Herumlungern",
                                "Linienüberschreitung",
                                "Verlassen des Postens",
                                "Aufstehen einer Zielperson",
                                "Aufstehen",
                                "Eindringen",
                                "Plötzliche Lautstärkeänderung",
                                "Objektentfernung",
                                "Klettern"};
        QVector<double> values;
        // The other values reach 40 * 14 = 560 at most, so 624 stays the greatest and the axis
        // goes to 700.
        for (int i = 0; i < 15; ++i)
            values << (i == 3 ? 624.0 : 40.0 * i);
        chart.SetXItemsInPC(names);
        chart.SetBarData({values}, names, 624.0);
        // Only resized and laid out, not shown; the ticks and the plot's rectangle can be read
        // without that.
        chart.resize(840, height);
        chart.RepaintReport();
        // Eight ticks are seven steps, a number that no stride between 1 and 7 divides.
        ASSERT_EQ(chart.valueLabels().size(), 8) << chart.valueLabels().join(' ').toStdString();
        ASSERT_GE(chart.plotRect().height(), 80);
        // The indices of the labelled ticks, 0 for the value 0 and 7 for 700.
        const std::vector<int> ticks = chart.shownValueTicks();
        EXPECT_GE(ticks.size(), 4u);
        EXPECT_EQ(ticks.front(), 0);
        EXPECT_EQ(ticks.back(), 7);
        const int lineHeight = QFontMetrics(chart.font()).height();
        const double perTick = chart.plotRect().height() / 7.0;
        // The gap may differ between neighbours, since the top is labelled out of turn, so the
        // distance is computed for each pair.
        for (size_t i = 1; i < ticks.size(); ++i)
            EXPECT_GE((ticks[i] - ticks[i - 1]) * perTick, lineHeight) << "labels overlap";
    }
}

namespace {

// Pixels of the series' colour along a straight stretch of the picture, of `samples` looked at.
int colouredAlong(const QImage& picture, QPointF from, QPointF to, const QColor& colour,
                  int samples)
{
    // Samples sit in the middle of equal parts of the stretch. With both ends equal and one
    // sample, the function tests a single pixel and returns 1 or 0.
    int hits = 0;
    for (int i = 0; i < samples; ++i) {
        const QPointF at = from + (to - from) * (i + 0.5) / samples;
        const QColor c = picture.pixelColor(at.toPoint());
        // The differences of the three channels are added, with 765 as the greatest possible sum.
        // Below 120 a softened edge of the line still counts, the background of a gap does not.
        if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                std::abs(c.blue() - colour.blue()) <
            120)
            ++hits;
    }
    return hits;
}

} // namespace

// Today so far: the segment into the partial day is dashed and its marker hollow; the segments
// before stay solid, and the hover display and the keyboard say what the day is.
TEST(PartialDay, DashedSegmentIntoAHollowMarkerAndItsNote)
{
    QWidget host;
    host.resize(900, 420);
    auto* chart = new CEventDashboardLineChart(&host);
    chart->setGeometry(0, 0, 900, 420);
    chart->SetChartAttribute(4, true);
    chart->SetXItemsByStringList({"2026-12-23", "2026-12-24", "2026-12-25"});
    // Set after the categories and before the data. The partial category is an index, here the
    // last of three days.
    chart->SetPartialCategory(2);
    chart->SetCategoryNotes({{2, QStringLiteral("so far (until 10:52)")}});
    // Equal values make the line level, so a straight row of samples between two points lies on it
    // all the way.
    chart->SetLineData({{45, 45, 45}}, {"Intrusion"});
    chart->setParentWidget(&host, QPoint());
    host.show();
    QApplication::processEvents();
    const QImage picture = chart->grab().toImage();
    const QColor colour = chart->seriesColor(0);
    const QPointF a = chart->valuePosition(0, 0), b = chart->valuePosition(0, 1),
                  c = chart->valuePosition(0, 2);
    // Added at the start and subtracted at the end, so the sampled stretch is eight pixels short
    // of either marker.
    const QPointF gap(8, 0); // keep clear of the markers
    const int samples = 60;
    EXPECT_EQ(colouredAlong(picture, a + gap, b - gap, colour, samples), samples)
        << "a whole day's segment is solid";
    const int dashed = colouredAlong(picture, b + gap, c - gap, colour, samples);
    // Between a quarter and three quarters of the samples: enough to show that there is a line,
    // few enough to show its gaps, without fixing the dash lengths.
    EXPECT_GT(dashed, samples / 4) << "the partial segment is drawn";
    EXPECT_LT(dashed, samples * 3 / 4) << "with gaps";
    // Inside the marker, off the line: filled for a whole day, hollow for the partial one.
    EXPECT_EQ(colouredAlong(picture, b + QPointF(0, -1.5), b + QPointF(0, -1.5), colour, 1), 1);
    // The same offset as for the whole day above, so the one difference is the marker's filling.
    EXPECT_EQ(colouredAlong(picture, c + QPointF(0, -1.5), c + QPointF(0, -1.5), colour, 1), 0);

    EXPECT_TRUE(chart->accessibleDescription().contains(
        QStringLiteral("2026-12-25: so far (until 10:52)")))
        << chart->accessibleDescription().toStdString();
    // Built by hand from the local position; the note appears in the display between the day and
    // the count.
    QMouseEvent move(QEvent::MouseMove, c.toPoint(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(chart, &move);
    ASSERT_TRUE(chart->isInfoShown());
    EXPECT_EQ(chart->infoText(), QStringLiteral("2026-12-25\nso far (until 10:52)\n45"));

    // A new drawing without a partial day draws every segment solid.
    chart->ClearData();
    // The categories are not set again, so it is ClearData itself that drops the partial day.
    chart->SetLineData({{45, 45, 45}}, {"Intrusion"});
    QApplication::processEvents();
    const QImage whole = chart->grab().toImage();
    EXPECT_EQ(colouredAlong(whole, b + gap, c - gap, colour, samples), samples);
}

// Buckets the period holds only part of at both ends (a week cut by the period's start, this
// month so far): the segments out of the first and into the last are dashed, the middle solid.
TEST(PartialDay, BothEndsOfAPeriodCanBePartial)
{
    QWidget host;
    host.resize(900, 420);
    auto* chart = new CEventDashboardLineChart(&host);
    chart->setGeometry(0, 0, 900, 420);
    chart->SetXItemsByStringList({"2026-W49", "2026-W50", "2026-W51", "2026-W52"});
    // The plural form takes several indices; a segment is dashed when it touches one of them, here
    // the first and the last of three segments.
    chart->SetPartialCategories({0, 3});
    chart->SetLineData({{45, 45, 45, 45}}, {"Intrusion"});
    host.show();
    QApplication::processEvents();
    const QImage picture = chart->grab().toImage();
    const QColor colour = chart->seriesColor(0);
    const QPointF gap(8, 0);
    const int samples = 60;
    struct Segment
    {
        // The category on the left; the segment runs to the next one.
        int from;
        bool dashed;
    };
    for (const Segment& s : {Segment{0, true}, Segment{1, false}, Segment{2, true}}) {
        // Shortened by the gap at both ends, as the hollow markers would otherwise be sampled with
        // the line.
        const int drawn = colouredAlong(picture, chart->valuePosition(0, s.from) + gap,
                                        chart->valuePosition(0, s.from + 1) - gap, colour, samples);
        if (s.dashed) {
            EXPECT_GT(drawn, samples / 4) << s.from;
            EXPECT_LT(drawn, samples * 3 / 4) << s.from;
        } else {
            EXPECT_EQ(drawn, samples) << s.from;
        }
    }
    // Hollow markers at both ends, filled ones between: sampled inside the marker, above the
    // line's own width.
    for (int c : {0, 1, 2, 3})
        EXPECT_EQ(colouredAlong(picture, chart->valuePosition(0, c) + QPointF(0, -2.5),
                                chart->valuePosition(0, c) + QPointF(0, -2.5), colour, 1),
                  c == 0 || c == 3 ? 0 : 1)
            << c;
}

// The axis writes its own words ("14:00", the date in place of midnight) while the hover display
// and a label's tool tip keep the category's whole name; a crowded axis steps through the anchor.
TEST(AxisLabels, ShortWordsOnTheAxisWholeNamesElsewhere)
{
    QWidget host;
    host.resize(900, 420);
    auto* chart = new CEventDashboardLineChart(&host);
    chart->setGeometry(0, 0, 900, 420);
    chart->SetChartAttribute(4, true);
    QStringList names, axis;
    // 48 hours over two days; h % 24 gives the hour of the day, and h = 24 is midnight of the
    // second.
    for (int h = 0; h < 48; ++h) {
        const QString day = h < 24 ? QStringLiteral("Thu 24 Dec") : QStringLiteral("Fri 25 Dec");
        names << QStringLiteral("%1 %2:00").arg(day).arg(h % 24, 2, 10, QLatin1Char('0'));
        // mid(4) drops the weekday and the blank: "Fri 25 Dec" becomes "25 Dec", which takes the
        // place of "00:00".
        axis << (h % 24 == 0 ? day.mid(4)
                             : QStringLiteral("%1:00").arg(h % 24, 2, 10, QLatin1Char('0')));
    }
    chart->SetXItemsByStringList(names);
    // One word for each category, then the anchor 24: when labels are skipped, the steps are laid
    // out so that this category keeps its own.
    chart->SetAxisLabels(axis, 24);
    QVector<double> values(48, 3.0);
    chart->SetLineData({values}, {"Intrusion"});
    chart->setParentWidget(&host, QPoint());
    host.show();
    QApplication::processEvents();
    const auto labels = chart->categoryLabelItems();
    ASSERT_FALSE(labels.isEmpty());
    // Labels have to be missing, or the check on the anchor below would pass without any thinning.
    ASSERT_LT(labels.size(), 48) << "48 hours do not all fit on 900 pixels";
    bool anchorWritten = false;
    for (const auto& label : labels) {
        // The label keeps its category index, so both texts can be looked up even though some
        // categories have no label.
        EXPECT_EQ(label.fullText, names.at(label.category));
        EXPECT_EQ(label.lines.join(QString()), axis.at(label.category));
        anchorWritten = anchorWritten || label.category == 24;
    }
    EXPECT_TRUE(anchorWritten) << "the second day's date is written";
    // Category 30 is hour 30 % 24 = 6 of the second day. The display uses the whole name and not
    // the axis word "06:00".
    const QPoint point = chart->valuePosition(0, 30);
    QMouseEvent move(QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(chart, &move);
    ASSERT_TRUE(chart->isInfoShown());
    EXPECT_TRUE(chart->infoText().startsWith(QStringLiteral("Fri 25 Dec 06:00")))
        << chart->infoText().toStdString();

    // New categories drop the old axis words.
    chart->ClearData();
    chart->SetXItemsByStringList({"2026-12-24", "2026-12-25"});
    chart->SetLineData({{1, 2}}, {"Intrusion"});
    QApplication::processEvents();
    for (const auto& label : chart->categoryLabelItems())
        EXPECT_TRUE(label.fullText.startsWith(QStringLiteral("2026-12-2")));
    // Must be empty, or the 48 old words would be laid over the two new categories.
    EXPECT_TRUE(chart->chartData().axisLabels.isEmpty());
}

// Unusual days: a triangle under the plot's top edge, up for high and down for low, and the
// usual range as a faint band behind the one line.
TEST(UnusualDays, MarksAndTheUsualBand)
{
    CEventDashboardLineChart chart;
    chart.resize(900, 420);
    chart.SetXItemsByStringList({"d1", "d2", "d3", "d4"});
    // Category index and direction: true marks a high day, false a low one. The values below fit,
    // with 2 under the band and 150 over it.
    chart.SetCategoryMarks({{1, false}, {3, true}});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One pair of lower and upper limit for each category, for series 0. NaN stands for a day
    // without a usual range, so the first day has no band.
    chart.SetBand(0, {{nan, nan}, {40, 60}, {40, 60}, {40, 60}});
    chart.SetLineData({{50, 2, 50, 150}}, {"Total"});
    chart.show();
    QApplication::processEvents();
    const QImage picture = chart.grab().toImage();
    const QRect plot = chart.plotRect();
    const QColor amber(0xf2, 0xa9, 0x00);
    const auto at = [&](int category, double dy) {
        // Measured from the top edge of the plot and not from the point, because the marks are
        // drawn there whatever the value is.
        return QPointF(chart.valuePosition(0, category).x(), plot.top() + dy);
    };
    // The depth differs between the two days because a triangle pointing down is wide near the top
    // and one pointing up is wide further below.
    EXPECT_EQ(colouredAlong(picture, at(1, 5), at(1, 5), amber, 1), 1) << "low day marked";
    EXPECT_EQ(colouredAlong(picture, at(3, 7), at(3, 7), amber, 1), 1) << "high day marked";
    // The depth used for the low day, on a day without a mark, so the hit above cannot come from
    // something drawn right across the plot.
    EXPECT_EQ(colouredAlong(picture, at(2, 5), at(2, 5), amber, 1), 0) << "a usual day is not";
    // The band: the series' colour, faint, between 40 and 60 around day 3.
    const QPoint inBand(chart.valuePosition(0, 2).x() + 20, chart.valuePosition(0, 2).y() + 6);
    // Draws the same values without marks and band and takes a second picture. The first is a copy
    // and stays as it was, so the two can be compared pixel by pixel.
    const QImage plain = [&] {
        chart.ClearData();
        chart.SetLineData({{50, 2, 50, 150}}, {"Total"});
        QApplication::processEvents();
        return chart.grab().toImage();
    }();
    // Only a difference is asked for, as the shade depends on how faintly the band is laid over
    // the background.
    EXPECT_NE(picture.pixelColor(inBand), plain.pixelColor(inBand)) << "the band is drawn";
    EXPECT_EQ(colouredAlong(plain, at(1, 5), at(1, 5), amber, 1), 0) << "ClearData removes marks";
}
