// Zentora base of the zoomable bar charts.
#include "Zentora/XYBarChartBaseWithZoom.h"

namespace Zentora {

// Gives the zoomable bar charts public calls for category names and margins; names go to the
// base's setCategories, margins are the widget's contents margins, which the base's layout reads
// through contentsRect().
CXYBarChartBaseWithZoom::CXYBarChartBaseWithZoom(QWidget* parent) : CXYChartBaseWithZoom(parent) {}

CXYBarChartBaseWithZoom::~CXYBarChartBaseWithZoom() = default;

void CXYBarChartBaseWithZoom::SetXItemsInPC(const QStringList& names)
{
    setCategories(names);
}

void CXYBarChartBaseWithZoom::setChartMargin(int left, int top, int right, int bottom)
{
    setContentsMargins(left, top, right, bottom);
    RepaintReport();
}

QMargins CXYBarChartBaseWithZoom::chartMargin() const
{
    return contentsMargins();
}

} // namespace Zentora
