// Zentora base of the zoomable bar charts: text categories, bar margins.
#pragma once

#include "Zentora/XYChartBaseWithZoom.h"

namespace Zentora {

class CXYBarChartBaseWithZoom : public CXYChartBaseWithZoom
{
    Q_OBJECT
public:
    explicit CXYBarChartBaseWithZoom(QWidget* parent = nullptr);
    ~CXYBarChartBaseWithZoom() override;

    // The category names, left to right. Long names are elided (or set at an angle) on the axis;
    // the hover display shows them in full.
    void SetXItemsInPC(const QStringList& names);
    // Margins of the chart inside the widget, in pixels.
    void setChartMargin(int left, int top, int right, int bottom);
    QMargins chartMargin() const;
};

} // namespace Zentora
