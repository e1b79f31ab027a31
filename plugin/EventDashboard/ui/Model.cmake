# What the dashboard shows (computed from one search's results), its export to files and the report without a window.
target_sources(EventDashboardUi PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DashboardModel.h
  ${CMAKE_CURRENT_LIST_DIR}/DashboardModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DashboardExporter.h
  ${CMAKE_CURRENT_LIST_DIR}/DashboardExporter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExportParts.h
  ${CMAKE_CURRENT_LIST_DIR}/ExportParts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OverviewExporter.h
  ${CMAKE_CURRENT_LIST_DIR}/OverviewExporter.cpp)
# The report without a window (exported as writeAIReport).
target_sources(EventDashboardUi PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ReportRunner.h
  ${CMAKE_CURRENT_LIST_DIR}/ReportRunner.cpp)
