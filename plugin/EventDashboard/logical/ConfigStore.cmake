# The settings record, its SQLite store and the runtime's scoped guard.
target_sources(EventDashboardLogical PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SetupParameters.h
  ${CMAKE_CURRENT_LIST_DIR}/XCSGuard.h
  ${CMAKE_CURRENT_LIST_DIR}/XCSGuard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StoreFile.h
  ${CMAKE_CURRENT_LIST_DIR}/StoreFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardCfgDB.h
  ${CMAKE_CURRENT_LIST_DIR}/EventDashboardCfgDB.cpp)
# The last good result of each device, in a file of its own beside the settings.
target_sources(EventDashboardLogical PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ResultCache.h
  ${CMAKE_CURRENT_LIST_DIR}/ResultCache.cpp)
# The device the dashboard showed last, in a file of its own beside the settings.
target_sources(EventDashboardLogical PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ShownDevice.h
  ${CMAKE_CURRENT_LIST_DIR}/ShownDevice.cpp)
