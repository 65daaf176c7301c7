#!/usr/bin/env python3
"""Tells whether a file is a JPEG that the installer's decoder can show.

The installer's libjpeg is built for baseline JPEGs only (tools/setup.sh):
Huffman-coded, 8-bit, sequential, and all components in one interleaved
scan. Progressive files, arithmetic coding, 12-bit or lossless files and
sequential files split into several scans do not decode. Grey (one
component) and colour (three) pictures decode; four-component (CMYK) ones
do not.

Usage: check_jpeg.py FILE [WIDTHxHEIGHT]
Exits 0 when FILE is such a JPEG (of that size, when given); otherwise
prints why not and exits 1.

From Python: jpeg_problem(data, size=None) answers None or the reason.
"""
import struct
import sys

# Start-of-frame markers other than baseline (0xC0), and what they mean.
OTHER_FRAMES = {
    0xC1: "extended sequential", 0xC2: "progressive", 0xC3: "lossless",
    0xC5: "differential sequential", 0xC6: "differential progressive",
    0xC7: "differential lossless", 0xC9: "arithmetic-coded sequential",
    0xCA: "arithmetic-coded progressive", 0xCB: "arithmetic-coded lossless",
    0xCD: "arithmetic-coded differential sequential",
    0xCE: "arithmetic-coded differential progressive",
    0xCF: "arithmetic-coded differential lossless",
}
SOF0, SOS, EOI = 0xC0, 0xDA, 0xD9
STANDALONE = {0x01} | set(range(0xD0, 0xD8))  # TEM, RST0-7: no length field


def frame_problem(body):
    """Checks a baseline frame header; answers (problem, width, height, components)."""
    if len(body) < 6:
        return "its frame header is cut short", 0, 0, []
    precision, height, width, count = struct.unpack(">BHHB", body[:6])
    if precision != 8:
        return f"it has {precision}-bit samples, not 8-bit", 0, 0, []
    if count not in (1, 3):
        return f"it has {count} colour components; only 1 (grey) or 3 (colour) decode", 0, 0, []
    if len(body) < 6 + 3 * count:
        return "its frame header is cut short", 0, 0, []
    components = [body[6 + 3 * i] for i in range(count)]
    factors = [(body[7 + 3 * i] >> 4, body[7 + 3 * i] & 15) for i in range(count)]
    max_h, max_v = max(h for h, _ in factors), max(v for _, v in factors)
    if any(not 1 <= h <= 4 or not 1 <= v <= 4 or max_h % h or max_v % v for h, v in factors):
        return "its sampling factors are not whole multiples of each other", 0, 0, []
    if sum(h * v for h, v in factors) > 10:
        return "its sampling factors need more than 10 blocks per MCU", 0, 0, []
    return None, width, height, components


def jpeg_problem(data, size=None):
    """None when `data` is a one-scan baseline JPEG (of `size`, a (width,
    height) pair, when given); otherwise why it is not, in a few words."""
    if data[:2] != b"\xff\xd8":
        return "it is not a JPEG file (no start-of-image marker)"
    at, frame, scans = 2, None, 0
    while True:
        while at < len(data) and data[at] == 0xFF and at + 1 < len(data) and data[at + 1] == 0xFF:
            at += 1  # fill bytes
        if at + 2 > len(data) or data[at] != 0xFF:
            return "its markers are damaged or it ends early"
        marker = data[at + 1]
        at += 2
        if marker == EOI:
            break
        if marker in STANDALONE:
            continue
        if at + 2 > len(data):
            return "it ends early"
        length = struct.unpack(">H", data[at:at + 2])[0]
        if length < 2 or at + length > len(data):
            return "a segment runs past its end"
        body = data[at + 2:at + length]
        at += length
        if marker in OTHER_FRAMES:
            kind = OTHER_FRAMES[marker]
            article = "an" if kind[0] in "ae" else "a"
            return f"it is {article} {kind} JPEG, not a baseline one"
        if marker == SOF0:
            if frame:
                return "it has more than one frame"
            problem, width, height, components = frame_problem(body)
            if problem:
                return problem
            frame = (width, height, components)
        elif marker == SOS:
            if not frame:
                return "a scan comes before the frame header"
            scans += 1
            if scans > 1 or not body or body[0] != len(frame[2]):
                return "its components are coded in several scans, not one interleaved scan"
            # Entropy-coded data follows: step to the next marker that is
            # neither a stuffed 0xFF00 nor a restart marker.
            while True:
                at = data.find(b"\xff", at)
                if at < 0 or at + 1 >= len(data):
                    return "it ends inside its image data"
                if data[at + 1] == 0 or 0xD0 <= data[at + 1] <= 0xD7:
                    at += 2
                    continue
                break
    if not frame or not scans:
        return "it has no image"
    width, height, _ = frame
    if size and (width, height) != tuple(size):
        return f"it is {width} x {height} pixels, not {size[0]} x {size[1]}"
    return None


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
    try:
        with open(argv[1], "rb") as f:
            data = f.read()
    except OSError as e:
        print(f"{argv[1]}: {e.strerror}", file=sys.stderr)
        return 1
    problem = jpeg_problem(data, size)
    if problem:
        print(f"{argv[1]}: the installer cannot show this picture: {problem}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
