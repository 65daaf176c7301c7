#!/usr/bin/env python3
"""Packing benchmark: tools/pack.sh (at its default level and at --level 9)
against makensis on the same folder, on the same machine in the same run,
and the repeat time of packing the demo product. Prints markdown tables of
medians, ranges and ratios, and the installers' sizes.

    bench/pack_bench.py [--runs N] [--tiny]

The payload is the benchmark payload of bench/make_payload.py (about 200 MB
in 2,000 files, with the product's program), made once under
build/bench-data; --tiny packs a folder of a few small files instead (the
smoke run in CI). The peer is makensis with `SetCompressor zlib` for the
x86-unicode stub (Debian package nsis), making an installer of the same
folder with a desktop shortcut. The commands alternate run by run after one
warm-up each, with written data flushed to disk and a pause before every
run.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests"))
from windows_program import windows_program  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PACK = os.path.join(REPO, "tools", "pack.sh")
DATA = os.path.join(REPO, "build", "bench-data")
OUT = os.path.join(REPO, "build", "bench-pack")
PRODUCT = "Zorvane工具11"


def payload(tiny):
    if tiny:
        folder = os.path.join(OUT, "tiny-payload")
        shutil.rmtree(folder, ignore_errors=True)
        rng = random.Random(7)
        os.makedirs(os.path.join(folder, "数据"))
        for i in range(12):
            with open(os.path.join(folder, "数据" if i % 2 else "", f"file{i:02d}.bin"), "wb") as f:
                f.write(rng.randbytes(2000 * i) + bytes(3000 * i))
        with open(os.path.join(folder, PRODUCT + ".exe"), "wb") as f:
            f.write(windows_program(rng.randbytes(40000)))
        return folder
    folder = os.path.join(DATA, "install-payload")
    # Made again when its program is missing or not a Windows program (as an
    # older make_payload.py wrote it, which packing now refuses).
    program = os.path.join(folder, PRODUCT + ".exe")
    if not os.path.exists(program) or open(program, "rb").read(2) != b"MZ":
        shutil.rmtree(folder, ignore_errors=True)
        subprocess.run([sys.executable, os.path.join(REPO, "bench", "make_payload.py"), folder,
                        os.path.join(DATA, "install-payload.zip"), "--program", PRODUCT + ".exe"],
                       check=True)
    return folder


def nsis_script(folder):
    script = os.path.join(OUT, "setup.nsi")
    with open(script, "w", encoding="utf-8-sig") as f:  # the names are Chinese
        f.write(f"""Unicode true
Target x86-unicode
SetCompressor zlib
Name "{PRODUCT}"
OutFile "{os.path.join(OUT, 'nsis.exe')}"
InstallDir "C:\\Zorvane软件\\{PRODUCT}"
RequestExecutionLevel user
Section
  SetOutPath "$INSTDIR"
  File /r "{folder}/*"
  CreateShortcut "$DESKTOP\\{PRODUCT}.lnk" "$INSTDIR\\{PRODUCT}.exe"
SectionEnd
""")
    return script


def timed(command):
    subprocess.run(["sync"], check=True)
    time.sleep(0.5)
    start = time.monotonic()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return time.monotonic() - start


def row(name, times, reference=None):
    m = statistics.median(times)
    ratio = f"{m / statistics.median(reference):.2f}x" if reference else ""
    return f"| {name} | {m:.2f} s | {min(times):.2f}-{max(times):.2f} s | {len(times)} | {ratio} |"


def commas(n):
    return f"{n:,}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--tiny", action="store_true")
    args = parser.parse_args()
    os.makedirs(OUT, exist_ok=True)
    folder = payload(args.tiny)
    installers = {"ours": os.path.join(OUT, "ours.exe"), "ours9": os.path.join(OUT, "ours9.exe"),
                  "nsis": os.path.join(OUT, "nsis.exe")}
    commands = {"ours": [PACK, folder, "-o", installers["ours"], "-q"],
                "ours9": [PACK, folder, "-o", installers["ours9"], "--level", "9", "-q"],
                "nsis": ["makensis", "-V1", nsis_script(folder)]}
    demo_folder = os.path.join(REPO, "build", "pack", "data", "demo_product")
    demo = [PACK, demo_folder, "-o", os.path.join(OUT, "demo.exe"), "-q"]

    for command in [demo, *commands.values()]:  # warm-up; the first pack.sh run builds build/pack
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    demo_times = [timed(demo) for _ in range(args.runs)]
    times = {name: [] for name in commands}
    for _ in range(args.runs):
        for name, command in commands.items():
            times[name].append(timed(command))

    files = sum(len(f) for _, _, f in os.walk(folder))
    size = sum(os.path.getsize(os.path.join(r, n)) for r, _, f in os.walk(folder) for n in f)
    print(f"### Packing an i686 installer ({commas(files)} files, {size / 1048576:.1f} MB; "
          f"demo product: {sum(len(f) for _, _, f in os.walk(demo_folder))} files)")
    print()
    print("| command | median | range | runs | vs makensis |")
    print("|---|---:|---:|---:|---:|")
    print(row("tools/pack.sh, the demo product, after the first run", demo_times))
    names = {"ours": "tools/pack.sh", "ours9": "tools/pack.sh --level 9",
             "nsis": "makensis, SetCompressor zlib"}
    for name in commands:
        print(row(names[name] + ", the payload", times[name], times["nsis"]))
    print()
    sizes = {name: os.path.getsize(path) for name, path in installers.items()}
    print("| installer of the payload | bytes | vs NSIS |")
    print("|---|---:|---:|")
    for name in commands:
        print(f"| {names[name]} | {commas(sizes[name])} | {sizes[name] / sizes['nsis']:.4f}x |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
