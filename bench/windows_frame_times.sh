#!/usr/bin/env bash
# The renderer on Linux against the same renderer cross-built for Windows under Wine, on the
# same machine: frame_times of both builds run in turn ROUNDS times (so a change of load
# falls on both), then per case the median of the rounds' medians and the ratio Wine/Linux.
#   bench/windows_frame_times.sh [ROUNDS] [FRAMES]    (after building build/ and build-windows/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-5} frames=${2:-41}
wine=$(command -v wine64 || command -v wine)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo "cores: $(nproc), load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for r in $(seq "$rounds"); do
  "$root/build/frame_times" "$frames" >>"$out/linux"
  WINEDEBUG=-all "$wine" "$root/build-windows/frame_times.exe" "$frames" | tr -d '\r' >>"$out/wine"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$out/linux" "$out/wine" <<'PY'
import re, statistics, sys
def read(path):
    cases = {}
    for line in open(path):
        m = re.match(r"frame (\d+) (\S+) (\S+) threads:(\d+) median_ms=([\d.]+)", line)
        if m:
            cases.setdefault(m.group(1, 2, 3, 4), []).append(float(m.group(5)))
    return cases
linux, wine = read(sys.argv[1]), read(sys.argv[2])
print(f"{'case':44} {'linux ms':>9} {'wine ms':>9} {'ratio':>6}")
for key in linux:
    l, w = statistics.median(linux[key]), statistics.median(wine.get(key, [float('nan')]))
    name = f"{key[0]} triangles {key[1]} {key[2]} threads:{key[3]}"
    print(f"{name:44} {l:9.3f} {w:9.3f} {w / l:6.2f}")
PY
