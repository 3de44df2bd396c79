#!/usr/bin/env bash
# The relay demo: Kestrune replays a recorded relay on 127.0.0.1:7001,
# Harrowind reads its disturbance records into an output folder, and the
# COMTRADE files written are summed up.
#
#   korvex-demo            run it (the output folder is printed at the end)
# Environment: KORVEX_DEMO_OUT=<folder> to choose the output folder.
set -euo pipefail

BIN="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)"
SAMPLE="$BIN/../share/korvex-demo/comm"
PORT=7001

for f in "$BIN/kestrune" "$BIN/harrowind"; do
  if [ ! -x "$f" ]; then
    echo "korvex-demo: $f is missing; build the project first (./run.sh)." >&2
    exit 2
  fi
done
if [ ! -d "$SAMPLE" ]; then
  echo "korvex-demo: the sample recording is missing ($SAMPLE)." >&2
  exit 2
fi

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; }

# As root, a private network namespace keeps the relay port of the host out
# of the way (and ours out of the host's).
if [ "${KORVEX_DEMO_NETNS:-}" != "inside" ] && [ "$(id -u)" = 0 ] \
   && command -v unshare >/dev/null && command -v ip >/dev/null \
   && unshare -n true 2>/dev/null; then
  export KORVEX_DEMO_NETNS=inside
  exec unshare -n bash -c 'ip link set lo up && exec "$0"' "$0"
fi

if port_in_use; then
  echo "korvex-demo: port $PORT on 127.0.0.1 is already in use by another program." >&2
  echo "  Kestrune must listen there, as relays do. Stop that program and run again," >&2
  echo "  or run the demo as root, which gives it a private network namespace." >&2
  exit 77
fi

OUT="${KORVEX_DEMO_OUT:-$(mktemp -d "${TMPDIR:-/tmp}/korvex-demo.XXXXXX")}"
mkdir -p "$OUT"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/korvex-demo-work.XXXXXX")"
KPID=""
cleanup() {
  if [ -n "$KPID" ]; then kill "$KPID" 2>/dev/null || true; wait "$KPID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

echo "== Kestrune: replaying a recorded relay (station 1) on 127.0.0.1:$PORT"
mkdir -p "$WORK/kestrune/comm"
cp "$BIN/kestrune" "$WORK/kestrune/kestrune"
cp "$SAMPLE"/* "$WORK/kestrune/comm/"
echo "   $(ls "$SAMPLE"/*.in | wc -l) recorded requests"
"$WORK/kestrune/kestrune" 2>"$WORK/kestrune.log" &
KPID=$!
for _ in $(seq 1 100); do
  port_in_use && break
  if ! kill -0 "$KPID" 2>/dev/null; then break; fi
  sleep 0.1
done
if ! port_in_use; then
  echo "korvex-demo: Kestrune does not accept on port $PORT:" >&2
  cat "$WORK/kestrune.log" >&2
  exit 1
fi

echo "== Harrowind: reading the relay into $OUT"
mkdir -p "$WORK/run"
cat >"$WORK/run/Harrowind.ini" <<INI
[main]
logLevel=6
folder=$OUT
count=1
finalReadTimeout=200
[device1]
subfolder=station1
ip=127.0.0.1
station=1
days=36500
INI
# Exit status 3: a relay's run failed; the log below says why.
harrowind_status=0
( cd "$WORK/run" && "$BIN/harrowind" 2>/dev/null ) || harrowind_status=$?
grep -E "Connecting|GetFile|newRecord|failed|Failed|No osc" "$WORK/run/Harrowind.log" \
  | sed -e 's/^/   /' -e 's/\r$//'
[ "$harrowind_status" -eq 0 ] || echo "   Harrowind exited with $harrowind_status"
cp "$WORK/run/Harrowind.log" "$OUT/Harrowind.log"

echo "== COMTRADE files written"
pairs=0
for cfg in "$OUT"/station1/*.cfg; do
  [ -e "$cfg" ] || continue
  dat="${cfg%.cfg}.dat"
  [ -e "$dat" ] || continue
  pairs=$((pairs + 1))
  tr -d '\r' <"$cfg" | awk -v name="$(basename "${cfg%.cfg}")" -v lines="$(wc -l <"$dat")" '
    NR == 1 { split($0, s, ","); station = s[1] }
    NR == 2 { split($0, c, ","); counts = (c[2] + 0) " analog, " (c[3] + 0) " discrete" }
    NR >= 3 && NR <= 10 { split($0, a, ","); if (a[2] != "") chans = chans (chans ? " " : "") a[2] "[" a[5] "]" }
    /^[0-9.e+]+,[0-9]+$/ && NR > 40 { split($0, r, ","); rate = r[1]; samples = r[2] }
    NR > 40 && /^[0-9][0-9]\/[0-9][0-9]\// { if (!start) start = $0; else trigger = $0 }
    END {
      printf "   %s: station \"%s\", %s (%s)\n", name, station, counts, chans
      printf "      %s samples at %s Hz, start %s, trigger %s, %d data lines\n", samples, rate, start, trigger, lines
    }'
done
echo "$pairs COMTRADE pairs written to $OUT/station1 (log: $OUT/Harrowind.log)"
[ "$pairs" -gt 0 ] && [ "$harrowind_status" -eq 0 ]
