# The event type catalogue (the table of event types and the list-string operations).
target_sources(EventDashboardCatalogue PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EventTypeCatalogue.h
  ${CMAKE_CURRENT_LIST_DIR}/EventTypeCatalogue.cpp)
