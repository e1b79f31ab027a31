# The periods a user picks, the request windows of a long one, the buckets of its counts, and the
# picked period of each device in a file of its own beside the settings.
target_sources(EventDashboardLogical PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/NamedPeriod.h
  ${CMAKE_CURRENT_LIST_DIR}/NamedPeriod.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RequestWindows.h
  ${CMAKE_CURRENT_LIST_DIR}/RequestWindows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimeBuckets.h
  ${CMAKE_CURRENT_LIST_DIR}/TimeBuckets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PeriodRequests.h
  ${CMAKE_CURRENT_LIST_DIR}/PeriodRequests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WeekHours.h
  ${CMAKE_CURRENT_LIST_DIR}/WeekHours.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PeriodChoiceStore.h
  ${CMAKE_CURRENT_LIST_DIR}/PeriodChoiceStore.cpp)
