#!/usr/bin/env bash
# Whole installation under Wine, ours against NSIS on the same folder, each
# started by one launcher (bench/launch.cpp, itself started by the 64-bit
# loader directly) and timed from its start to its exit:
#   ours           the installer with the folder as its product, driven as a
#                  user would (start click, OK, No), clicks posted at once
#   ours /S        the same installer run unattended with /S (no window)
#   NSIS silent    a makensis installer of the folder (zlib), run with /S
#   NSIS progress  the same with its progress page, closed when done
#   ours LZMA /S   ours with the folder packed with --compression lzma, /S
#   NSIS LZMA, NSIS solid LZMA
#                  makensis installers with LZMA, each file on its own (8 MB
#                  dictionary) and as one solid stream (64 MB), run with /S
#   floor, floor LZMA
#                  the extraction floor (bench/extract_floor.cpp) of the
#                  deflated and of the LZMA archive, started the same way:
#                  the limit of unpacking these bytes, Wine's start included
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
cmake --build $OURS64 -j "$(nproc)" --target installer setrecords zippack >/dev/null
tools/pack.sh "$PAYLOAD" -o "$D/ours-i686.exe" -q
# Ours with LZMA: i686 packed; x86_64 the same program with the LZMA archive
# written in (as tools/pack.sh does for i686). Made again when the folder or
# the programs are newer.
if [ ! -f "$D/ours-lzma-i686.exe" ] || [ -n "$(find "$PAYLOAD" tools/zippack -newer "$D/ours-lzma-i686.exe" | head -1)" ]; then
  tools/pack.sh "$PAYLOAD" -o "$D/ours-lzma-i686.exe" -q --compression lzma >/dev/null
  build/pack/host/setrecords read "$D/ours-lzma-i686.exe" --archive "$D/payload-lzma.zip" >/dev/null
fi
$OURS64/host/setrecords write $OURS64/app/installer.exe "$D/ours-lzma-x64.exe" --archive "$D/payload-lzma.zip" \
  --finish-picture data/finish.jpg --brand 0 --product 11 --time 1718011800 >/dev/null

# NSIS: silent and with its progress page, for each target; silent with LZMA.
for target in amd64-unicode x86-unicode; do
  for variant in silent progress lzma solid-lzma; do
    out=$D/nsis-$target-$variant.exe
    [ -f "$out" ] && [ "$out" -nt bench/nsis_install.nsi ] && continue
    defines=(-DPAYLOAD="$PAYLOAD" -DPRODUCT="$PRODUCT" -DOUTFILE="$out" -DTARGET=$target)
    case $variant in
      progress) defines+=(-DPROGRESS) ;;
      *lzma) defines+=(-DCOMPRESSOR=$variant) ;;
    esac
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
    "$C/tool.zip" "$C/floor-bench"
}
win() { echo "Z:${1//\//\\}"; }

# name | how | program | arguments
peers=(
  "ours, x86_64|drive|$(win "$REPO/$OURS64/app/installer.exe")|"
  "ours /S, x86_64|run|$(win "$REPO/$OURS64/app/installer.exe")|/S"
  "NSIS silent, x86_64|run|$(win "$D/nsis-amd64-unicode-silent.exe")|/S"
  "NSIS progress page, x86_64|run|$(win "$D/nsis-amd64-unicode-progress.exe")|"
  "floor, x86_64|run|$(win "$REPO/build/bench-bin/win/extract_floor.exe")|$(win "$D/payload.zip") C:\\floor-bench"
  "ours LZMA /S, x86_64|run|$(win "$D/ours-lzma-x64.exe")|/S"
  "NSIS LZMA silent, x86_64|run|$(win "$D/nsis-amd64-unicode-lzma.exe")|/S"
  "NSIS solid LZMA silent, x86_64|run|$(win "$D/nsis-amd64-unicode-solid-lzma.exe")|/S"
  "floor LZMA, x86_64|run|$(win "$REPO/build/bench-bin/win/extract_floor.exe")|$(win "$D/payload-lzma.zip") C:\\floor-bench"
  "ours, i686|drive|$(win "$D/ours-i686.exe")|"
  "ours /S, i686|run|$(win "$D/ours-i686.exe")|/S"
  "NSIS silent, i686|run|$(win "$D/nsis-x86-unicode-silent.exe")|/S"
  "NSIS progress page, i686|run|$(win "$D/nsis-x86-unicode-progress.exe")|"
  "floor, i686|run|$(win "$REPO/build/bench-bin/win32/extract_floor.exe")|$(win "$D/payload.zip") C:\\floor-bench"
  "ours LZMA /S, i686|run|$(win "$D/ours-lzma-i686.exe")|/S"
  "NSIS LZMA silent, i686|run|$(win "$D/nsis-x86-unicode-lzma.exe")|/S"
  "NSIS solid LZMA silent, i686|run|$(win "$D/nsis-x86-unicode-solid-lzma.exe")|/S"
  "floor LZMA, i686|run|$(win "$REPO/build/bench-bin/win32/extract_floor.exe")|$(win "$D/payload-lzma.zip") C:\\floor-bench"
)
# PEERS=regex: only the peers whose names match (a quicker partial run).
if [ -n "${PEERS:-}" ]; then
  chosen=()
  for peer in "${peers[@]}"; do [[ ${peer%%|*} =~ $PEERS ]] && chosen+=("$peer"); done
  peers=("${chosen[@]}")
fi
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
