#!/usr/bin/env bash
# Runs a command with the default install folder of the test Wine prefix,
# C:\Zorvane软件\Zorvane工具11, made a link to the empty folder C:\link-target
# (a Unix symbolic link, which Wine shows as a reparse point), and removes
# both afterwards. Usage: with_link.sh command...  (the prefix is taken from
# WINEPREFIX or from the wine-run.sh given as the command)
set -euo pipefail
prefix=${WINEPREFIX:-$(sed -n 's/^export WINEPREFIX=\${WINEPREFIX:-\(.*\)}$/\1/p' "$1")}
company=$prefix/drive_c/Zorvane软件
target=$prefix/drive_c/link-target
mkdir -p "$company" "$target"
ln -sfn "$target" "$company/Zorvane工具11"
status=0
"$@" || status=$?
rm -f "$company/Zorvane工具11"
rmdir "$company" 2>/dev/null || true
rm -rf "$target"
exit $status
