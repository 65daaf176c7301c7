#!/usr/bin/env bash
# Builds the fuzz target natively with clang: libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer over the archive item reader, the extraction
# engine, minizip's unzip functions and the LZMA SDK's decoder (host zlib).
# No CMake.
# Usage: tests/fuzz/build.sh [output folder, default build/fuzz]
# Produces <out>/fuzz_archive and the seed corpus <out>/seeds.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${1:-$ROOT/build/fuzz}
MINIZIP=$ROOT/.deps/minizip
LZMA_SDK=$ROOT/.deps/lzma-sdk
[ -f "$MINIZIP/unzip.c" ] && [ -f "$LZMA_SDK/LzmaDec.c" ] ||
  { echo "minizip or LZMA SDK sources missing: run tools/setup.sh" >&2; exit 1; }
mkdir -p "$OUT/obj"
SAN=(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1)
CXXFLAGS=(-std=c++17 -Wall -Wextra -fno-exceptions -fno-rtti -I"$ROOT" -I"$MINIZIP" -I"$LZMA_SDK" -DNOUNCRYPT
          "${SAN[@]}" -fsanitize=fuzzer-no-link)
objects=()
# Everything is compiled every time (a few seconds): no stale object after a
# header change.
compile() {  # compile <compiler> <source> <object> <flags...>
  local cc=$1 src=$2 obj=$3; shift 3
  "$cc" "$@" -c "$src" -o "$obj"
  objects+=("$obj")
}
source "$ROOT/unzip/native_sources.sh"
for src in "${ENGINE_NATIVE_SOURCES[@]}" tests/fuzz/fuzz_archive.cpp; do
  compile clang++ "$ROOT/$src" "$OUT/obj/$(basename "${src%.cpp}").o" "${CXXFLAGS[@]}"
done
for src in "${MINIZIP_UNZIP_SOURCES[@]}"; do
  compile clang "$MINIZIP/$src" "$OUT/obj/minizip_${src%.c}.o" -w -DNOUNCRYPT -I"$MINIZIP" \
    "${SAN[@]}" -fsanitize=fuzzer-no-link
done
for src in "${LZMA_DECODER_SOURCES[@]}"; do
  compile clang "$LZMA_SDK/$src" "$OUT/obj/lzma_${src%.c}.o" -w "${SAN[@]}" -fsanitize=fuzzer-no-link
done
clang++ "${SAN[@]}" -fsanitize=fuzzer "${objects[@]}" -lz -o "$OUT/fuzz_archive"
python3 "$ROOT/tests/fuzz/make_seeds.py" "$OUT/seeds"
echo "built $OUT/fuzz_archive, seeds in $OUT/seeds"
