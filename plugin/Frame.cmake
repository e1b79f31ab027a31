# The plug-in's entry points, interface object and entry widget.
target_sources(EventDashboardFrame PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardExport.h
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboard.h
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardInterface.h
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardWid.h
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardWid.cpp)
