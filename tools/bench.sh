#!/usr/bin/env bash
# Benchmarks against real peers; prints a markdown table of today's figures.
#   1. size: the i686 installer's code against the NSIS 3 zlib x86-unicode stub
#   2. extraction under Wine (x86_64): the engine, minizip's miniunz (same
#      toolchain, flags and zlib) and the floor (in-memory inflate + writes);
#      and the engine of the shipped i686 build under the 32-bit Wine
#   3. whole installation under Wine: the installer driven through its road
#      against NSIS installers of the same payload, silent and with their
#      progress page, x86_64 and i686 (bench/whole_install.sh)
#   4. extraction natively on Linux: the engine against unzip and bsdtar
#   5. packing: tools/pack.sh against makensis on the same folder (bench/pack_bench.py),
#      and the archive builder's peak memory on incompressible folders
#      (bench/pack_memory.sh)
#   6. download size: our installer with deflate and with LZMA against NSIS's
#      zlib, LZMA and solid LZMA installers and xz -9e of a tar, for the
#      payload and a real tree from Debian's packages (bench/download_sizes.sh)
# The payload is ~200 MB in ~2,000 files (bench/make_payload.py, seeded).
# x86_64 programs are started by the 64-bit loader directly (the `wine`
# script first runs its 32-bit part under qemu); i686 ones through `wine`.
# Usage: tools/bench.sh [runs per command, default 7] [--tiny]
#   --tiny: every benchmark once on a folder of 30 files (2 MB): CI's smoke
#   run, which keeps the commands working; its figures mean nothing.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/.." && pwd)
cd "$REPO"
RUNS=7 TINY=
for arg in "$@"; do
  case $arg in --tiny) TINY=--tiny ;; *) RUNS=$arg ;; esac
done
tools/setup.sh >/dev/null
B=$REPO/build/bench-bin
D=$REPO/build/bench-data
W64=/usr/lib/wine/wine64
bench/build.sh >/dev/null
mkdir -p "$D"
if [ -n "$TINY" ]; then
  D=$D/tiny
  [ -f "$D/payload.zip" ] || python3 bench/make_payload.py "$D/payload" "$D/payload.zip" --files 30 --megabytes 2
else
  [ -f "$D/payload.zip" ] || python3 bench/make_payload.py "$D/payload" "$D/payload.zip"
fi

# --- 1. size -----------------------------------------------------------------
if [ ! -f build/bench-i686/build.ninja ]; then
  cmake -S . -B build/bench-i686 -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake \
    -DBUILD_TESTS=OFF >/dev/null
fi
cmake --build build/bench-i686 -j 2 --target installer >/dev/null
echo "### Size (i686)"
echo
echo "| what | bytes | share / ratio |"
echo "|---|---:|---|"
python3 bench/size_report.py build/bench-i686/app/installer.exe build/bench-i686/app/installer.map \
  /usr/share/nsis/Stubs/zlib-x86-unicode
echo

# --- 2. extraction under Wine ------------------------------------------------
export WINEPREFIX=$REPO/build/bench-x64/wineprefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
tools/wine-prefix.sh "$WINEPREFIX"
wineserver -p 2>/dev/null || true  # already up is fine
trap 'wineserver -k 2>/dev/null || true' EXIT
ZD=Z:$D  # Windows path with "/": hyperfine -N splits commands like a shell
files=$(unzip -Z1 "$D/payload.zip" | grep -vc '/$')
bytes=$(du -sb "$D/payload" | cut -f1)
prep="sh -c 'rm -rf $D/out && mkdir -p $D/out'"
hyperfine -N --runs "$RUNS" --warmup 1 --prepare "$prep" --export-json "$D/wine.json" \
  -n "engine (ours)" "$W64 $B/win/extract_engine.exe $ZD/payload.zip $ZD/out" \
  -n "engine (ours, i686)" "wine $B/win32/extract_engine.exe $ZD/payload.zip $ZD/out" \
  -n "miniunz" "$W64 $B/win/miniunz.exe -x -o $ZD/payload.zip -d $ZD/out" \
  -n "floor" "$W64 $B/win/extract_floor.exe $ZD/payload.zip $ZD/out" >/dev/null 2>&1
echo "### Extraction under Wine, x86_64 and i686 ($files files, $((bytes / 1048576)) MB unpacked, $(( $(stat -c %s "$D/payload.zip") / 1048576 )) MB archive)"
echo
echo "| program | median | range | runs | vs miniunz | vs floor |"
echo "|---|---:|---:|---:|---:|---:|"
python3 bench/timing.py "$D/wine.json" miniunz floor
echo

# --- 3. whole installation -----------------------------------------------------
bench/whole_install.sh "$RUNS" $TINY
echo

# --- 4. native extraction ------------------------------------------------------
hyperfine -N --runs "$RUNS" --warmup 1 --prepare "$prep" --export-json "$D/native.json" \
  -n "engine (ours, native)" "$B/native/extract_engine $D/payload.zip $D/out" \
  -n "unzip" "unzip -q -o $D/payload.zip -d $D/out" \
  -n "bsdtar" "bsdtar -xf $D/payload.zip -C $D/out" >/dev/null 2>&1
echo "### Extraction natively on Linux (same archive)"
echo
echo "| program | median | range | runs | vs unzip |"
echo "|---|---:|---:|---:|---:|"
python3 bench/timing.py "$D/native.json" unzip
rm -rf "$D/out"
echo

# --- 5. packing -------------------------------------------------------------------
python3 bench/pack_bench.py --runs "$RUNS" $TINY
echo
echo "### Packing memory (tools/zippack, deflate, incompressible data)"
echo
echo "| folder | archive | peak memory | time |"
echo "|---|---:|---:|---:|"
cmake --build build/bench-x64 -j 2 --target zippack >/dev/null
bench/pack_memory.sh build/bench-x64/host/zippack "$(( RUNS < 3 ? RUNS : 3 ))" $TINY
echo

# --- 6. download size ------------------------------------------------------------
# The payload's installers are those of the whole installation (section 3).
SIZE=full; [ -z "$TINY" ] || SIZE=tiny
REAL=build/bench-data/real-tree-$SIZE
[ -d "$REAL/tree" ] || bench/make_real_tree.sh "$REAL/tree" "Zorvane工具11" $TINY
for what in "the benchmark payload:build/bench-data/whole-$SIZE/payload:build/bench-data/whole-$SIZE" \
            "a real tree (bench/make_real_tree.sh):$REAL/tree:$REAL"; do
  IFS=: read -r title tree dir <<<"$what"
  echo "### Download size, $title ($(find "$tree" -type f | wc -l) files, $(( $(du -sb "$tree" | cut -f1) / 1000000 )) MB)"
  echo
  echo "| installer of the same tree | bytes | vs ours deflate |"
  echo "|---|---:|---:|"
  bench/download_sizes.sh "$REPO/$tree" "Zorvane工具11" "$REPO/$dir"
  echo
done
