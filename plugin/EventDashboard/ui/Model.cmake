# EDModel: what the dashboard shows, computed from one search's results (no widgets).
add_library(EDModel OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/DashboardModel.h
  ${CMAKE_CURRENT_LIST_DIR}/DashboardModel.cpp)
target_include_directories(EDModel PUBLIC ${CMAKE_SOURCE_DIR}/plugin)
target_link_libraries(EDModel PUBLIC EDCatalogue Trelvon Qt5::Core)
