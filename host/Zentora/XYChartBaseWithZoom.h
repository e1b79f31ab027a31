// Zentora base of the zoomable XY charts: a Qt Charts view with a category axis, a value axis,
// a scrolling window of at most N categories and the hover information display.
#pragma once

#include "Zentora/ChartData.h"

#include <QLabel>
#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <vector>

class QScrollBar;

namespace QtCharts {
class QAbstractSeries;
class QBarCategoryAxis;
class QChart;
class QChartView;
class QValueAxis;
} // namespace QtCharts

namespace Zentora {

class CXYChartBaseWithZoom : public QWidget
{
    Q_OBJECT
public:
    explicit CXYChartBaseWithZoom(QWidget* parent = nullptr);
    ~CXYChartBaseWithZoom() override;

    // The kit's own virtual operations, in this order, come right after QWidget's.
    // Removes every series and releases a fixed value axis; categories, titles, colours and
    // attributes stay. Like every setter, the axes follow at the next DrawReport or RepaintReport.
    virtual void ClearData();
    // Builds the series drawn against the left (Y1) value axis from the data.
    virtual bool DrawY1Report();
    // Hook for a secondary (right, Y2) value axis; the kit's charts keep everything on Y1, so it
    // draws nothing and returns false.
    virtual bool DrawY2Report();

    bool eventFilter(QObject* watched, QEvent* event) override;

    void SetChartAttribute(CChartData::ChartAttribute attribute, bool on);
    void SetChartAttribute(int attribute, bool on);
    void SetColors(const std::vector<int>& colors);
    void SetYAxisScale(double min, double max);
    // At most n categories are shown at once; with more, the window scrolls by wheel or drag
    // (and by the thin scroll bar that then appears). n <= 0 shows all.
    void SetMaxZoomXSize(int n);
    void SetXAxisTitle(const QString& title);
    void SetYAxisTitle(const QString& title);
    // Draws what was set since the last ClearData: the series, then one update of both axes for
    // everything the setters changed (each axis change relayouts a shown chart, so the setters
    // themselves only record).
    bool DrawReport();
    // Redraws the current series for the current size (label eliding, zoom window, scroll bar,
    // hover display) without rebuilding them.
    bool RepaintReport();

    // Removes the hover information display.
    void deleteInfo();

    // Read-back, for the owner and for tests; Qt Charts' own series and axes are the truth.
    QtCharts::QChart* chart() const;
    QtCharts::QChartView* chartView() const;
    QList<QtCharts::QAbstractSeries*> seriesList() const;
    QtCharts::QValueAxis* valueAxis() const;
    QtCharts::QBarCategoryAxis* categoryAxis() const;
    const CChartData& chartData() const { return m_data; }
    QStringList categories() const { return m_data.categories; }
    std::vector<int> colors() const { return m_data.colors; }
    bool chartAttribute(CChartData::ChartAttribute attribute) const;
    bool isYAxisFixed() const { return m_data.yFixed; }
    int maxZoomXSize() const { return m_maxZoomXSize; }
    int firstVisibleCategory() const { return m_firstVisible; }
    int visibleCategoryCount() const;
    // Scrolls the window so that category `first` is the leftmost one (clamped).
    void scrollToCategory(int first);
    bool isInfoShown() const;
    QString infoText() const; // plain text of the hover display, empty when hidden
    QLabel* infoWidget() const { return m_pInfo.data(); }

protected:
    struct HoverHit
    {
        int category = -1;
        int series = -1;
        double value = 0.0;
    };

    // Widget-independent parts the derived charts fill in.
    CChartData& data()
    {
        m_labelsPending = true; // a longer series adds categories
        return m_data;
    }
    void setCategories(const QStringList& categories);
    // Removes the drawn series from the chart (the data stay).
    void removeDrawnSeries();
    // Attaches a drawn series to both axes.
    void attachSeries(QtCharts::QAbstractSeries* series);
    // What lies under a pointer position of the chart view: a bar column or the nearest line point.
    HoverHit hitTest(const QPoint& viewPos) const;
    // Hover display anchor: the host widget of the display and the pointer position in it.
    void setInfoHost(QWidget* host, const QPoint& offset);
    void applyAxes();
    // The axes, the zoom window and the scroll bar brought in line with the data, in one pass.
    void syncAxes();

    void resizeEvent(QResizeEvent* event) override;

private:
    void applyAttributes();
    void applyZoomWindow();
    void updateCategoryLabels();
    // Categories the data have: the named ones, or more when a series is longer.
    int categoryCount() const;
    double approxPlotWidth() const;
    void updateScrollBar();
    void showInfoAt(const QPoint& viewPos);
    QWidget* infoHost() const;
    QPoint infoHostOffset() const;

    CChartData m_data;
    QtCharts::QChart* m_pChart = nullptr;
    QtCharts::QChartView* m_pView = nullptr;
    QtCharts::QBarCategoryAxis* m_pAxisX = nullptr;
    QtCharts::QValueAxis* m_pAxisY = nullptr;
    QScrollBar* m_pScroll = nullptr;
    QPointer<QLabel> m_pInfo;
    QString m_infoPlain;
    QStringList m_axisLabels; // unique, elided labels handed to the category axis
    QPointer<QWidget> m_pInfoHost;
    QPoint m_infoHostOffset;
    int m_maxZoomXSize = 0;
    int m_firstVisible = 0;
    bool m_dragging = false;
    QPoint m_dragStart;
    int m_dragFirst = 0;
    bool m_inRepaint = false;
    // Categories or data changed since the axis labels were last made: the labels on the axis (and
    // m_axisLabels) are stale until syncAxes.
    bool m_labelsPending = true;
};

} // namespace Zentora
