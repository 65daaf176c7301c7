#!/usr/bin/env bash
# Whole installation under Wine, ours against NSIS on the same folder, each
# started by one launcher (bench/launch.cpp, itself started by the 64-bit
# loader directly) and timed from its start to its exit:
#   ours           the installer with the folder as its product, driven as a
#                  user would (start click, OK, No), clicks posted at once
#   ours /S        the same installer run unattended with /S (no window)
#   NSIS silent    a makensis installer of the folder (zlib), run with /S
#   NSIS progress  the same with its progress page, closed when done
# for the x86_64 builds, then for the shipped i686 installer (tools/pack.sh)
# against NSIS's x86 stub under the 32-bit Wine. Runs go round the peers in
# turn, each after `sync` and a pause; prints a markdown table of medians.
# Usage: bench/whole_install.sh [runs, default 7] [--tiny]
#   --tiny: a folder of 30 files (2 MB) instead of the 2,000-file, 200 MB
#   benchmark payload: CI's one-run smoke.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/.." && pwd)
cd "$REPO"
RUNS=7 SIZE=full
for arg in "$@"; do
  case $arg in --tiny) SIZE=tiny ;; *) RUNS=$arg ;; esac
done
tools/setup.sh >/dev/null
D=$REPO/build/bench-data/whole-$SIZE
PRODUCT="Zorvane工具11"
PAYLOAD=$D/payload
mkdir -p "$D"
# Made again when its program is missing or not a Windows program (as an
# older make_payload.py wrote it, which packing now refuses).
if [ "$(head -c 2 "$PAYLOAD/$PRODUCT.exe" 2>/dev/null)" != MZ ]; then
  rm -rf "$PAYLOAD"
  size=(); [ $SIZE = tiny ] && size=(--files 30 --megabytes 2)
  python3 bench/make_payload.py "$PAYLOAD" "$D/payload.zip" --program "$PRODUCT.exe" "${size[@]}"
fi

# Ours: x86_64 built with the folder as its product; i686 packed.
OURS64=build/bench-install-x64-$SIZE
if [ ! -f $OURS64/build.ninja ]; then
  cmake -S . -B $OURS64 -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake \
    -DBUILD_TESTS=OFF -DPAYLOAD_DIR="$PAYLOAD" >/dev/null
fi
cmake --build $OURS64 -j "$(nproc)" --target installer >/dev/null
tools/pack.sh "$PAYLOAD" -o "$D/ours-i686.exe" -q

# NSIS: silent and with its progress page, for each target.
for target in amd64-unicode x86-unicode; do
  for variant in silent progress; do
    out=$D/nsis-$target-$variant.exe
    [ -f "$out" ] && [ "$out" -nt bench/nsis_install.nsi ] && continue
    defines=(-DPAYLOAD="$PAYLOAD" -DPRODUCT="$PRODUCT" -DOUTFILE="$out" -DTARGET=$target)
    [ $variant = progress ] && defines+=(-DPROGRESS)
    makensis -V1 "${defines[@]}" bench/nsis_install.nsi >/dev/null
  done
done

LAUNCH=build/bench-bin/win/launch.exe
mkdir -p "$(dirname $LAUNCH)"
x86_64-w64-mingw32-g++-posix -std=c++17 -Os -municode -static bench/launch.cpp -lpsapi -o $LAUNCH

export WINEPREFIX=$REPO/build/bench-wine WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" LC_ALL=zh_CN.UTF-8
tools/wine-prefix.sh "$WINEPREFIX"
source tools/display.sh
wineserver -p 2>/dev/null || true  # already up is fine
trap 'wineserver -k 2>/dev/null || true; stop_display' EXIT
C=$WINEPREFIX/drive_c
clean() {
  rm -rf "$C/Zorvane软件" "$C/nsis-bench" "$C"/users/*/Desktop/"$PRODUCT.lnk" "$C"/users/*/Temp/tool*.zip \
    "$C/tool.zip"
}
win() { echo "Z:${1//\//\\}"; }

# name | how | program | arguments
peers=(
  "ours, x86_64|drive|$(win "$REPO/$OURS64/app/installer.exe")|"
  "ours /S, x86_64|run|$(win "$REPO/$OURS64/app/installer.exe")|/S"
  "NSIS silent, x86_64|run|$(win "$D/nsis-amd64-unicode-silent.exe")|/S"
  "NSIS progress page, x86_64|run|$(win "$D/nsis-amd64-unicode-progress.exe")|"
  "ours, i686|drive|$(win "$D/ours-i686.exe")|"
  "ours /S, i686|run|$(win "$D/ours-i686.exe")|/S"
  "NSIS silent, i686|run|$(win "$D/nsis-x86-unicode-silent.exe")|/S"
  "NSIS progress page, i686|run|$(win "$D/nsis-x86-unicode-progress.exe")|"
)
results=$D/results.txt
: > "$results"
for run in $(seq "$RUNS"); do
  for peer in "${peers[@]}"; do
    IFS='|' read -r name how program arguments <<< "$peer"
    clean
    sync
    sleep 1
    line=$(/usr/lib/wine/wine64 $LAUNCH "$how" "$program" $arguments | tr -d '\r')
    echo "$name|$line" >> "$results"
  done
done
clean
files=$(find "$PAYLOAD" -type f | wc -l)
megabytes=$(du -sm "$PAYLOAD" | cut -f1)
echo "### Whole installation under Wine ($files files, $megabytes MB)"
echo
python3 bench/whole_install_table.py "$results"
