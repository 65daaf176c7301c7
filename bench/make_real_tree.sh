#!/usr/bin/env bash
# A real product tree from files that ship with Debian, for the download-size
# benchmark: Wine's 32-bit Windows DLLs and programs whose names start with a
# to k (package libwine:i386, about 236 files and 207 MB of PE images) in
# bin/, and NSIS's language, header and picture files (package nsis-common,
# about 235 files) in lang/, include/ and pictures/, with Wine's notepad.exe
# as the product's program at the top. The same packages give the same tree.
# Usage: bench/make_real_tree.sh FOLDER PROGRAM_NAME (without .exe) [--tiny]
#   --tiny: Wine's files starting with z only (CI's smoke run)
set -euo pipefail
OUT=$1 PROGRAM=$2 LETTERS=a-k
[ "${3:-}" != --tiny ] || LETTERS=z
WINE=/usr/lib/i386-linux-gnu/wine/i386-windows
NSIS=/usr/share/nsis/Contrib
[ -f "$WINE/notepad.exe" ] && [ -d "$NSIS" ] || { echo "make_real_tree.sh: needs wine32 and nsis" >&2; exit 1; }
rm -rf "$OUT"
mkdir -p "$OUT/bin" "$OUT/lang" "$OUT/include" "$OUT/pictures"
cp "$WINE/notepad.exe" "$OUT/$PROGRAM.exe"
cp "$WINE"/[$LETTERS]*.dll "$OUT/bin/"
cp "$WINE"/[$LETTERS]*.exe "$OUT/bin/" 2>/dev/null || true
find "$NSIS" -type f -name '*.nlf' -exec cp {} "$OUT/lang/" \;
find "$NSIS" -type f -name '*.nsh' -exec cp {} "$OUT/include/" \;
find "$NSIS" -type f \( -name '*.bmp' -o -name '*.ico' \) -exec cp --backup=numbered {} "$OUT/pictures/" \;
# Names the installer takes: numbered backups (name.bmp.~1~) become name-1.bmp.
for f in "$OUT"/pictures/*~; do
  [ -e "$f" ] || continue
  n=${f##*.~}; n=${n%\~}; base=${f%.~*}
  mv "$f" "${base%.*}-$n.${base##*.}"
done
chmod -R u+rw,go+r "$OUT"
