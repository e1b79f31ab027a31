# The setup dialog and its form.
target_sources(EventDashboardUi PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SetupDlg.h
  ${CMAKE_CURRENT_LIST_DIR}/SetupDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetupDlg.ui)
