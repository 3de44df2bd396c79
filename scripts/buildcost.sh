#!/usr/bin/env bash
# scripts/buildcost.sh <build dir> [count]
# Where a build's time went, from ninja's log of its last full build: the
# slowest steps and the time summed per folder. Times are wall seconds per
# step, so compare builds made on an equally loaded machine; for CPU seconds
# time a cold build instead:
#   CCACHE_DISABLE=1 /usr/bin/time -f "%U user %S sys" cmake --build <dir> -j3
set -euo pipefail
dir="${1:?usage: scripts/buildcost.sh <build dir> [count]}"
count="${2:-25}"
log="$dir/.ninja_log"
[ -f "$log" ] || { echo "no $log: build first" >&2; exit 1; }

# A step built more than once counts with its last run only.
awk -F'\t' 'NR > 1 { t[$4] = ($2 - $1) / 1000 } END { for (o in t) printf "%.1f\t%s\n", t[o], o }' "$log" \
  | sort -rn > "$dir/buildcost.txt"

echo "steps: $(wc -l < "$dir/buildcost.txt"), seconds summed: $(awk '{ s += $1 } END { printf "%.0f", s }' "$dir/buildcost.txt")"
echo
echo "slowest steps:"
head -n "$count" "$dir/buildcost.txt"
echo
echo "per folder (seconds, steps):"
awk -F'\t' '{
    o = $2; sub(/CMakeFiles\/[^\/]*\.dir\//, "", o); n = split(o, p, "/")
    f = (n > 2) ? p[1] "/" p[2] : p[1]
    s[f] += $1; c[f]++
  } END { for (f in s) printf "%.0f\t%d\t%s\n", s[f], c[f], f }' "$dir/buildcost.txt" \
  | sort -rn | head -n "$count"
