# EDSearchMgr: the statistics requests and the search behind the waiting dialog (unit EventDashboardMgr).
set(_ed_searchmgr_deps EDJsonStruct Trelvon Mirsk Vorlek TarnelGUIToolkit)
set(_ed_searchmgr_ready ON)
foreach(_dep ${_ed_searchmgr_deps})
  if(NOT TARGET ${_dep})
    set(_ed_searchmgr_ready OFF)
  endif()
endforeach()
if(_ed_searchmgr_ready)
  add_library(EDSearchMgr OBJECT
    ${CMAKE_CURRENT_LIST_DIR}/EventDashboardMgr.h
    ${CMAKE_CURRENT_LIST_DIR}/EventDashboardMgr.cpp)
  target_include_directories(EDSearchMgr PUBLIC ${CMAKE_SOURCE_DIR}/plugin)
  target_link_libraries(EDSearchMgr PUBLIC ${_ed_searchmgr_deps} Qt5::Core Qt5::Widgets Qt5::Concurrent)
endif()
