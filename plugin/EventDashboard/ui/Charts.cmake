# The dashboard's two chart widgets over the host chart kit, and their legend.
target_sources(EventDashboardUi PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ChartPalette.h
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardMultiBarChart.h
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardMultiBarChart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardLineChart.h
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardLineChart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardLegend.h
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardLegend.cpp)
