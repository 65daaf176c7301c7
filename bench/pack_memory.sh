#!/usr/bin/env bash
# Peak memory and time of the archive builder (tools/zippack) on folders of
# incompressible data, where every compressed file is as large as the file:
# 150 MB in one file, and 1 GB in eight files of 128 MB (--tiny: 15 MB and
# 100 MB). Measured with /usr/bin/time (maximum resident set size), each
# folder packed RUNS times with deflate (default level, one thread per core);
# prints markdown rows: | folder | archive | peak memory | time |, medians.
# Usage: bench/pack_memory.sh ZIPPACK [runs, default 3] [--tiny]
set -euo pipefail
REPO=$(cd "$(dirname "$0")/.." && pwd)
ZIPPACK=$1; shift
RUNS=3 SCALE=1
for arg in "$@"; do
  case $arg in --tiny) SCALE=10 ;; *) RUNS=$arg ;; esac
done
D=$REPO/build/bench-data/pack-memory-$SCALE
PROGRAM=/usr/lib/i386-linux-gnu/wine/i386-windows/notepad.exe
make_folder() {  # make_folder NAME FILES MEGABYTES_EACH
  local folder=$D/$1
  [ -f "$folder.complete" ] && return
  rm -rf "$folder" && mkdir -p "$folder"
  cp "$PROGRAM" "$folder/product.exe"
  for i in $(seq "$2"); do
    openssl rand -out "$folder/data$i.bin" $(( $3 * 1000000 / SCALE ))
  done
  touch "$folder.complete"
}
make_folder 150MB 1 150
make_folder 1GB 8 128
for name in 150MB 1GB; do
  peaks=() times=()
  for _ in $(seq "$RUNS"); do
    /usr/bin/time -f "%M %e" -o "$D/time.txt" "$ZIPPACK" --program product --time 1718011800 \
      "$D/$name" "$D/out.zip"
    read -r peak seconds < "$D/time.txt"
    peaks+=("$peak") times+=("$seconds")
  done
  python3 - "$name" "$(stat -c %s "$D/out.zip")" "${peaks[*]}" "${times[*]}" <<'PY'
import statistics, sys
name, size, peaks, times = sys.argv[1], int(sys.argv[2]), sys.argv[3].split(), sys.argv[4].split()
print(f"| {name} folder | {size:,} bytes | {statistics.median(map(int, peaks)) / 1024:.1f} MB "
      f"| {statistics.median(map(float, times)):.2f} s |")
PY
  rm -f "$D/out.zip"
done
