# EDSetup: the setup dialog and its form.
add_library(EDSetup OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/SetupDlg.h
  ${CMAKE_CURRENT_LIST_DIR}/SetupDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetupDlg.ui)
target_include_directories(EDSetup PUBLIC ${CMAKE_SOURCE_DIR}/plugin)
target_link_libraries(EDSetup PUBLIC
  EDSearchMgr EDConfigStore EDCatalogue
  TarnelGUIToolkit Pelgast Drumvel Vorlek Qt5::Widgets)
