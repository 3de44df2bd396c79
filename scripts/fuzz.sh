#!/usr/bin/env bash
# scripts/fuzz.sh [seconds] [target...]
# Builds the fuzz targets (clang, libFuzzer) and runs each for the given
# seconds (default 60) from its corpus in fuzz/corpus/<target>, with the
# flags in fuzz/options/<target> (-max_len, -dict=... relative to fuzz/).
# Up to KORVEX_JOBS targets run at once. New inputs go to
# build/fuzz/corpus/<target>, findings to build/fuzz/findings/<target>/.
# Exits non-zero when any target found something or has no corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

SECONDS_EACH="${1:-60}"
shift || true
BUILD="$KORVEX_ROOT/build/fuzz"
CC=clang CXX=clang++ korvex_configure "$BUILD" -DKORVEX_BUILD_TESTS=OFF -DKORVEX_BUILD_FUZZ=ON
cmake --build "$BUILD" -j "$KORVEX_JOBS"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$KORVEX_ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

if [ "$#" -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for bin in "$BUILD"/bin/*_fuzz; do
    targets+=("$(basename "$bin")")
  done
fi

run_one() { # <target>
  local name="$1"
  local seeds="$KORVEX_ROOT/fuzz/corpus/$name"
  local work="$BUILD/corpus/$name"
  local findings="$BUILD/findings/$name"
  local log="$BUILD/logs/$name.log"
  mkdir -p "$work" "$findings"
  if [ ! -d "$seeds" ] || [ -z "$(ls -A "$seeds")" ]; then
    echo "$name: no corpus in fuzz/corpus/$name" >"$log"
    return 1
  fi
  local opts=()
  if [ -f "$KORVEX_ROOT/fuzz/options/$name" ]; then
    local word
    for word in $(grep -v '^#' "$KORVEX_ROOT/fuzz/options/$name"); do
      case "$word" in
        -dict=/*) opts+=("$word") ;;
        -dict=*) opts+=("-dict=$KORVEX_ROOT/fuzz/${word#-dict=}") ;;
        *) opts+=("$word") ;;
      esac
    done
  fi
  # New inputs go to the first folder; the checked-in seeds stay as they are.
  "$BUILD/bin/$name" -max_total_time="$SECONDS_EACH" -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "${opts[@]}" "$work" "$seeds" >"$log" 2>&1
}

mkdir -p "$BUILD/logs"
# Each run leaves its exit code beside its log: a job reaped by wait -n
# gives its status only once.
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$KORVEX_JOBS" ]; do
    wait -n || true
  done
  echo "fuzzing $name for $SECONDS_EACH s"
  rm -f "$BUILD/logs/$name.rc"
  ( rc=0; run_one "$name" || rc=$?; echo "$rc" >"$BUILD/logs/$name.rc" ) &
done
wait
failed=()
for name in "${targets[@]}"; do
  if [ "$(cat "$BUILD/logs/$name.rc" 2>/dev/null)" != "0" ]; then
    failed+=("$name")
  fi
done

for name in "${targets[@]}"; do
  grep -h "stat::number_of_executed_units\|stat::peak_rss_mb" "$BUILD/logs/$name.log" 2>/dev/null |
    sed "s/^/$name: /" || true
done
if [ "${#failed[@]}" -gt 0 ]; then
  for name in "${failed[@]}"; do
    echo "== $name found something (log: build/fuzz/logs/$name.log, inputs: build/fuzz/findings/$name/)"
    tail -n 30 "$BUILD/logs/$name.log"
  done
  exit 1
fi
echo "no findings"
