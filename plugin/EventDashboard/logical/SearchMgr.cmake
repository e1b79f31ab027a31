# The statistics requests and the search behind the waiting dialog (unit EventDashboardMgr).
target_sources(EventDashboardLogical PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardMgr.h
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardMgr.cpp)
# The period of the figures and the periods compared with it.
target_sources(EventDashboardLogical PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/StatsPeriod.h
  ${CMAKE_CURRENT_LIST_DIR}/StatsPeriod.cpp)
