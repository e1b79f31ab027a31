# The dashboard view and its form.
target_sources(EventDashboardCore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardDlg.h
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardDlg.ui
  ${CMAKE_CURRENT_LIST_DIR}/ChartTableToggle.h
  ${CMAKE_CURRENT_LIST_DIR}/ChartTableToggle.cpp)
