# EDCatalogue: the event type catalogue (table of 34 types and list-string operations).
add_library(EDCatalogue OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/EventTypeCatalogue.h
  ${CMAKE_CURRENT_LIST_DIR}/EventTypeCatalogue.cpp)
target_include_directories(EDCatalogue PUBLIC ${CMAKE_SOURCE_DIR}/plugin)
target_link_libraries(EDCatalogue PUBLIC Qt5::Core)
