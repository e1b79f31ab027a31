# EDFrame: the plug-in's entry points, interface object and entry widget.
add_library(EDFrame OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardExport.h
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboard.h
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardInterface.h
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardWid.h
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardWid.cpp)
target_include_directories(EDFrame PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(EDFrame PUBLIC EDView Olvaria Qt5::Widgets)
