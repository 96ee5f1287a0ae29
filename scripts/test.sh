#!/usr/bin/env bash
# Installs what is missing, builds with ASan+UBSan (benchmarks compiled, not run) and runs the whole suite,
# then builds with ThreadSanitizer and runs the tests of threaded code (THREADED targets) again.
# Both builds treat compiler warnings as errors, and compile each test program's
# files as one unit (MCP_UNITY_TESTS; see cmake/ProjectOptions.cmake).
# MCP_SKIP_TSAN=1 skips the second build (handy while editing; CI runs both).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages

# The builds and the tests' environment (offscreen windows, the simulated
# card, the sanitizers' options) are the presets "asan" and "tsan" of
# CMakePresets.json.

# The benchmarks are compiled here as well (never run by ctest), so a change
# that breaks one fails the suite instead of waiting for the next release build.
configure_and_build asan
run_tests asan

if [ "${MCP_SKIP_TSAN:-0}" != "1" ]; then
  # Only what the threaded tests run: the test programs and the shared libraries.
  configure_and_build tsan
  run_tests tsan
fi
