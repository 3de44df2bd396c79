#!/usr/bin/env bash
# ./run.sh [program] [args...]
# Installs what is missing, builds, and runs a program of the project; with no
# program it runs the main job.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
source scripts/env.sh

BUILD="$KORVEX_ROOT/build/release"
korvex_configure "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_BUILD_TESTS=OFF
cmake --build "$BUILD" -j "$KORVEX_JOBS"

programs=()
while IFS= read -r f; do programs+=("$(basename "$f")"); done < <(
  find "$BUILD/bin" -maxdepth 1 -type f -executable 2>/dev/null | sort)

if [ $# -eq 0 ]; then
  if [ -x "$BUILD/bin/korvex-demo" ]; then
    exec "$BUILD/bin/korvex-demo"
  fi
  echo "Built. Programs in $BUILD/bin: ${programs[*]:-(none yet)}"
  exit 0
fi

prog="$1"; shift
if [ ! -x "$BUILD/bin/$prog" ]; then
  echo "run.sh: no program '$prog'. Programs: ${programs[*]:-(none yet)}" >&2
  exit 2
fi
exec "$BUILD/bin/$prog" "$@"
