#!/usr/bin/env bash
# Line and branch coverage of the reader and the engine reached by a fuzz
# corpus: builds the target with clang's source-based coverage (no
# sanitizers), replays the corpus once and prints llvm-cov's report.
# Usage: tests/fuzz/coverage.sh CORPUS_FOLDER [output folder, default build/fuzz-coverage]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
CORPUS=$(cd "$1" && pwd)
OUT=${2:-$ROOT/build/fuzz-coverage}
MINIZIP=$ROOT/.deps/minizip
LZMA_SDK=$ROOT/.deps/lzma-sdk
mkdir -p "$OUT"
COV=(-fprofile-instr-generate -fcoverage-mapping -O1 -g)
source "$ROOT/unzip/native_sources.sh"
sources=("${ENGINE_NATIVE_SOURCES[@]}" tests/fuzz/fuzz_archive.cpp)
minizip=()
for src in "${MINIZIP_UNZIP_SOURCES[@]}"; do
  clang -c -w -DNOUNCRYPT "${COV[@]}" -I"$MINIZIP" "$MINIZIP/$src" -o "$OUT/${src%.c}.o"
  minizip+=("$OUT/${src%.c}.o")
done
for src in "${LZMA_DECODER_SOURCES[@]}"; do
  clang -c -w "${COV[@]}" "$LZMA_SDK/$src" -o "$OUT/lzma_${src%.c}.o"
  minizip+=("$OUT/lzma_${src%.c}.o")
done
clang++ -std=c++17 -fno-exceptions -fno-rtti -DNOUNCRYPT "${COV[@]}" -fsanitize=fuzzer -I"$ROOT" -I"$MINIZIP" -I"$LZMA_SDK" \
  "${sources[@]/#/$ROOT/}" "${minizip[@]}" -lz -o "$OUT/fuzz_archive_coverage"
cd "$OUT"
LLVM_PROFILE_FILE="$OUT/replay.profraw" ./fuzz_archive_coverage -runs=0 "$CORPUS" >/dev/null 2>&1
llvm-profdata merge -sparse "$OUT/replay.profraw" -o "$OUT/replay.profdata"
llvm-cov report "$OUT/fuzz_archive_coverage" -instr-profile="$OUT/replay.profdata" \
  "$ROOT"/unzip/archive_reader.cpp "$ROOT"/unzip/zip_extractor.cpp "$ROOT"/unzip/item_record.cpp \
  "$ROOT"/unzip/item_name.cpp "$ROOT"/unzip/lzma_data.cpp "$MINIZIP/unzip.c" "$LZMA_SDK/LzmaDec.c"
