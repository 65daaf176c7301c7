#!/usr/bin/env python3
"""A product of thousands of files for the installer's end-to-end tests: the
demo product's program and COUNT empty files in a folder 数据, so that its
extraction takes seconds.

    make_slow_product.py FOLDER PROGRAM.exe COUNT
"""
import os
import shutil
import sys

folder, program, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
shutil.rmtree(folder, ignore_errors=True)
os.makedirs(os.path.join(folder, "数据"))
shutil.copyfile(program, os.path.join(folder, os.path.basename(program)))
for i in range(count):
    open(os.path.join(folder, "数据", f"{i:05d}.dat"), "wb").close()
