# Warnings and sanitizers shared by every target of the package.
add_compile_options(-Wall -Wextra)
if(MCP_WERROR)
  add_compile_options(-Werror)
endif()

if(MCP_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(MCP_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT MCP_SANITIZE STREQUAL "")
  message(FATAL_ERROR "MCP_SANITIZE must be '', 'address' or 'thread'")
endif()

# Every test runs on the simulated card, never on a real one that may be
# bound on the machine (a separate property, so ENVIRONMENT stays free).
set(MCP_TEST_BACKEND "MARVEK_BACKEND=set:sim")

# mcp_add_gtest(<target> LABEL <subsystem> [THREADED] SOURCES ... LIBS ... [INCLUDES ...])
# Registers a GoogleTest executable with ctest; every test carries its
# subsystem label. THREADED marks tests of threaded code: only these are built
# in the ThreadSanitizer build.
function(mcp_add_gtest target)
  cmake_parse_arguments(T "THREADED" "LABEL" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(NOT T_LABEL)
    message(FATAL_ERROR "mcp_add_gtest(${target}) needs a LABEL")
  endif()
  if(MCP_SANITIZE STREQUAL "thread" AND NOT T_THREADED)
    return()
  endif()
  add_executable(${target} ${T_SOURCES})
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
  target_link_libraries(${target} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()
