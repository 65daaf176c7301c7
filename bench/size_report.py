#!/usr/bin/env python3
"""Where the bytes of the i686 installer go, from its linker map.

Usage: size_report.py INSTALLER.exe INSTALLER.map NSIS_STUB [--functions N]
Prints markdown rows: the installer, its embedded data (archive and
pictures), its code (the rest), the NSIS stub, then one row per origin of
the code. Sizes are those of the linked sections as laid out in memory;
zero-filled data (.bss) takes no room in the file and is not counted. What no
section accounts for (PE headers, section alignment) gets a row of its own,
so that the origins add up to the code.

The installer is linked with link-time optimisation: its compiled code comes
out of the compiler's link step (the map's *.ltrans.o files), one section
per function or variable, named after it. Those are attributed by name: C++
names are ours (libjpeg and minizip are C), C names are looked up among the
names that libjpeg's and minizip's sources define. A library function that
was inlined counts where it was inlined (decodeJpeg holds much of libjpeg's
set-up); unnamed constants of that step (string literals, jump tables) are
counted apart.

--functions N also lists the N largest functions and variables of our code.
"""
import os
import re
import subprocess
import sys

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# By the file that a section comes from (non-optimised inputs).
ORIGINS = [
    ("embedded archive and pictures", re.compile(r"embedded(_data)?|embedded\.S")),
    ("zlib", re.compile(r"/libz(-inflate)?\.a\(")),
    ("LZMA decoder (LZMA SDK)", re.compile(r"/liblzma-decoder\.a\(")),
    ("minizip", re.compile(r"libminizip_unzip\.a\(")),
    ("libjpeg", re.compile(r"/libjpeg\.a\(")),
    ("C++ runtime (libstdc++, libsupc++)", re.compile(r"libstdc\+\+|libsupc\+\+")),
    ("compiler support (libgcc, libgcc_eh)", re.compile(r"libgcc")),
    ("C runtime, threads and import stubs (mingw-w64)", re.compile(r"/usr/")),
    ("base relocations", re.compile(r"^dll stuff$")),
    ("resources (icon, manifest, version)", re.compile(r"\.res(\.obj)?$|\.rc\.")),
]
OURS = "our code"
UNNAMED = "unnamed constants of the optimised code"
LAYOUT = "PE headers and section alignment"
# The C libraries compiled with link-time optimisation, and their sources.
C_LIBRARIES = [
    ("libjpeg", os.path.join(REPO, ".deps", "build", "libjpeg-src"), r"j\w+\.[ch]$"),
    ("minizip", os.path.join(REPO, ".deps", "minizip"), r"(unzip|ioapi)\.[ch]$"),
]
# Suffixes GCC gives to local and specialised copies of a function.
CLONE = re.compile(r"(\.(lto_priv|constprop|isra|part|cold|localalias)(\.\d+)?)+$")
IDENTIFIER = re.compile(r"[A-Za-z_]\w*")


def library_names():
    """Every identifier in each C library's sources, and which libraries use it."""
    names = {}
    for library, folder, pattern in C_LIBRARIES:
        if not os.path.isdir(folder):
            sys.exit(f"{folder} is missing: run tools/setup.sh")
        for file in os.listdir(folder):
            if re.match(pattern, file):
                text = open(os.path.join(folder, file), errors="replace").read()
                for word in set(IDENTIFIER.findall(text)):
                    names.setdefault(word, set()).add(library)
    return names


def optimised_origin(section, names):
    """Origin of a section of the link-time-optimised code, by its name."""
    if "$" not in section:
        return UNNAMED
    symbol = CLONE.sub("", section.split("$", 1)[1])
    if symbol.startswith("_Z"):
        return OURS
    libraries = names.get(symbol, set())
    return min(libraries) if len(libraries) == 1 else OURS


def sections(map_path):
    """(section, size, input file) of every section that occupies the file."""
    text = open(map_path, errors="replace").read()
    text = text[text.find("Linker script and memory map"):]
    # " .sect  0xADDR  0xSIZE file", the name sometimes alone on its line
    line_re = re.compile(r"^ (\.[^\s]+)\s*\n?\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$", re.M)
    for m in line_re.finditer(text):
        name, size, path = m.group(1), int(m.group(2), 16), m.group(3).strip()
        if size == 0 or name.startswith((".bss", ".debug", ".stab", ".comment")):
            continue
        yield name, size, path


def demangle(symbols):
    try:
        run = subprocess.run(["c++filt"], input="\n".join(symbols), capture_output=True, text=True)
        return run.stdout.splitlines() if run.returncode == 0 else symbols
    except OSError:
        return symbols


def main():
    args = sys.argv[1:]
    functions = 0
    if "--functions" in args:
        at = args.index("--functions")
        functions = int(args[at + 1])
        del args[at:at + 2]
    exe, map_path, stub = args
    names = library_names()
    sizes, ours = {}, {}
    for name, size, path in sections(map_path):
        if ".ltrans" in path:
            where = optimised_origin(name, names)
        else:
            where = next((o for o, pattern in ORIGINS if pattern.search(path)), OURS)
        sizes[where] = sizes.get(where, 0) + size
        if where == OURS and "$" in name:
            symbol = CLONE.sub("", name.split("$", 1)[1])
            ours[symbol] = ours.get(symbol, 0) + size

    total = os.path.getsize(exe)
    embedded = sizes.pop("embedded archive and pictures", 0)
    code = total - embedded
    sizes[LAYOUT] = code - sum(sizes.values())
    stub_size = os.path.getsize(stub)
    print(f"| i686 installer .exe | {total:,} | |")
    print(f"| embedded archive and pictures | {embedded:,} | |")
    print(f"| **installer code** (exe minus embedded data) | **{code:,}** | {code / stub_size:.2f}x the NSIS stub |")
    print(f"| NSIS 3 stub {os.path.basename(stub)} | {stub_size:,} | 1.00x |")
    for name, size in sorted(sizes.items(), key=lambda kv: -kv[1]):
        print(f"| &nbsp;&nbsp;of the code: {name} | {size:,} | {size / code:.0%} |")
    if functions:
        largest = sorted(ours.items(), key=lambda kv: -kv[1])[:functions]
        print()
        print("| largest of our code | bytes |")
        print("|---|---:|")
        for (symbol, size), readable in zip(largest, demangle([s for s, _ in largest])):
            print(f"| `{readable}` | {size:,} |")


if __name__ == "__main__":
    main()
