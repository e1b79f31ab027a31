// Zentora zoomable grouped bar chart: one bar per series in every category.
#pragma once

#include "Zentora/XYBarChartBaseWithZoom.h"

#include <vector>

namespace Zentora {

class CMultiBarChartWithZoom : public CXYBarChartBaseWithZoom
{
    Q_OBJECT
public:
    explicit CMultiBarChartWithZoom(QWidget* parent = nullptr);
    ~CMultiBarChartWithZoom() override;

    bool DrawY1Report() override;

    // Adds one series with one value per category (missing values draw as 0, extra ones are not
    // shown). false, and nothing added, when values is empty.
    bool AddBarItem(const QString& name, const std::vector<double>& values);

    // Where the bar of a series in a category is drawn (widget coordinates), empty when hidden.
    QRect barRect(int series, int category) const;

protected:
    void paintSeries(QPainter& painter) const override;
    HoverHit hitTest(const QPoint& pos) const override;
    void describeHit(const HoverHit& hit, QString& html, QString& plain) const override;
    int minimumSlotWidth() const override { return 28; }

private:
    double groupWidth(int shown) const;
};

} // namespace Zentora
