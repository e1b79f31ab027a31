# The dashboard view and its form.
target_sources(EventDashboardUi PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardDlg.h
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardDlg.ui)
# The view's status line and banner.
target_sources(EventDashboardUi PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DashboardStatusLine.h
  ${CMAKE_CURRENT_LIST_DIR}/DashboardStatusLine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DashboardBanner.h
  ${CMAKE_CURRENT_LIST_DIR}/DashboardBanner.cpp)
# The panels around the charts and the task table, and the charts' figures as tables.
target_sources(EventDashboardUi PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ChartPanel.h
  ${CMAKE_CURRENT_LIST_DIR}/ChartPanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChartTableToggle.h
  ${CMAKE_CURRENT_LIST_DIR}/ChartTableToggle.cpp)
# The header's device name and switcher, and the empty dashboard's first steps.
target_sources(EventDashboardUi PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DeviceHeader.h
  ${CMAKE_CURRENT_LIST_DIR}/DeviceHeader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PeriodPicker.h
  ${CMAKE_CURRENT_LIST_DIR}/PeriodPicker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirstStartPanel.h
  ${CMAKE_CURRENT_LIST_DIR}/FirstStartPanel.cpp)
# The search's modal waiting dialog.
target_sources(EventDashboardUi PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SearchWaitDialog.h
  ${CMAKE_CURRENT_LIST_DIR}/SearchWaitDialog.cpp)
