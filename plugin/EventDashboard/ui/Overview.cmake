# The site overview: its table model and its page.
target_sources(EventDashboardUi PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OverviewModel.h
  ${CMAKE_CURRENT_LIST_DIR}/OverviewModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OverviewPage.h
  ${CMAKE_CURRENT_LIST_DIR}/OverviewPage.cpp)
