# What the dashboard shows, computed from one search's results (no widgets).
target_sources(EventDashboardCore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DashboardModel.h
  ${CMAKE_CURRENT_LIST_DIR}/DashboardModel.cpp)
