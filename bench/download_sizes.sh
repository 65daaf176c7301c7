#!/usr/bin/env bash
# The download a user gets for one product tree: our installer (i686, as
# tools/pack.sh writes it) with deflate and with LZMA, NSIS installers of the
# same tree (x86-unicode stub: zlib, LZMA per file, solid LZMA with a 64 MB
# dictionary, bench/nsis_install.nsi) and, as the floor that one solid
# stream reaches, `xz -9e` of a tar of the tree. Installers already in DIR
# (named as bench/whole_install.sh names them) are used when newer than the
# tree. Prints markdown table rows: | what | bytes | vs ours deflate |.
# Usage: bench/download_sizes.sh TREE PROGRAM_NAME DIR
set -euo pipefail
REPO=$(cd "$(dirname "$0")/.." && pwd)
TREE=$1 PRODUCT=$2 DIR=$3
mkdir -p "$DIR"
fresh() { [ -f "$1" ] && [ -z "$(find "$TREE" -newer "$1" | head -1)" ]; }
fresh "$DIR/ours-i686.exe" || "$REPO/tools/pack.sh" "$TREE" -o "$DIR/ours-i686.exe" -q >/dev/null
fresh "$DIR/ours-lzma-i686.exe" || "$REPO/tools/pack.sh" "$TREE" -o "$DIR/ours-lzma-i686.exe" -q --compression lzma >/dev/null
for variant in silent lzma solid-lzma; do
  out=$DIR/nsis-x86-unicode-$variant.exe
  fresh "$out" && [ "$out" -nt "$REPO/bench/nsis_install.nsi" ] && continue
  defines=(-DPAYLOAD="$TREE" -DPRODUCT="$PRODUCT" -DOUTFILE="$out" -DTARGET=x86-unicode)
  [ $variant = silent ] || defines+=(-DCOMPRESSOR=$variant)
  makensis -V1 "${defines[@]}" "$REPO/bench/nsis_install.nsi" >/dev/null
done
if ! fresh "$DIR/tree.tar.xz"; then
  tar -C "$TREE" --sort=name --mtime=@0 --owner=0 --group=0 -cf - . | xz -9e -T1 > "$DIR/tree.tar.xz"
fi
base=$(stat -c %s "$DIR/ours-i686.exe")
row() {
  local bytes
  bytes=$(stat -c %s "$2")
  printf '| %s | %s | %s |\n' "$1" "$(sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$bytes")" \
    "$(python3 -c "print(f'{$bytes / $base:.2f}x')")"
}
row "ours, deflate (tools/pack.sh)" "$DIR/ours-i686.exe"
row "ours, LZMA (tools/pack.sh --compression lzma)" "$DIR/ours-lzma-i686.exe"
row "NSIS, zlib" "$DIR/nsis-x86-unicode-silent.exe"
row "NSIS, LZMA per file" "$DIR/nsis-x86-unicode-lzma.exe"
row "NSIS, solid LZMA (64 MB dictionary)" "$DIR/nsis-x86-unicode-solid-lzma.exe"
row "xz -9e of a tar of the tree (one solid stream, no installer)" "$DIR/tree.tar.xz"
