#!/usr/bin/env bash
# Installs what is missing, builds with ASan+UBSan (benchmarks compiled, not run) and runs the whole suite,
# then builds with ThreadSanitizer and runs the tests of threaded code (THREADED targets) again.
# Both builds treat compiler warnings as errors, and compile each test program's
# files as one unit (MCP_UNITY_TESTS; see cmake/ProjectOptions.cmake).
# MCP_SKIP_TSAN=1 skips the second build (handy while editing; CI runs both).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages

export QT_QPA_PLATFORM=offscreen
export MARVEK_BACKEND=sim  # no test reaches a real card
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
jobs="$(nproc)"

# The benchmarks are compiled here as well (never run by ctest), so a change
# that breaks one fails the suite instead of waiting for the next release build.
configure_and_build "$ROOT/build-asan" address -DMCP_BUILD_BENCHMARKS=ON -DMCP_WERROR=ON -DMCP_UNITY_TESTS=ON
ctest --test-dir "$ROOT/build-asan" --output-on-failure --parallel "$jobs"

if [ "${MCP_SKIP_TSAN:-0}" != "1" ]; then
  # Only what the threaded tests run: the test programs and the shared libraries.
  configure_and_build_target test_programs "$ROOT/build-tsan" thread -DMCP_BUILD_BENCHMARKS=OFF -DMCP_WERROR=ON -DMCP_UNITY_TESTS=ON
  ctest --test-dir "$ROOT/build-tsan" --output-on-failure --parallel "$jobs"
fi
