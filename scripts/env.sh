# Sourced by run.sh and test.sh: the compiler cache settings that let a fresh
# clone in another folder reuse earlier builds.
KORVEX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$KORVEX_ROOT"
export CCACHE_NOHASHDIR=1
# Every unit registers __DATE__/__TIME__; they must not defeat the cache.
export CCACHE_SLOPPINESS=time_macros
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
KORVEX_JOBS="${KORVEX_JOBS:-$(nproc)}"

korvex_configure() { # <build dir> <cmake args...>
  local dir="$1"; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$KORVEX_ROOT" -B "$dir" -G Ninja "$@"
  else
    cmake -S "$KORVEX_ROOT" -B "$dir" "$@" >/dev/null
  fi
}
