#!/usr/bin/env python3
"""Fails when two source files of one folder call each other in a loop.

Reads the folder's object files with nm: what each defines and what it
leaves undefined. The objects must be built without inlining and with line
information (-O0 -fno-inline -gdwarf-4), so that a call through a header's
inline function stays a call: the function is then compiled into the
caller's object, and nm -l places its definition in the header (DWARF 4:
from GCC 12's default DWARF 5, binutils 2.40's nm names the including .cpp
for a header's function instead). A symbol belongs to the file its
definition lies in; a header's symbols to the .cpp of the same name beside
it.

A file calls another when its object uses (leaves undefined, or holds a
copy of) a symbol that belongs to the other. The loops are the strongly
connected parts of that graph; each is named with its files and the symbols
that join them.

    call_loops.py --nm NM --root SOURCE_ROOT --folder ui OBJECT...
"""
import argparse
import os
import re
import subprocess
import sys

# "ADDRESS TYPE NAME\tFILE:LINE"; undefined symbols have no address, and a
# symbol without line information no tab.
NM_LINE = re.compile(r"^(?:[0-9a-fA-F]+)?\s+([A-Za-z])\s+(.+?)(?:\t(.+):\d+)?$")


def object_source(obj, folder):
    """The source file an object was compiled from: CMake names objects
    <name>.cpp.obj (.o elsewhere)."""
    name = os.path.basename(obj)
    for suffix in (".obj", ".o"):
        if name.endswith(suffix):
            name = name[: -len(suffix)]
            break
    return f"{folder}/{name}"


def read_symbols(nm, obj, root):
    """(defined, undefined) of an object's external symbols: defined maps a
    name to the file its definition lies in (relative to root, or None when
    nm gives no line), undefined is a set of names."""
    out = subprocess.run([nm, "-l", "-g", "-C", obj], check=True, capture_output=True,
                         text=True).stdout
    defined, undefined = {}, set()
    for line in out.splitlines():
        m = NM_LINE.match(line)
        if not m:
            continue
        kind, name, where = m.groups()
        if kind == "U":
            undefined.add(name)
        else:
            defined[name] = os.path.relpath(os.path.realpath(where), root) if where else None
    return defined, undefined


def owner_of_file(path, sources):
    """The node a source or header belongs to: a header's own .cpp when the
    folder has one."""
    stem, ext = os.path.splitext(path)
    if ext != ".cpp" and stem + ".cpp" in sources:
        return stem + ".cpp"
    return path


def build_graph(symbols, folder):
    """calls[a][b] = the symbols through which file a calls file b."""
    sources = set(symbols)
    inside = folder.rstrip("/") + "/"
    definers = {}  # symbol -> how many objects define it
    for defined, _ in symbols.values():
        for name in defined:
            definers[name] = definers.get(name, 0) + 1
    owners = {}  # symbol -> the file it belongs to, for symbols of the folder
    for source, (defined, _) in symbols.items():
        for name, where in defined.items():
            if where is None:
                # No line (data): it belongs to the one object that defines
                # it; copies in several objects stay unowned.
                if definers[name] == 1:
                    owners[name] = source
            elif where.startswith(inside):
                owners[name] = owner_of_file(where, sources)
    calls = {source: {} for source in sources}
    for source, (defined, undefined) in symbols.items():
        for name in sorted(undefined | set(defined)):
            owner = owners.get(name)
            if owner and owner != source:
                calls[source].setdefault(owner, []).append(name)
    return calls


def loops(calls):
    """The strongly connected parts of more than one file (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(calls.get(v, {})):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                part.append(w)
                if w == v:
                    break
            if len(part) > 1:
                found.append(sorted(part))

    for v in sorted(calls):
        if v not in index:
            visit(v)
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--nm", required=True)
    parser.add_argument("--root", required=True, help="the source tree the paths are relative to")
    parser.add_argument("--folder", required=True, help="the folder whose files are checked")
    parser.add_argument("objects", nargs="+")
    args = parser.parse_args()
    root = os.path.realpath(args.root)

    symbols = {}
    for obj in args.objects:
        defined, undefined = read_symbols(args.nm, obj, root)
        source = object_source(obj, args.folder)
        # Without line information every call through an inline function
        # would go unseen: refuse rather than pass.
        if defined and all(where is None for where in defined.values()):
            print(f"{source}: no line information in {obj} (built without -g or with -flto?)")
            return 2
        symbols[source] = defined, undefined

    calls = build_graph(symbols, args.folder)
    edges = sum(len(targets) for targets in calls.values())
    found = loops(calls)
    for part in found:
        print("files that call each other in a loop: " + ", ".join(part))
        for a in part:
            for b in part:
                if b in calls[a]:
                    names = calls[a][b]
                    more = f" and {len(names) - 3} more" if len(names) > 3 else ""
                    print(f"  {a} -> {b}: {', '.join(names[:3])}{more}")
    if found:
        return 1
    if len(symbols) > 1 and edges == 0:
        print(f"no calls between the {len(symbols)} files of {args.folder}/ found: nothing checked")
        return 2
    print(f"{len(symbols)} files of {args.folder}/, {edges} links from a calling to a called file, "
          "no loop")
    return 0


if __name__ == "__main__":
    sys.exit(main())
