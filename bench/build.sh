#!/usr/bin/env bash
# Builds the benchmark programs into build/bench-bin:
#   win/extract_engine.exe    the extraction engine (x86_64, same flags as the installer)
#   win32/extract_engine.exe  the same for i686, the shipped target
#   win/miniunz.exe           minizip's miniunz, same toolchain, flags and zlib
#   win/extract_floor.exe     in-memory inflate (or LZMA decoding) plus one write per file
#   win32/extract_floor.exe   the same for i686
#   native/extract_engine     the engine built natively (POSIX file seam, host zlib)
# The engine's Windows libraries come from build/bench-x64 and build/bench-i686
# (configured here). The Windows programs are linked as the installer is:
# link-time optimised, with the installer's zlib (inflate and CRC-32 only).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=$ROOT/build/bench-bin
MINIZIP=$ROOT/.deps/minizip
mkdir -p "$OUT/win" "$OUT/win32" "$OUT/native"
cd "$ROOT"
FLAGS=(-Os -ffunction-sections -fdata-sections -flto -static -Wl,--gc-sections)
for target in x64:x86_64-w64-mingw32:win i686:i686-w64-mingw32:win32; do
  IFS=: read -r name triplet dir <<<"$target"
  build=build/bench-$name
  if [ ! -f $build/build.ninja ]; then
    cmake -S . -B $build -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE=cmake/$triplet.cmake \
      -DBUILD_TESTS=OFF >/dev/null
  fi
  cmake --build $build -j 2 --target unzip_engine >/dev/null
  $triplet-g++-posix -std=c++17 "${FLAGS[@]}" -fno-exceptions -fno-rtti -fexec-charset=GBK -I. \
    -I"$MINIZIP" bench/extract_engine.cpp $build/unzip/libunzip_engine.a \
    $build/libminizip_unzip.a $build/runtime/libruntime.a .deps/$triplet/lib/libz-inflate.a \
    .deps/$triplet/lib/liblzma-decoder.a \
    -lole32 -luser32 \
    -o "$OUT/$dir/extract_engine.exe"
done
CXX=x86_64-w64-mingw32-g++-posix
CC=x86_64-w64-mingw32-gcc-posix
ZLIB=.deps/x86_64-w64-mingw32/lib/libz-inflate.a
for target in x86_64-w64-mingw32:win i686-w64-mingw32:win32; do
  IFS=: read -r triplet dir <<<"$target"
  $triplet-g++-posix -std=c++17 "${FLAGS[@]}" -fno-exceptions -fno-rtti -I.deps/$triplet/include \
    bench/extract_floor.cpp .deps/$triplet/lib/libz-inflate.a .deps/$triplet/lib/liblzma-decoder.a \
    -o "$OUT/$dir/extract_floor.exe"
done
$CC "${FLAGS[@]}" -w -I"$MINIZIP" "$MINIZIP"/miniunz.c "$MINIZIP"/unzip.c "$MINIZIP"/ioapi.c \
  "$MINIZIP"/iowin32.c $ZLIB -o "$OUT/win/miniunz.exe"

# Native: the same engine sources with the POSIX seam, -O2 like the peers' packages.
NFLAGS=(-O2 -DNOUNCRYPT -I. -I"$MINIZIP" -I.deps/lzma-sdk)
source unzip/native_sources.sh
for src in "${MINIZIP_UNZIP_SOURCES[@]}"; do
  gcc -O2 -w -DNOUNCRYPT -I"$MINIZIP" -c "$MINIZIP/$src" -o "$OUT/native/minizip_${src%.c}.o"
done
for src in "${LZMA_DECODER_SOURCES[@]}"; do
  gcc -O2 -w -c ".deps/lzma-sdk/$src" -o "$OUT/native/lzma_${src%.c}.o"
done
g++ -std=c++17 "${NFLAGS[@]}" -fno-exceptions -fno-rtti bench/extract_engine.cpp \
  "${ENGINE_NATIVE_SOURCES[@]}" "$OUT"/native/minizip_*.o "$OUT"/native/lzma_*.o -lz -o "$OUT/native/extract_engine"
echo "built $OUT"
