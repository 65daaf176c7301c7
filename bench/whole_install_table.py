#!/usr/bin/env python3
"""Turns the whole-installation runs (one line a run: name|start-to-exit ms
click-to-exit ms CPU ms peak KB exit code) into a markdown table of medians,
with each peer against the NSIS installers and the extraction floor of its
own build.

Usage: whole_install_table.py RESULTS.txt
"""
import statistics
import sys
from collections import OrderedDict


def main():
    runs = OrderedDict()
    for line in open(sys.argv[1], encoding="utf-8"):
        name, figures = line.rstrip("\n").split("|")
        wall, click, cpu, peak, code = (float(f) for f in figures.split())
        if code != 0:
            sys.exit(f"{name}: exit code {code:.0f}")
        runs.setdefault(name, []).append((wall, click, cpu, peak))

    def median(name, k):
        return statistics.median(r[k] for r in runs[name])

    def against(name, reference):
        return f"{median(name, 0) / median(reference, 0):.2f}x" if reference in runs else ""

    print("| installer | start to exit | range | click to exit | CPU | peak memory | runs "
          "| vs NSIS silent | vs NSIS LZMA silent | vs NSIS progress page | vs floor |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for name, rs in runs.items():
        build = name.split(", ")[1]
        walls = [r[0] for r in rs]
        click = median(name, 1)
        cells = [name, f"{median(name, 0) / 1000:.2f} s",
                 f"{min(walls) / 1000:.2f}-{max(walls) / 1000:.2f} s",
                 f"{click / 1000:.2f} s" if click else "",
                 f"{median(name, 2) / 1000:.2f} s", f"{median(name, 3) / 1024:.1f} MB", str(len(rs))]
        # Each against the floor of the same archive: the LZMA one for LZMA.
        floor = f"floor LZMA, {build}" if "LZMA" in name else f"floor, {build}"
        for reference in (f"NSIS silent, {build}", f"NSIS LZMA silent, {build}",
                          f"NSIS progress page, {build}", floor):
            cells.append(against(name, reference))
        print("| " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
