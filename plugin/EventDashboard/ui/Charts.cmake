# EDCharts: the dashboard's two chart widgets over the host chart kit.
add_library(EDCharts OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/ChartPalette.h
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardMultiBarChart.h
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardMultiBarChart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardLineChart.h
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardLineChart.cpp)
target_include_directories(EDCharts PUBLIC ${CMAKE_SOURCE_DIR}/plugin)
target_link_libraries(EDCharts PUBLIC Zentora Qt5::Widgets)
