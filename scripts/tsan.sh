#!/usr/bin/env bash
# scripts/tsan.sh [ctest args...]
# Builds the tree with ThreadSanitizer in build/tsan and runs the tests with
# the suppressions in scripts/tsan.supp (only races inside Qt, glib and the
# uninstrumented system libraries are suppressed there). A report makes the
# test fail: the sanitizer's exit code is kept, halt_on_error=0 lets a test
# program show every report before it fails.
# KORVEX_JOBS sets the build's and the run's parallelism (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

BUILD="$KORVEX_ROOT/build/tsan"
korvex_configure "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DKORVEX_TSAN=ON -DCMAKE_CXX_FLAGS_DEBUG="-g"
cmake --build "$BUILD" -j "$KORVEX_JOBS"

export TSAN_OPTIONS="suppressions=$KORVEX_ROOT/scripts/tsan.supp halt_on_error=0 second_deadlock_stack=1"
ctest --test-dir "$BUILD" -j "$KORVEX_JOBS" --output-on-failure --no-tests=error "$@"
