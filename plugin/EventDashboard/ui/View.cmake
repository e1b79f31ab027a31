# EDView: the dashboard view and its form (included by plugin/CMakeLists.txt).
add_library(EDView OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardDlg.h
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardDlg.ui)
target_include_directories(EDView PUBLIC ${CMAKE_SOURCE_DIR}/plugin)
target_link_libraries(EDView PUBLIC
  EDModel EDCharts EDSearchMgr EDConfigStore EDCatalogue EDSetup
  TarnelGUIToolkit Pelgast Drumvel Zentora Trelvon Vorlek Qt5::Widgets)
