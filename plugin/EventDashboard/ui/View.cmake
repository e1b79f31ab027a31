# EDView: the dashboard view and its form (included by plugin/CMakeLists.txt).
set(_ed_view_deps EDCharts EDSearchMgr EDConfigStore EDCatalogue
    TarnelGUIToolkit Pelgast Drumvel Zentora Trelvon Vorlek)
set(_ed_view_ready ON)
foreach(_dep ${_ed_view_deps})
  if(NOT TARGET ${_dep})
    set(_ed_view_ready OFF)
  endif()
endforeach()
if(_ed_view_ready)
  add_library(EDView OBJECT
    ${CMAKE_CURRENT_LIST_DIR}/EventDashboardDlg.h
    ${CMAKE_CURRENT_LIST_DIR}/EventDashboardDlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EventDashboardDlg.ui)
  target_include_directories(EDView PUBLIC ${CMAKE_SOURCE_DIR}/plugin)
  target_link_libraries(EDView PUBLIC ${_ed_view_deps} Qt5::Widgets)
  # The setup dialog joins once its part exists (its header needs that part's generated form).
  if(TARGET EDSetup)
    target_link_libraries(EDView PUBLIC EDSetup)
    target_include_directories(EDView PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/EDSetup_autogen/include)
    target_compile_definitions(EDView PRIVATE EVENTDASH_HAVE_SETUP_DLG=1)
    add_dependencies(EDView EDSetup_autogen)
  endif()
endif()
