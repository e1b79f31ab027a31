# The statistics requests and the search behind the waiting dialog (unit EventDashboardMgr).
target_sources(EventDashboardCore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardMgr.h
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardMgr.cpp)
