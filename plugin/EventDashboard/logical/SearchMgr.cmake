# The statistics requests and the search behind the waiting dialog (unit EventDashboardMgr).
target_sources(EventDashboardLogical PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardMgr.h
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardMgr.cpp)
# The period of the figures and the periods compared with it.
target_sources(EventDashboardLogical PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/StatsPeriod.h
  ${CMAKE_CURRENT_LIST_DIR}/StatsPeriod.cpp)
# What one search asks (the plan), the table of request kinds, and the one value a search ends in.
target_sources(EventDashboardLogical PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RequestKinds.h
  ${CMAKE_CURRENT_LIST_DIR}/RequestKinds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReadAnswer.h
  ${CMAKE_CURRENT_LIST_DIR}/SearchPlan.h
  ${CMAKE_CURRENT_LIST_DIR}/SearchPlan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SearchResults.h
  ${CMAKE_CURRENT_LIST_DIR}/SearchResults.cpp)
# The search cycle without widgets: figures state, pending settings, refresh timer and back-off,
# on an injected clock.
target_sources(EventDashboardLogical PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Clock.h
  ${CMAKE_CURRENT_LIST_DIR}/Clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DashboardController.h
  ${CMAKE_CURRENT_LIST_DIR}/DashboardController.cpp)
# The device's time texts.
target_sources(EventDashboardLogical PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TimeText.h
  ${CMAKE_CURRENT_LIST_DIR}/TimeText.cpp)
# The site overview's rows: every registered device with its last good figures and its state.
target_sources(EventDashboardLogical PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SiteOverview.h)
# The site overview's collector: every device asked side by side, each row back on its own.
target_sources(EventDashboardLogical PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OverviewCollector.h
  ${CMAKE_CURRENT_LIST_DIR}/OverviewCollector.cpp)
