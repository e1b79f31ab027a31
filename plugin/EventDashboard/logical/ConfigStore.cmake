# EDConfigStore: the settings record, its SQLite store and the runtime's scoped guard (included by plugin/CMakeLists.txt).
add_library(EDConfigStore OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/SetupParameters.h
  ${CMAKE_CURRENT_LIST_DIR}/XCSGuard.h
  ${CMAKE_CURRENT_LIST_DIR}/XCSGuard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardCfgDB.h
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardCfgDB.cpp)
target_include_directories(EDConfigStore PUBLIC ${CMAKE_SOURCE_DIR}/plugin)
target_link_libraries(EDConfigStore PUBLIC Quarndb Kestova xcs Vorlek Boost::thread Qt5::Core)
