#!/usr/bin/env python3
"""Reads back a program's load configuration: fails unless the image has a
load-configuration directory whose DependentLoadFlags is 0x800
(LOAD_LIBRARY_SEARCH_SYSTEM32), so that the DLLs its imports bring in are
looked for in the system folder only.

Usage: check_load_config.py PROGRAM.exe...
"""
import struct
import sys


def dependent_load_flags(path):
    image = open(path, "rb").read()
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        return None, "not a PE image"
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    wide = struct.unpack_from("<H", image, optional)[0] == 0x20B
    rva, size = struct.unpack_from("<II", image, optional + (112 if wide else 96) + 8 * 10)
    if rva == 0:
        return None, "no load-configuration directory"
    flags_at = 0x4E if wide else 0x36
    if size < flags_at + 2:
        return None, f"load configuration of {size} bytes has no DependentLoadFlags"
    table = optional + optional_size
    for i in range(sections):
        _, vsize, start, raw_size, raw = struct.unpack_from("<8sIIII", image, table + 40 * i)
        if start <= rva and rva + size <= start + min(vsize, raw_size):
            at = raw + rva - start
            declared = struct.unpack_from("<I", image, at)[0]
            if declared != size:
                return None, f"the structure says {declared} bytes, the directory {size}"
            return struct.unpack_from("<H", image, at + flags_at)[0], None
    return None, "the load configuration lies outside the file's sections"


failed = False
for path in sys.argv[1:]:
    flags, problem = dependent_load_flags(path)
    print(f"{path}: DependentLoadFlags {problem or hex(flags)}")
    if problem or flags != 0x800:
        failed = True
sys.exit(1 if failed or len(sys.argv) < 2 else 0)
