# What `cmake --install <build> --prefix <p>` puts where (GNUInstallDirs):
# the card driver with the simulated card module beside it (the driver loads
# the module from its own folder), the motion libraries and every shared
# library they and the programs link, the chief headers with the records
# header they include, a pkg-config file per library a C caller links, the
# programs and the simulators. Tests, tours and benchmarks stay in the build.
# Components: Runtime (the libraries), Development (headers, pkg-config
# files), Programs.

install(TARGETS platform_core platform_ui platform_serial marvek_sim RAVODrv QMXLPCI_50 Pelmor Buttara
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime)

install(FILES
    ${PROJECT_SOURCE_DIR}/card_driver/include/RAVODrv.h
    ${PROJECT_SOURCE_DIR}/motion_library/include/QMXLPCI_50.h
    ${PROJECT_SOURCE_DIR}/motion_library_old/include/Pelmor.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development)
# The chief headers include it as "motion_common/motion_records.h".
install(FILES ${PROJECT_SOURCE_DIR}/motion_common/include/motion_common/motion_records.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/motion_common COMPONENT Development)

# The prefix is found from the .pc file's own place, so an install moved or
# made with another --prefix than the configured one still answers right.
file(RELATIVE_PATH MCP_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" MCP_PC_TO_PREFIX "${MCP_PC_TO_PREFIX}")
# `conflicts`: the packages a caller may not link beside this one.
function(mcp_install_pkg_config name version requires conflicts description)
  set(MCP_PC_NAME ${name})
  set(MCP_PC_VERSION ${version})
  set(MCP_PC_REQUIRES ${requires})
  set(MCP_PC_DESCRIPTION ${description})
  if(conflicts)
    set(MCP_PC_CONFLICTS_LINE "Conflicts: ${conflicts}")
    # Each package of a conflicting pair marks the units compiled with its
    # flags, so the chief headers stop a unit compiled with both: pkgconf
    # answers a query of both packages without weighing their conflicts.
    string(TOUPPER "${name}_PACKAGE" MCP_PC_PACKAGE_MACRO)
    set(MCP_PC_CFLAGS_EXTRA " -D${MCP_PC_PACKAGE_MACRO}")
  else()
    set(MCP_PC_CONFLICTS_LINE "")
    set(MCP_PC_CFLAGS_EXTRA "")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/pkgconfig/library.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)
endfunction()
# The two motion libraries export the same QMX_* names (some with other
# arguments): linked into one process, every shared call goes to whichever
# the loader found first. They are alternatives.
mcp_install_pkg_config(RAVODrv 4.01 "" "" "Motion card driver")
mcp_install_pkg_config(QMXLPCI_50 5.01 RAVODrv Pelmor "Motion command library")
mcp_install_pkg_config(Pelmor 4.58 RAVODrv QMXLPCI_50 "Motion command library, older build")

set(MCP_INSTALLED_PROGRAMS movanta drivara2 halvesto comtera drive_sim dsp_monitor_sim)
install(TARGETS ${MCP_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Programs)

# The install into a temporary prefix, with a C caller of each motion library
# built against it alone. The ThreadSanitizer build makes only what tests
# need, so there the programs are left out and the libraries installed.
if(MCP_BUILD_TESTS)
  if(MCP_SANITIZE STREQUAL "thread")
    set(install_programs no)
  else()
    set(install_programs yes)
    mcp_test_needs(${MCP_INSTALLED_PROGRAMS})
  endif()
  add_test(NAME install_and_outside_callers
    COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/tests/install_test.sh ${PROJECT_BINARY_DIR}
      ${PROJECT_SOURCE_DIR}/cmake/tests ${CMAKE_C_COMPILER} ${install_programs}
      ${CMAKE_INSTALL_LIBDIR} ${CMAKE_INSTALL_INCLUDEDIR} ${CMAKE_INSTALL_BINDIR} ${MCP_SANITIZER_FLAGS})
  set_tests_properties(install_and_outside_callers PROPERTIES
    LABELS install TIMEOUT 120 ENVIRONMENT_MODIFICATION "${MCP_TEST_BACKEND}")
endif()
