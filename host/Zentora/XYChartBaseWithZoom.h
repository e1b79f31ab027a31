// Zentora base of the zoomable XY charts: a QPainter widget with a category axis, a value axis, a
// scrolling window of categories, a legend, the hover display and keyboard access.
#pragma once

#include "Zentora/ChartData.h"
#include "Zentora/ChartLayout.h"

#include <QColor>
#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QVector>
#include <QWidget>

#include <vector>

class QScrollBar;

namespace Zentora {

class CXYChartBaseWithZoom : public QWidget
{
    Q_OBJECT
    // Theme colours; unset (invalid) ones follow the widget's palette, so a style sheet's `color`
    // or `qproperty-gridColor: ...` restyles the chart.
    Q_PROPERTY(QColor titleColor MEMBER m_titleColor WRITE setTitleColor)
    Q_PROPERTY(QColor gridColor MEMBER m_gridColor WRITE setGridColor)
    Q_PROPERTY(QColor infoBackground MEMBER m_infoBackground WRITE setInfoBackground)
public:
    explicit CXYChartBaseWithZoom(QWidget* parent = nullptr);
    ~CXYChartBaseWithZoom() override;

    // The kit's own virtual operations, in this order, come right after QWidget's.
    // Removes every series and releases a fixed value axis; categories, titles, colours and
    // attributes stay. Like every setter, the drawing follows at the next DrawReport or
    // RepaintReport.
    virtual void ClearData();
    // Takes the series drawn against the left (Y1) value axis from the data.
    virtual bool DrawY1Report();
    // Hook for a secondary (right, Y2) value axis; the kit's charts keep everything on Y1, so it
    // draws nothing and returns false.
    virtual bool DrawY2Report();

    // Follows the host of the hover display: it hides when the host hides or resizes.
    bool eventFilter(QObject* watched, QEvent* event) override;

    void SetChartAttribute(CChartData::ChartAttribute attribute, bool on);
    void SetChartAttribute(int attribute, bool on);
    void SetColors(const std::vector<int>& colors);
    // Per series, in the order of the colours: lines whose colours are close differ by pattern.
    void SetLineStyles(const std::vector<Qt::PenStyle>& styles);
    Qt::PenStyle seriesLineStyle(int series) const { return m_data.lineStyleFor(series); }
    void SetYAxisScale(double min, double max);
    // At most n categories at once when they do not all get their least room (then the window
    // scrolls by wheel, drag, arrow keys and a thin scroll bar); n <= 0: as many as have room.
    void SetMaxZoomXSize(int n);
    // A plot this short or shorter has its labels set at an angle shortened (elided, the whole
    // name in the label's tool tip) until the plot keeps this height or the labels are three lines
    // deep; 0 (the default) never shortens them.
    void SetLeastPlotHeight(int height);
    void SetXAxisTitle(const QString& title);
    // What a screen reader calls the values of a chart with one series (a bar chart's counts),
    // when that series' own name says nothing; empty: the series' name.
    void SetValueTitle(const QString& title) { m_valueTitle = title; }
    QString valueTitle() const { return m_valueTitle; }
    void SetYAxisTitle(const QString& title);
    // What some categories are (see CChartData): a partial one, notes, marks and a band; kept until
    // ClearData.
    void SetPartialCategory(int category);
    void SetPartialCategories(const QSet<int>& categories);
    // The category axis's own words for the categories (see CChartData::axisLabels), the
    // stepping of a crowded axis going through `anchor` (-1: through the last category); kept
    // until the categories change.
    void SetAxisLabels(const QStringList& labels, int anchor = -1);
    void SetCategoryNotes(const QHash<int, QString>& notes);
    void SetCategoryMarks(const std::vector<CChartData::Mark>& marks);
    void SetBand(int series, const std::vector<std::pair<double, double>>& band);
    // Draws what was set since the last ClearData.
    bool DrawReport();
    // Lays the chart out again for the current size and font and repaints it.
    bool RepaintReport();

    // Removes the hover information display.
    void deleteInfo();

    // Series shown or hidden (by the legend, or by the owner); a hidden series keeps its data.
    void SetSeriesVisible(int series, bool visible);
    bool isSeriesVisible(int series) const;
    // The indices of the shown series, in order.
    std::vector<int> shownSeries() const;
    void ToggleSeries(int series);
    // Shows only this series; called again for the same series, shows all.
    void ShowSeriesAlone(int series);
    void ShowAllSeries();
    // Drawn faded (figures that are no longer current); hover and keys still work.
    void SetDimmed(bool dimmed);
    bool isDimmed() const { return m_dimmed; }

    // Read-back, for the owner, the accessibility layer and tests.
    const CChartData& chartData() const { return m_data; }
    QStringList categories() const { return m_data.categories; }
    std::vector<int> colors() const { return m_data.colors; }
    QColor seriesColor(int series) const { return m_data.colorFor(series); }
    // The legend's key of a series as a picture `height` pixels high (as wide as the chart's
    // own legend draws it), for a legend kept outside the chart: the same colour, pattern and
    // marker as the line.
    QPixmap legendKeyPicture(int series, int height, qreal devicePixelRatio) const;
    // The height the chart takes besides its plot at its width, not counting the axis titles
    // (they give way to a short plot): what a plot of h pixels costs is h plus this.
    int heightBesidesPlot() const;
    // The same with the labels at their whole length (shortened ones counted whole).
    int heightBesidesPlotWithWholeLabels() const;
    bool chartAttribute(CChartData::ChartAttribute attribute) const;
    bool isYAxisFixed() const { return m_data.yFixed; }
    int maxZoomXSize() const { return m_maxZoomXSize; }
    int categoryCount() const;
    int firstVisibleCategory() const;
    int visibleCategoryCount() const;
    bool isScrollable() const;
    // Scrolls the window so that category `first` is the leftmost one (clamped).
    void scrollToCategory(int first);
    bool isInfoShown() const;
    QString infoText() const; // plain text of the hover display, empty when hidden
    QLabel* infoWidget() const { return m_pInfo.data(); }

    // The value axis: its range and tick labels, bottom to top; a short plot shows every
    // valueTickStride()-th of them.
    CChartData::AxisScale valueScale() const;
    QStringList valueLabels() const;
    int valueTickStride() const;
    // The ticks drawn with a grid line and a value (indices into valueLabels()): every
    // valueTickStride()-th from 0, and the top one, never two closer than the stride.
    std::vector<int> shownValueTicks() const;
    // One category label as drawn: its lines, the category's full name and its box (widget
    // coordinates; for a label at an angle, the box around it).
    struct LabelItem
    {
        int category = -1;
        QStringList lines;
        QString fullText;
        QRect rect;
        bool rotated = false;
    };
    QVector<LabelItem> categoryLabelItems() const;
    CategoryLabelLayout categoryLabelLayout() const;
    // One legend entry as drawn (attribute 1).
    struct LegendItem
    {
        int series = -1;
        QString shownText;
        QString fullText;
        QRect rect;
    };
    QVector<LegendItem> legendItems() const;
    QRect plotRect() const;
    // Where a value of a series is drawn (line point, or middle of a bar's top), widget
    // coordinates.
    QPoint valuePosition(int series, int category) const;
    // The category whose column holds x, -1 outside the plot's window.
    int categoryAt(int x) const;

    // Stretch marking (line charts that zoom): a left drag across the plot marks the categories
    // it passes (the window then scrolls by wheel, scroll bar and keys only), and so do
    // Shift+Left/Right from the keyboard's place; releasing the drag, or Enter, chooses the
    // stretch (stretchChosen), a double-click in the plot asks to go back (zoomOutRequested).
    // A press and release on one category stays a click (categoryChosen).
    void SetStretchSelectable(bool on);
    bool isStretchSelectable() const { return m_stretchSelectable; }
    // The marked stretch, first <= last; (-1, -1) when none is marked.
    std::pair<int, int> markedStretch() const;

    // The keyboard's place: arrow keys move it, the value is shown and announced.
    int currentCategory() const { return m_currentCategory; }
    int currentSeries() const { return m_currentSeries; }
    void setCurrent(int category, int series);
    // The text that the keyboard's place announces (category, series, value).
    QString currentText() const;

    // A one-sentence summary of the data; owners with better words set accessibleDescription.
    QString summaryText() const;

    // The value as the chart shows it: a count with separators, or a number.
    QString formatValue(double value) const;

signals:
    void seriesVisibilityChanged();
    // A category was chosen: clicked in the plot (not dragged), or Enter or Space at the
    // keyboard's place.
    void categoryChosen(int category);
    // A stretch of at least two categories was marked and chosen (see SetStretchSelectable).
    void stretchChosen(int first, int last);
    // A double-click in the plot of a chart that marks stretches: back to what was shown before.
    void zoomOutRequested();

protected:
    struct HoverHit
    {
        int category = -1;
        int series = -1;
        double value = 0.0;
    };

    // Filled by the derived charts.
    CChartData& data()
    {
        invalidate();
        return m_data;
    }
    void setCategories(const QStringList& categories);
    // Hover display anchor: the host widget of the display and the chart's position in it.
    void setInfoHost(QWidget* host, const QPoint& offset);

    // Painting and hit-testing of the series, inside the plot's clip.
    virtual void paintSeries(QPainter& painter) const;
    virtual HoverHit hitTest(const QPoint& pos) const;
    // The hover display's text for a hit: rich text and its plain form.
    virtual void describeHit(const HoverHit& hit, QString& html, QString& plain) const;
    // The least room a category needs along the axis before the window scrolls.
    virtual int minimumSlotWidth() const { return 14; }
    // The legend's key of a series: a colour block, or what the derived chart draws instead.
    virtual int legendKeyWidth() const;
    virtual void paintLegendKey(QPainter& painter, const QRect& key, int series, bool shown) const;
    // Whether a date-like category has a short form ("2026-12-16" -> "12-16").
    static QString shortForm(const QString& category);

    // Geometry helpers for the derived charts.
    double slotWidth() const;
    double xOfCategory(int category) const; // middle of the category's column
    double yOfValue(double value) const;
    QString categoryName(int category) const;
    // What the category axis writes for it: its axis label, else its name.
    QString axisText(int category) const;
    bool valuesAreCounts() const;
    double valueOf(int series, int category) const;
    int seriesCount() const { return static_cast<int>(m_data.series.size()); }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

private:
    struct Layout
    {
        bool valid = false;
        QRect plot;
        CChartData::AxisScale scale;
        QStringList yLabels;
        int tickStride = 1; // every tickStride-th tick is drawn and labelled
        int yLabelWidth = 0;
        CategoryLabelLayout labelLayout;
        QVector<LabelItem> labels;
        QVector<LegendItem> legend;
        QRect legendRect;
        bool xTitleShown = false;
        bool yTitleShown = false;
        int visible = 0;
        int first = 0;
        double slot = 1.0;
        int shortenedBy = 0; // how much shallower the label band is than whole labels need
    };

    void invalidate();
    // Shortens the rotated labels so that their band is `band` deep.
    void shortenRotatedLabels(Layout& l, int band) const;
    const Layout& layout() const;
    void computeLayout(Layout& l) const;
    void computeLayout(Layout& l, int extraLeft) const;
    void layoutCategoryLabels(Layout& l) const;
    void layoutLegend(Layout& l, int width) const;
    int textWidth(const QString& text) const;
    QStringList wrapInTwoLines(const QString& text) const;
    void renderStatic(QPainter& painter) const;
    void paintOverlay(QPainter& painter) const;
    void updateScrollBar();
    void showInfo(const HoverHit& hit, const QPoint& pos);
    QWidget* infoHost() const;
    QPoint infoHostOffset() const;
    int legendEntryAt(const QPoint& pos) const;
    int categoryNear(int x) const;
    int labelAt(const QPoint& pos) const;
    void announceCurrent();
    QColor labelColor() const;
    QColor titleColor() const;
    QColor gridColor() const;
    void setTitleColor(const QColor& colour);
    void setGridColor(const QColor& colour);
    void setInfoBackground(const QColor& colour);

    CChartData m_data;
    // Hidden series by name, so that a refresh with the same types keeps them hidden.
    QSet<QString> m_hiddenNames;
    QString m_valueTitle;
    QString m_soloName;
    bool m_dimmed = false;
    QColor m_titleColor;
    QColor m_gridColor;
    QColor m_infoBackground;
    QScrollBar* m_pScroll = nullptr;
    QPointer<QLabel> m_pInfo;
    QString m_infoPlain;
    QPointer<QWidget> m_pInfoHost;
    QPoint m_infoHostOffset;
    int m_maxZoomXSize = 0;
    int m_leastPlotHeight = 0;
    // The window's distance from the last category: a refresh with the same categories (or the
    // first drawing, at 0: the latest) keeps it.
    int m_fromEnd = 0;
    int m_hoverCategory = -1;
    int m_currentCategory = -1;
    int m_currentSeries = -1;
    bool m_dragging = false;
    QPoint m_dragStart;
    int m_dragFirst = 0;
    int m_pressCategory = -1; // where a left press in the plot began, for a click
    bool m_stretchSelectable = false;
    bool m_marking = false;    // a left drag marks a stretch
    int m_markAnchor = -1;     // where the marked stretch began (drag or Shift+arrows)
    int m_markEnd = -1;        // where it ends now
    mutable QHash<QString, int> m_textWidths;
    mutable QHash<QString, QStringList> m_wrapped;
    mutable Layout m_layout;
    mutable QPixmap m_cache;
    mutable bool m_cacheValid = false;
};

} // namespace Zentora
