"""The smallest file the packing tools take for a product's program: a DOS
header whose e_lfanew points at "PE\\0\\0" and an i386 COFF file header (no
sections), 88 bytes, then whatever `body` adds. Shared by the archive
builder's and the packing command's tests and the benchmark payload."""
import struct

HEADER_SIZE = 88


def windows_program(body=b""):
    dos = b"MZ" + bytes(58) + struct.pack("<I", 64)
    coff = struct.pack("<HHIIIHH", 0x14C, 0, 0, 0, 0, 0, 0x0102)
    return dos + b"PE\0\0" + coff + body
