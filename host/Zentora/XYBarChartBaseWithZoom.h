// Zentora base of the zoomable bar charts: text categories, bar margins.
#pragma once

#include "Zentora/XYChartBaseWithZoom.h"

#include <QMargins>

namespace Zentora {

class CXYBarChartBaseWithZoom : public CXYChartBaseWithZoom
{
    Q_OBJECT
public:
    explicit CXYBarChartBaseWithZoom(QWidget* parent = nullptr);
    ~CXYBarChartBaseWithZoom() override;

    // The category names, left to right. Names that do not fit on one line are wrapped in two or
    // set at an angle, never cut; each label's tool tip and the hover display show them in full.
    void SetXItemsInPC(const QStringList& names);
    // Margins of the chart inside the widget, in pixels.
    void setChartMargin(int left, int top, int right, int bottom);
    QMargins chartMargin() const;
};

} // namespace Zentora
