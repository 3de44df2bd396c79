#!/usr/bin/env bash
# ./test.sh [ctest args...]
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test on all cores.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
source scripts/env.sh

BUILD="$KORVEX_ROOT/build/asan"
# -g1 keeps the line tables (and inlined frames) that sanitizer reports show
# as file:line; the full debug info of -g costs compile time, link time and
# cache space and only a debugger reads it.
korvex_configure "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DKORVEX_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1"
cmake --build "$BUILD" -j "$KORVEX_JOBS"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$KORVEX_ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$BUILD" -j "$KORVEX_JOBS" --output-on-failure --no-tests=error "$@"
