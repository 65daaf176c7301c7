#!/usr/bin/env python3
"""Points a linked program's load-configuration data directory at its
`_load_config_used` structure (app/load_config.cpp), found in the link map.

Usage: set_load_config.py PROGRAM.exe PROGRAM.map

binutils 2.40's ld does not fill that directory from the symbol itself, so
it is done here, after the link; the program's checksum is kept right when
it has one.
"""
import re
import struct
import sys

LOAD_CONFIG = 10  # index of the load-configuration data directory


def fail(message):
    sys.exit(f"set_load_config: {message}")


def checksum(image, field):
    total = 0
    data = image[:field] + b"\0\0\0\0" + image[field + 4:]
    if len(data) % 2:
        data += b"\0"
    for (word,) in struct.iter_unpack("<H", data):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return ((total & 0xFFFF) + (total >> 16) + len(image)) & 0xFFFFFFFF


def main(exe, map_path):
    text = open(map_path, errors="replace").read()
    found = re.search(r"^\s+0x([0-9a-fA-F]+)\s+_?_load_config_used\s*$", text, re.M)
    if not found:
        fail(f"{map_path} has no _load_config_used")
    address = int(found.group(1), 16)
    image = bytearray(open(exe, "rb").read())
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        fail(f"{exe} is not a PE image")
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", image, optional)[0]
    wide = magic == 0x20B
    base = struct.unpack_from("<Q" if wide else "<I", image, optional + (24 if wide else 28))[0]
    rva = address - base
    # The structure's first field is its size.
    table = optional + optional_size
    for i in range(sections):
        _, size, start, raw_size, raw = struct.unpack_from("<8sIIII", image, table + 40 * i)
        if start <= rva < start + max(size, raw_size):
            offset = raw + rva - start
            break
    else:
        fail(f"_load_config_used at {address:#x} lies in no section")
    length = struct.unpack_from("<I", image, offset)[0]
    directory = optional + (112 if wide else 96) + 8 * LOAD_CONFIG
    struct.pack_into("<II", image, directory, rva, length)
    field = optional + 64
    if struct.unpack_from("<I", image, field)[0]:
        struct.pack_into("<I", image, field, checksum(bytes(image), field))
    open(exe, "wb").write(image)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        fail(__doc__)
    main(sys.argv[1], sys.argv[2])
