#!/usr/bin/env python3
"""Tells whether a file is a JPEG that the installer's decoder can show.

The rule is decided in one place, tools/picture/picture_rule.cpp, with the
build machine's libjpeg: baseline JPEGs only (Huffman-coded, 8-bit,
sequential, all components in one interleaved scan), grey or colour. This
script runs that rule's program, check_picture: the one CHECK_PICTURE names,
or else one it compiles once into build/host-tools (the host's C++ compiler
and libjpeg, which tools/setup.sh installs).

Usage: check_jpeg.py FILE [WIDTHxHEIGHT]
Exits 0 when FILE is such a JPEG (of that size, when given); otherwise
prints why not and exits 1.

From Python: jpeg_problem(data, size=None) answers None or the reason.
"""
import os
import subprocess
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCES = [os.path.join(REPO, "tools", "picture", name)
           for name in ("check_picture.cpp", "picture_rule.cpp", "picture_rule.h")]
LEAD = "the installer cannot show this picture: "


def checker():
    """The check_picture program, compiled first when missing or older than its sources."""
    if os.environ.get("CHECK_PICTURE"):
        return os.environ["CHECK_PICTURE"]
    program = os.path.join(REPO, "build", "host-tools", "check_picture")
    newest = max(os.path.getmtime(s) for s in SOURCES)
    if not os.path.exists(program) or os.path.getmtime(program) < newest:
        os.makedirs(os.path.dirname(program), exist_ok=True)
        partial = f"{program}.{os.getpid()}"
        subprocess.run(["c++", "-std=c++17", "-O2", "-I" + REPO, "-o", partial,
                        *[s for s in SOURCES if s.endswith(".cpp")], "-ljpeg"], check=True)
        os.replace(partial, program)
    return program


def run(path, size=None, role=None):
    """(exit code, message) of check_picture on the file `path`."""
    args = [checker(), path]
    if size:
        args.append(f"{size[0]}x{size[1]}")
        if role:
            args.append(role)
    result = subprocess.run(args, stderr=subprocess.PIPE, text=True)
    return result.returncode, result.stderr


def jpeg_problem(data, size=None):
    """None when `data` is a picture the installer shows (of `size`, a (width,
    height) pair, when given); otherwise why it is not, in a few words."""
    with tempfile.NamedTemporaryFile(suffix=".jpg") as f:
        f.write(data)
        f.flush()
        code, message = run(f.name, size)
    if code == 0:
        return None
    if LEAD not in message:
        raise RuntimeError(f"check_picture failed: {message}")
    return message.split(LEAD, 1)[1].rstrip("\n")


def main(argv):
    if len(argv) not in (2, 3):
        print("usage: check_jpeg.py FILE [WIDTHxHEIGHT]", file=sys.stderr)
        return 2
    size = None
    if len(argv) == 3:
        try:
            size = tuple(int(n) for n in argv[2].lower().split("x"))
            assert len(size) == 2
        except (ValueError, AssertionError):
            print(f"size must be WIDTHxHEIGHT, not {argv[2]}", file=sys.stderr)
            return 2
    code, message = run(argv[1], size)
    sys.stderr.write(message)
    return code


if __name__ == "__main__":
    sys.exit(main(sys.argv))
