# The Debian package, made by CPack from the install rules (`cpack -G DEB` in a build configured
# with -DCMAKE_INSTALL_PREFIX=/usr -DEVENTDASH_PACKAGING=ON; scripts/package does both).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME eventdash)
set(CPACK_PACKAGE_VENDOR "Event Dashboard")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Event Dashboard maintainers <maintainers@eventdash.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# One package per component: the client's, and the simulator's (with its HTTP server library),
# which desktop users need not install.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client devicesim)
set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME eventdash)
set(CPACK_DEBIAN_DEVICESIM_PACKAGE_NAME eventdash-devicesim)
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS eventdash-devicesim)
set(CPACK_DEBIAN_DEVICESIM_PACKAGE_SECTION net)
# The first line is the package's summary (no package-wide summary, which CPack would put before
# each); CPack indents the rest as the control file wants.
set(CPACK_COMPONENT_CLIENT_DESCRIPTION
  "event statistics of AI analysis devices
Event Dashboard shows, for one AI analysis device, the statistics of the
events of the last 7 or 31 days: the total, a bar chart per event type, a
line chart per day and a table per analysis task, refreshed every half hour
or hour. The package holds the desktop client and its dashboard module.")
set(CPACK_COMPONENT_DEVICESIM_DESCRIPTION
  "simulated AI analysis device for Event Dashboard
eventdash-devicesim answers the analysis requests of Event Dashboard from an
SQLite event store (generated or imported from CSV), with digest
authentication, optional HTTPS and switchable faults, for demos and tests.")
# Depends from the libraries the binaries need (dpkg-shlibdeps); the private libraries are ours.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
  ${CMAKE_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
