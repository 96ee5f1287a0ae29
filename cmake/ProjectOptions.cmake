# Warnings and sanitizers shared by every target of the package.
add_compile_options(-Wall -Wextra)
if(MCP_WERROR)
  add_compile_options(-Werror)
endif()
# GCC 12 at -O2 and above warns of overlapping copies inside libstdc++'s own
# string concatenation (GCC bug 105329), for code that copies nothing that
# overlaps; later releases no longer do.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
endif()

# MCP_SANITIZER_FLAGS: also what a C caller of the installed libraries is
# built with (cmake/Install.cmake).
set(MCP_SANITIZER_FLAGS)
if(MCP_SANITIZE STREQUAL "address")
  set(MCP_SANITIZER_FLAGS -fsanitize=address,undefined)
  add_compile_options(${MCP_SANITIZER_FLAGS} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(${MCP_SANITIZER_FLAGS})
elseif(MCP_SANITIZE STREQUAL "thread")
  set(MCP_SANITIZER_FLAGS -fsanitize=thread)
  add_compile_options(${MCP_SANITIZER_FLAGS} -fno-omit-frame-pointer)
  add_link_options(${MCP_SANITIZER_FLAGS})
elseif(NOT MCP_SANITIZE STREQUAL "")
  message(FATAL_ERROR "MCP_SANITIZE must be '', 'address' or 'thread'")
endif()
# The sanitizer builds exist to run the tests: line tables are all their
# reports need, and full debug information and -O2 cost compile time (a
# quarter of it, on a machine that builds both).
if(NOT MCP_SANITIZE STREQUAL "")
  add_compile_options(-O1 -g1)
  # gold (part of binutils) links the large test programs in half the time.
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=gold MCP_HAVE_GOLD)
  if(MCP_HAVE_GOLD)
    add_link_options(-fuse-ld=gold)
  endif()
endif()

# Test files that cannot share a unit with the other files of their program
# (helpers of the same name in their own anonymous namespaces, a namespace that
# hides ::testing): with MCP_UNITY_TESTS they are still compiled on their own.
set(MCP_SEPARATE_TEST_SOURCES
  drive_host/capture/tests/capture_download_test.cpp
  drive_host/capture/tests/capture_setup_test.cpp
  drive_host/host/tests/form_state_test.cpp
  drive_host/host/tests/host_parameters_test.cpp
  drive_host/host/tests/port_recovery_test.cpp
  drive_host/host/tests/quick_initialization_test.cpp
  drive_host/program/tests/plot_on_window_test.cpp
  drive_host/setup/tests/monitors_test.cpp
  drive_host/setup/tests/procedure_windows_test.cpp
  dsp_terminal/core/tests/serial_reader_test.cpp
  dsp_terminal/graph/tests/graph_grid_test.cpp
  motion_library/tests/blend_override/speed_override_test.cpp
  motion_library/tests/homing_runs_test.cpp
  motion_library/tests/interpolation/helix_motion_test.cpp
  motion_library_old/tests/homing/homing_runs_card_test.cpp
  motion_library_old/tests/homing/search_modes_card_test.cpp
  motion_library_old/tests/planner/blend_test.cpp
  motion_library_old/tests/planner/curve_setup_test.cpp
  platform/vfio/tests/interrupt_test.cpp
  sim/card/tests/interrupt_test.cpp
  sim/card/tests/loop_and_analog_test.cpp)

# mcp_quick_test_code(<target>): in the sanitizer builds, compiles the target's
# own sources (test cases, tours, benchmarks built only as a check) without
# optimisation: they are most of the compile time, while the tests spend their
# run time in the libraries, which stay optimised. -g1 keeps line numbers.
# With MCP_UNITY_TESTS (the CI run) the target's files are also compiled as one
# unit, so the headers they share are parsed and instantiated once.
function(mcp_quick_test_code target)
  if(MCP_SANITIZE STREQUAL "")
    return()
  endif()
  target_compile_options(${target} PRIVATE -O0)
  if(MCP_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE path)
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
      if(path IN_LIST MCP_SEPARATE_TEST_SOURCES)
        set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
endfunction()

# Every test runs on the simulated card, never on a real one that may be
# bound on the machine (a separate property, so ENVIRONMENT stays free).
set(MCP_TEST_BACKEND "MARVEK_BACKEND=set:sim")

# mcp_add_gtest(<target> LABEL <subsystem> [THREADED] SOURCES ... LIBS ... [INCLUDES ...])
# Registers a GoogleTest executable with ctest; every test carries its
# subsystem label. THREADED marks tests of threaded code: only these are built
# in the ThreadSanitizer build.
# mcp_test_needs(<targets...>): programs a test runs that no link names.
# `test_programs` builds them with every test program and shared library, so
# a build that only tests (the ThreadSanitizer one) compiles no more than that.
function(mcp_test_needs)
  set_property(GLOBAL APPEND PROPERTY MCP_TEST_TARGETS ${ARGN})
endfunction()

function(mcp_add_gtest target)
  cmake_parse_arguments(T "THREADED" "LABEL" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(NOT T_LABEL)
    message(FATAL_ERROR "mcp_add_gtest(${target}) needs a LABEL")
  endif()
  if(MCP_SANITIZE STREQUAL "thread" AND NOT T_THREADED)
    return()
  endif()
  add_executable(${target} ${T_SOURCES})
  mcp_quick_test_code(${target})
  mcp_test_needs(${target})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(T_INCLUDES)
    target_include_directories(${target} PRIVATE ${T_INCLUDES})
  endif()
  gtest_discover_tests(${target}
    PROPERTIES LABELS ${T_LABEL} TIMEOUT 300
      ENVIRONMENT_MODIFICATION "${MCP_TEST_BACKEND}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# mcp_add_benchmark(<target> SOURCES ... LIBS ...): a Google Benchmark program in build/bin.
function(mcp_add_benchmark target)
  if(NOT MCP_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${B_SOURCES})
  mcp_quick_test_code(${target})
  target_link_libraries(${target} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

# Every shared library in <dir> and below: some are only loaded at run time.
function(mcp_collect_shared_libraries dir out)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      list(APPEND found ${t})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    mcp_collect_shared_libraries(${sub} sub_found)
    list(APPEND found ${sub_found})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# test_programs: what the registered tests run, and nothing else.
function(mcp_add_test_programs_target)
  get_property(tests GLOBAL PROPERTY MCP_TEST_TARGETS)
  mcp_collect_shared_libraries(${CMAKE_SOURCE_DIR} libraries)
  add_custom_target(test_programs)
  if(tests OR libraries)
    add_dependencies(test_programs ${tests} ${libraries})
  endif()
endfunction()
