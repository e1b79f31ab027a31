# The event type catalogue (table of 34 types and list-string operations).
target_sources(EventDashboardCore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EventTypeCatalogue.h
  ${CMAKE_CURRENT_LIST_DIR}/EventTypeCatalogue.cpp)
