#!/usr/bin/env bash
# Builds the installer's pure rules natively with clang under AddressSanitizer
# and UndefinedBehaviorSanitizer, with their table tests (GoogleTest from
# /usr/src/googletest), and runs them: a read past the end of a text, which
# Wine would let pass unnoticed, stops the run here. No CMake.
# Usage: tests/native/build_and_run.sh OUT
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=$1
GTEST=/usr/src/googletest/googletest
mkdir -p "$OUT/obj"
SAN=(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g -O1)
FLAGS=(-std=c++20 -Wall -Wextra -Werror -fno-char8_t -I"$ROOT" "${SAN[@]}")
# GoogleTest once per output folder: it does not change.
if [ ! -f "$OUT/obj/gtest.a" ]; then
  clang++ -std=c++17 -O1 -g "${SAN[@]}" -I"$GTEST/include" -I"$GTEST" -c "$GTEST/src/gtest-all.cc" -o "$OUT/obj/gtest-all.o"
  clang++ -std=c++17 -O1 -g "${SAN[@]}" -I"$GTEST/include" -I"$GTEST" -c "$GTEST/src/gtest_main.cc" -o "$OUT/obj/gtest_main.o"
  ar rcs "$OUT/obj/gtest.a" "$OUT/obj/gtest-all.o" "$OUT/obj/gtest_main.o"
fi
SOURCES=(runtime/text.cpp runtime/wide_text.cpp runtime/runtime_posix.cpp
         app/registration.cpp app/command_line.cpp app/install_rules.cpp app/running_rules.cpp
         uninstall/removal_plan.cpp
         tests/native/pure_rules_test.cpp)
objects=()
for src in "${SOURCES[@]}"; do
  obj="$OUT/obj/$(basename "${src%.cpp}").o"
  clang++ "${FLAGS[@]}" -I"$GTEST/include" -c "$ROOT/$src" -o "$obj"
  objects+=("$obj")
done
clang++ "${SAN[@]}" "${objects[@]}" "$OUT/obj/gtest.a" -lpthread -o "$OUT/pure_rules_test"
"$OUT/pure_rules_test"
