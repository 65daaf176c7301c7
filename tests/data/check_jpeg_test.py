#!/usr/bin/env python3
"""tools/check_jpeg.py against the project's pictures and against pictures
the installer's decoder cannot show, made from the start picture with the
build machine's libjpeg-turbo tools (jpegtran, djpeg, cjpeg) or by changing
a byte of its frame header.

Usage: check_jpeg_test.py SOURCE_ROOT
"""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(sys.argv[1])
sys.path.insert(0, os.path.join(ROOT, "tools"))
from check_jpeg import jpeg_problem  # noqa: E402

START = os.path.join(ROOT, "ui", "pictures", "start.jpg")
failures = []


def check(name, got, want):
    if got != want:
        failures.append(f"{name}: got {got!r}, want {want!r}")


def tool(*args, data=None):
    return subprocess.run(args, input=data, check=True, stdout=subprocess.PIPE).stdout


def with_frame_byte(data, offset, value):
    """`data` with one byte of its SOF0 segment (offset from the marker) changed."""
    at = data.index(b"\xff\xc0")
    return data[:at + offset] + bytes((value,)) + data[at + offset + 1:]


def main():
    start = open(START, "rb").read()

    # The pictures the installer carries, at the sizes it shows them.
    for path, size in [("ui/pictures/logo.jpg", (424, 534)), ("ui/pictures/start.jpg", (220, 80)),
                       ("ui/pictures/start_hot.jpg", (220, 80)), ("data/finish.jpg", (220, 80))]:
        check(path, jpeg_problem(open(os.path.join(ROOT, path), "rb").read(), size), None)

    with tempfile.TemporaryDirectory() as tmp:
        scans = os.path.join(tmp, "scans.txt")
        with open(scans, "w") as f:
            f.write("0;\n1;\n2;\n")
        grey = tool("cjpeg", "-grayscale", "-baseline", data=tool("djpeg", "-ppm", START))
        cases = [
            ("grey baseline", grey, None, None),
            ("no size asked", start, None, None),
            ("other size", start, (220, 81), "it is 220 x 80 pixels, not 220 x 81"),
            ("progressive", tool("jpegtran", "-progressive", START), None,
             "it is a progressive JPEG, not a baseline one"),
            ("arithmetic", tool("jpegtran", "-arithmetic", START), None,
             "it is an arithmetic-coded sequential JPEG, not a baseline one"),
            ("one scan per component", tool("jpegtran", "-scans", scans, START), None,
             "its components are coded in several scans, not one interleaved scan"),
            ("extended sequential", with_frame_byte(start, 1, 0xC1), None,
             "it is an extended sequential JPEG, not a baseline one"),
            ("12-bit samples", with_frame_byte(start, 4, 12), None,
             "it has 12-bit samples, not 8-bit"),
            ("four components", with_frame_byte(start, 9, 4), None,
             "it has 4 colour components; only 1 (grey) or 3 (colour) decode"),
            ("chroma wider than luma", with_frame_byte(start, 14, 0x32), None,
             "its sampling factors are not whole multiples of each other"),
            ("cut inside the image data", start[:len(start) // 2], None,
             "it ends inside its image data"),
            ("not a JPEG", b"\x89PNG\r\n\x1a\n" + bytes(100), None,
             "it is not a JPEG file (no start-of-image marker)"),
            ("headers only", start[:start.index(b"\xff\xda")] + b"\xff\xd9", None, "it has no image"),
        ]
        for name, data, size, want in cases:
            check(name, jpeg_problem(data, size), want)

        # The command line: exit code, and the file and reason on stderr.
        progressive = os.path.join(tmp, "progressive.jpg")
        with open(progressive, "wb") as f:
            f.write(cases[3][1])
        script = os.path.join(ROOT, "tools", "check_jpeg.py")
        for args, code, message in [
                ([START, "220x80"], 0, ""),
                ([START, "200x80"], 1, f"{START}: the installer cannot show this picture: "
                                       "it is 220 x 80 pixels, not 200 x 80\n"),
                ([progressive], 1, f"{progressive}: the installer cannot show this picture: "
                                   "it is a progressive JPEG, not a baseline one\n")]:
            run = subprocess.run([sys.executable, script, *args], stderr=subprocess.PIPE, text=True)
            check(f"check_jpeg.py {' '.join(args)}", (run.returncode, run.stderr), (code, message))

    for failure in failures:
        print(failure)
    print(f"{'FAILED' if failures else 'passed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
