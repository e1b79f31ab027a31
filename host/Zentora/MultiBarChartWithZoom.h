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
};

} // namespace Zentora
