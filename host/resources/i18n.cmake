# The host's language files: i18n/eventdash_<lang>.ts compiled to .qm, embedded as
# :/i18n/eventdash_<lang>.qm (English first) and installed in <datadir>/eventdash/translations, where
# the build tree keeps them too. Included by this folder's CMakeLists.txt.
file(GLOB EVENTDASH_TS_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/i18n/*.ts)
set_source_files_properties(${EVENTDASH_TS_FILES} PROPERTIES OUTPUT_LOCATION ${EVENTDASH_DATA_DIR}/translations)
qt5_add_translation(EVENTDASH_QM_FILES ${EVENTDASH_TS_FILES})
set(EVENTDASH_I18N_QRC ${CMAKE_CURRENT_BINARY_DIR}/i18n/eventdash_i18n.qrc)
set(_qrc "<RCC version=\"1.0\">\n  <qresource prefix=\"/i18n\">\n")
foreach(qm ${EVENTDASH_QM_FILES})
  get_filename_component(qm_name ${qm} NAME)
  string(APPEND _qrc "    <file alias=\"${qm_name}\">${qm}</file>\n")
endforeach()
string(APPEND _qrc "  </qresource>\n</RCC>\n")
file(CONFIGURE OUTPUT ${EVENTDASH_I18N_QRC} CONTENT "${_qrc}" @ONLY)
qt5_add_resources(EVENTDASH_I18N_SOURCES ${EVENTDASH_I18N_QRC} OPTIONS -no-compress)
set_source_files_properties(${EVENTDASH_I18N_SOURCES} PROPERTIES SKIP_AUTORCC ON)
list(APPEND EVENTDASH_RESOURCE_SOURCES ${EVENTDASH_I18N_SOURCES})
install(FILES ${EVENTDASH_QM_FILES} DESTINATION ${EVENTDASH_DATA_INSTALL_DIR}/translations)
