#!/usr/bin/env python3
"""Tests of the packing command, tools/pack.sh, on the build machine.

    pack_test.py make DIR DEMO
        makes the inputs in DIR/inputs (a product folder with Chinese names,
        another finish picture, a throwaway signing certificate, an icon) and
        packs DIR/demo/installer.exe (the demo product DEMO, every option at
        its default but the CMake build's title), DIR/chinese.exe (brand row
        2, product 3), DIR/signed.exe (the same product chosen by name, the
        other picture, signed), DIR/branded.exe (brand row 9's Corvix下载07
        with its own title, logo and start pictures), DIR/upgrade.exe (a
        later version with one more file), DIR/identity.exe (version,
        publisher, icon and a winget manifest in DIR/winget), DIR/bare.exe
        (without an uninstaller), and two products outside the brand table:
        DIR/own.exe (Søren ApS's Acme Viewer, a publisher and title beyond
        GBK, the manifest's own licence, description, locale and home page in
        DIR/winget-own) and DIR/own-chinese.exe (图片工作室's 图片助手, a
        four-number version, its manifest in DIR/winget-own-chinese)
    pack_test.py same-as-build PACKED BUILT
        PACKED equals the installer BUILT by CMake for the same product,
        except the link time stamp and the checksum
    pack_test.py same-as-cmake DIR
        DIR/chinese.exe equals what a CMake build makes of the same folder
        with the same brand and product numbers
    pack_test.py same-whatever-threads DIR
    pack_test.py reproducible DIR       same folder and time, same bytes (signed too)
    pack_test.py signature DIR          osslsigncode verify accepts DIR/signed.exe
                                        and names the signer; a changed byte fails
    pack_test.py branded DIR            DIR/branded.exe holds the title and the
                                        pictures it was packed with
    pack_test.py empty-password DIR     a certificate without a password signs,
                                        with no password file or an empty one
    pack_test.py signing-time DIR       signing without --time stamps the time
                                        of the run, with --time that time
    pack_test.py list-brands            --list-brands prints the brand table
    pack_test.py version-resource DIR WINE_RUN VERSION_INFO
                                        the version resources and icons as
                                        Windows reads them (VERSION_INFO under
                                        Wine), and the images' checksums
    pack_test.py uninstaller DIR        the uninstaller carried: the program's
                                        own, signed in DIR/signed.exe (and it
                                        verifies), none in DIR/bare.exe
    pack_test.py winget DIR             DIR/winget holds the three manifests of
                                        DIR/identity.exe, DIR/winget-own those of
                                        DIR/own.exe
    pack_test.py own-names DIR          the products outside the brand table
                                        carry their names, title, identity and
                                        uninstaller as packed
    pack_test.py uninstaller-resources WINE_RUN VERSION_INFO INSTALLER...
                                        the manifest and version resource of the
                                        uninstaller each installer (of a CMake
                                        build, or packed) carries, as Windows
                                        reads them, and that it starts
    pack_test.py second-pack DIR DEMO   packing again runs no set-up; rewriting
                                        a program in place keeps its mode
    pack_test.py inspect DIR            --inspect prints what installers carry
    pack_test.py icon-sizes DIR         the icon sizes left out are named
    pack_test.py refuses DIR CASE       the refusal CASE (see REFUSALS)
    pack_test.py list                   the refusal names, for CMake

A refusal must exit with 1, say what it refuses, and leave the output as it
was (here: a file holding the previous installer) with nothing beside it.
"""
import calendar
import hashlib
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zipfile
import zlib
from xml.etree import ElementTree

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from refusal_check import refused_as_expected  # noqa: E402
from windows_program import windows_program  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PACK = os.path.join(REPO, "tools", "pack.sh")
SETRECORDS = os.path.join(REPO, "build", "pack", "host", "setrecords")
BRAND, PRODUCT, NAME, COMPANY = 2, 3, "Marrow剪辑03", "Marrow工作室"
BRANDED_ROW, BRANDED_NAME, BRANDED_TITLE = 9, "Corvix下载07", "Corvix下载07 安装向导"
PASSWORD = "throwaway pass"
UPGRADE_VERSION = "2.0.0.0"
IDENTITY = ["--version", "2.5.1", "--publisher", "Marrow Studio 王"]
INSTALLER_URL = "https://downloads.example/marrow/setup.exe"
SIGNER = "Zorvane Test Publisher"
# The CMake build's window title, which a packed demo takes to be the same
# installer.
BUILD_TITLE = "Zorvane工具12 - 安装程序"
# Products outside the brand table: their company folder, product name,
# publisher, title and version (as given, as every record holds it, and as
# the package manager's).
OWN = {"company": "Søren ApS", "name": "Acme Viewer", "publisher": "Søren ApS – Ωmega 😀",
       "title": "Acme Viewer – 安装 😀", "version": ("03.01", "3.1.0.0", "3.1")}
OWN_CHINESE = {"company": "图片工作室", "name": "图片助手", "publisher": "图片工作室",
               "title": "图片助手 - 安装程序", "version": ("4.0.0.0", "4.0.0.0", "4.0.0.0")}
OWN_MANIFEST = ["--license", "MIT License", "--short-description", "Views pictures of every kind",
                "--locale", "en-US", "--homepage", "https://acme.example/viewer"]


def pack(*args, check=True):
    result = subprocess.run([PACK, *map(str, args)], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if check and result.returncode != 0:
        raise SystemExit(f"pack.sh {' '.join(map(str, args))} failed:\n{result.stderr.decode()}")
    return result


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def inputs(directory):
    return os.path.join(directory, "inputs")


def chinese_product(demo, folder):
    """The demo product under brand row 2's third name, with Chinese names in
    folders two levels deep, an empty file and an empty folder."""
    shutil.copytree(demo, folder)
    os.rename(os.path.join(folder, "Zorvane工具11.exe"), os.path.join(folder, NAME + ".exe"))
    write(os.path.join(folder, "说明", "使用手册.txt"), "第一章 安装\r\n".encode("gbk") * 400)
    write(os.path.join(folder, "数据", "图片", "背景.bin"), bytes(range(256)) * 300)
    write(os.path.join(folder, "数据", "空文件.dat"), b"")
    os.makedirs(os.path.join(folder, "数据", "缓存"))


def icon_file(path, sizes=(16, 24, 32, 48, 256)):
    """An .ico with one image per size: 32-bit bitmaps, the 256 px one PNG.
    Answers each size's image length."""
    images = []
    for size in sizes:
        if size == 256:
            raw = b"".join(b"\x00" + bytes((x * 7 + y) % 256 for x in range(size * 4)) for y in range(size))
            chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                        struct.pack(">I", zlib.crc32(kind + data)))
            images.append(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
                          chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
        else:
            header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
            pixels = bytes((x * 13 + size) % 256 for x in range(size * size * 4))
            mask = bytes(((size + 31) // 32) * 4 * size)
            images.append(header + pixels + mask)
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    write(path, directory + b"".join(images))
    return dict(zip(sizes, map(len, images)))


def finish_picture(path, width=220, height=80, progressive=False, scans=False, colours=None):
    """A baseline JPEG of stripes, by cjpeg: in one scan, or progressive, or
    sequential with each component in a scan of its own (still SOF0).
    `colours`, three RGB triples, gives the stripes other colours."""
    colours = colours or [(40, 160, 230), (200, 60, 120), (90, 210, 30)]
    rows = bytearray()
    for y in range(height):
        for x in range(width):
            rows += bytes(colours[(x // 20 + y // 20) % 3])
    ppm = path + ".ppm"
    write(ppm, b"P6\n%d %d\n255\n" % (width, height) + bytes(rows))
    options = ["-progressive"] if progressive else []
    if scans:
        write(path + ".scans", b"0;\n1;\n2;\n")
        options = ["-scans", path + ".scans"]
    subprocess.run(["cjpeg", "-quality", "95", *options, "-outfile", path, ppm], check=True)
    os.remove(ppm)
    if scans:
        os.remove(path + ".scans")


def certificate(folder):
    """A self-signed code-signing certificate and its key in test.pfx, with
    its password in password.txt and the certificate alone in cert.pem."""
    os.makedirs(folder, exist_ok=True)
    key, cert = os.path.join(folder, "key.pem"), os.path.join(folder, "cert.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                    "-out", cert, "-days", "30", "-utf8", "-subj", f"/CN={SIGNER}/O={COMPANY}",
                    "-addext", "extendedKeyUsage=codeSigning"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    write(os.path.join(folder, "password.txt"), PASSWORD.encode() + b"\n")
    subprocess.run(["openssl", "pkcs12", "-export", "-inkey", key, "-in", cert,
                    "-out", os.path.join(folder, "test.pfx"), "-passout", f"pass:{PASSWORD}"],
                   check=True)


def signing(directory):
    return ["--sign", os.path.join(inputs(directory), "test.pfx"),
            "--sign-password-file", os.path.join(inputs(directory), "password.txt")]


def own_product(demo, folder, name):
    """The demo product under a name of its own."""
    shutil.copytree(demo, folder)
    os.rename(os.path.join(folder, "Zorvane工具11.exe"), os.path.join(folder, name + ".exe"))


def own_packs(directory):
    """The two products outside the brand table, with their manifests."""
    for own, exe, extra in ((OWN, "own.exe", OWN_MANIFEST), (OWN_CHINESE, "own-chinese.exe", [])):
        winget_dir = os.path.join(directory, "winget-" + exe[:-4])
        os.makedirs(winget_dir)
        out = pack(os.path.join(inputs(directory), exe[:-4]), "-o", os.path.join(directory, exe),
                   "--company", own["company"], "--product-name", own["name"], "--publisher", own["publisher"],
                   "--version", own["version"][0], "--winget-manifest", winget_dir,
                   "--installer-url", INSTALLER_URL, *extra,
                   *(["--title", own["title"]] if own is OWN else []))
        print(out.stdout.decode(), end="")


def make(directory, demo, build64=None):
    shutil.rmtree(directory, ignore_errors=True)
    chinese_product(demo, os.path.join(inputs(directory), "chinese"))
    own_product(demo, os.path.join(inputs(directory), "own"), OWN["name"])
    own_product(demo, os.path.join(inputs(directory), "own-chinese"), OWN_CHINESE["name"])
    finish_picture(os.path.join(inputs(directory), "finish.jpg"))
    certificate(inputs(directory))
    branded_inputs(demo, inputs(directory))
    icon_file(os.path.join(inputs(directory), "test.ico"))
    # The demo under the shipped build's own file name and title, which the
    # version resource and the title record carry.
    os.makedirs(os.path.join(directory, "demo"))
    pack(demo, "-o", os.path.join(directory, "demo", "installer.exe"), "--title", BUILD_TITLE)
    chinese = os.path.join(inputs(directory), "chinese")
    pack(chinese, "-o", os.path.join(directory, "chinese.exe"), "--brand", BRAND, "--product", PRODUCT)
    out = pack(chinese, "-o", os.path.join(directory, "signed.exe"), "--brand", BRAND, "--name", NAME,
               "--finish-picture", os.path.join(inputs(directory), "finish.jpg"), *signing(directory),
               "--time", 1718011800)
    print(out.stdout.decode(), end="")
    out = pack(os.path.join(inputs(directory), "branded"), "-o", os.path.join(directory, "branded.exe"),
               "--brand", BRANDED_ROW, "--name", BRANDED_NAME, *branding(directory))
    print(out.stdout.decode(), end="")
    later = os.path.join(inputs(directory), "later")
    shutil.copytree(chinese, later)
    write(os.path.join(later, "说明", "新功能.txt"), "第二版\r\n".encode("gbk"))
    pack(later, "-o", os.path.join(directory, "upgrade.exe"), "--brand", BRAND, "--product", PRODUCT,
         "--version", UPGRADE_VERSION)
    os.makedirs(os.path.join(directory, "winget"))
    out = pack(chinese, "-o", os.path.join(directory, "identity.exe"), "--brand", BRAND, "--product", PRODUCT,
               *IDENTITY, "--icon", os.path.join(inputs(directory), "test.ico"),
               "--winget-manifest", os.path.join(directory, "winget"), "--installer-url", INSTALLER_URL)
    print(out.stdout.decode(), end="")
    pack(chinese, "-o", os.path.join(directory, "bare.exe"), "--brand", BRAND, "--product", PRODUCT,
         "--no-uninstaller")
    own_packs(directory)
    # LZMA installers for the end-to-end runs: the Chinese product through the
    # window, the demo unattended; i686 packed, x86_64 from the test build.
    pack(chinese, "-o", os.path.join(directory, "lzma.exe"), "--brand", BRAND, "--product", PRODUCT,
         "--compression", "lzma", "-q")
    pack(demo, "-o", os.path.join(directory, "lzma-demo.exe"), "--compression", "lzma", "-q")
    if build64:
        for name, folder, row, product, program in (
                ("lzma-x86_64.exe", chinese, BRAND, PRODUCT, NAME),
                ("lzma-demo-x86_64.exe", demo, 0, 11, "Zorvane工具11")):
            archive = os.path.join(inputs(directory), name + ".zip")
            subprocess.run([os.path.join(build64, "host", "zippack"), "--program", program, "--time",
                            "1718011800", "--compression", "lzma", folder, archive], check=True)
            subprocess.run([os.path.join(build64, "host", "setrecords"), "write",
                            os.path.join(build64, "app", "installer.exe"), os.path.join(directory, name),
                            "--archive", archive, "--finish-picture", os.path.join(REPO, "data", "finish.jpg"),
                            "--brand", str(row), "--product", str(product), "--time", "1718011800"],
                           check=True, stdout=subprocess.DEVNULL)
    return True


# The branded product's pictures: a logo of four flat quarters (so that its
# stretched form has known colours away from the middle lines) and start
# pictures in colours of their own.
LOGO_QUARTERS = [(230, 40, 40), (40, 200, 60), (40, 70, 220), (240, 220, 40)]


def logo_picture(path, width=300, height=260):
    rows = bytearray()
    for y in range(height):
        for x in range(width):
            rows += bytes(LOGO_QUARTERS[(2 if y >= height // 2 else 0) + (1 if x >= width // 2 else 0)])
    ppm = path + ".ppm"
    write(ppm, b"P6\n%d %d\n255\n" % (width, height) + bytes(rows))
    subprocess.run(["cjpeg", "-quality", "95", "-outfile", path, ppm], check=True)
    os.remove(ppm)


def branded_inputs(demo, folder):
    product = os.path.join(folder, "branded")
    shutil.copytree(demo, product)
    os.rename(os.path.join(product, "Zorvane工具11.exe"), os.path.join(product, BRANDED_NAME + ".exe"))
    logo_picture(os.path.join(folder, "logo.jpg"))
    finish_picture(os.path.join(folder, "start.jpg"), colours=[(250, 250, 250), (20, 20, 20), (250, 120, 0)])
    finish_picture(os.path.join(folder, "start_hot.jpg"), colours=[(0, 90, 250), (250, 250, 120), (130, 0, 130)])


def branding(directory):
    return ["--title", BRANDED_TITLE, "--logo", os.path.join(inputs(directory), "logo.jpg"),
            "--start-picture", os.path.join(inputs(directory), "start.jpg"),
            "--start-hot-picture", os.path.join(inputs(directory), "start_hot.jpg")]


def header_fields(image):
    """Offsets of the link time stamp and the checksum."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    return [(pe + 8, 4), (pe + 24 + 64, 4)]


def without_stamps(image):
    image = bytearray(image)
    for at, size in header_fields(image):
        image[at:at + size] = bytes(size)
    return bytes(image)


def same_as_build(packed, built):
    a, b = read(packed), read(built)
    if without_stamps(a) != without_stamps(b):
        print(f"FAIL: {packed} ({len(a)} bytes) differs from {built} ({len(b)} bytes) "
              "beyond the time stamp and the checksum")
        return False
    stamp = struct.unpack_from("<I", a, header_fields(a)[0][0])[0]
    if stamp != 1718011800:
        print(f"FAIL: time stamp {stamp}, not the archive time")
        return False
    print(f"{packed}: {len(a)} bytes, the same as {built} but for the time stamp and checksum")
    return True


def same_as_cmake(directory):
    """A CMake build of the Chinese product with brand row 2, product 3."""
    build = os.path.join(directory, "cmake-build")
    subprocess.run(["cmake", "-S", REPO, "-B", build, "-G", "Ninja", "-Wno-dev",
                    "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(REPO, "cmake", "i686-w64-mingw32.cmake"),
                    "-DBUILD_TESTS=OFF", "-DPAYLOAD_DIR=" + os.path.join(inputs(directory), "chinese"),
                    f"-DBRAND_NUMBER={BRAND}", f"-DPRODUCT_NUMBER={PRODUCT}", "-DPRODUCT_NAME=" + NAME,
                    "-DORIGINAL_FILENAME=chinese.exe", f"-DWINDOW_TITLE={NAME} - 安装程序"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "installer"], check=True,
                   stdout=subprocess.DEVNULL)
    ok = same_as_build(os.path.join(directory, "chinese.exe"), os.path.join(build, "app", "installer.exe"))
    archive = os.path.join(directory, "chinese-archive.zip")
    subprocess.run([SETRECORDS, "read", os.path.join(directory, "chinese.exe"), "--archive", archive],
                   check=True)
    if read(archive) != read(os.path.join(build, "data", "product.zip")):
        print("FAIL: the packed archive differs from the CMake build's")
        ok = False
    return ok


def lzma(directory):
    """--compression lzma: every file of the archive is an LZMA item (method
    14) that another reader (Python's zipfile) decodes to the file's bytes,
    except the files LZMA makes no smaller (an empty one, random bytes),
    which are stored; the archive is the same whatever the threads, and
    smaller than the deflated one; the levels are checked per method."""
    chinese = os.path.join(inputs(directory), "chinese")
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        outputs = []
        for threads in (1, 3):
            out = os.path.join(tmp, str(threads), "lzma.exe")
            os.makedirs(os.path.dirname(out))
            pack(chinese, "-o", out, "--brand", BRAND, "--product", PRODUCT, "--compression", "lzma",
                 "--threads", threads, "-q")
            outputs.append(read(out))
        if outputs[0] != outputs[1] or outputs[0] != read(os.path.join(directory, "lzma.exe")):
            print("FAIL: the LZMA installer depends on the number of threads")
            ok = False
        noisy = os.path.join(tmp, "noisy")
        shutil.copytree(chinese, noisy)
        write(os.path.join(noisy, "数据", "噪声.bin"), random.Random(29).randbytes(70000))
        stored = {"数据/空文件.dat", "数据/噪声.bin"}
        pack(noisy, "-o", os.path.join(tmp, "noisy.exe"), "--brand", BRAND, "--product", PRODUCT,
             "--compression", "lzma", "-q")
        archive = os.path.join(tmp, "product.zip")
        subprocess.run([SETRECORDS, "read", os.path.join(tmp, "noisy.exe"), "--archive", archive],
                       check=True, stdout=subprocess.DEVNULL)
        files = 0
        with zipfile.ZipFile(archive) as z:
            for info in z.infolist():
                name = info.filename.encode("cp437").decode("gbk")
                if info.is_dir():
                    continue
                files += 1
                method = zipfile.ZIP_STORED if name in stored else zipfile.ZIP_LZMA
                if info.compress_type != method or info.flag_bits & 2:
                    print(f"FAIL: {name}: method {info.compress_type}, flags {info.flag_bits:#x}")
                    ok = False
                elif z.read(info) != read(os.path.join(noisy, name)):
                    print(f"FAIL: {name}: the item does not read back as the file")
                    ok = False
        if files < 7:
            print(f"FAIL: only {files} files in the archive")
            ok = False
        lzma_size = os.path.getsize(os.path.join(directory, "lzma.exe"))
        deflate_size = os.path.getsize(os.path.join(directory, "chinese.exe"))
        print(f"LZMA installer {lzma_size} bytes, deflate {deflate_size}")
        if lzma_size >= deflate_size:
            print("FAIL: the LZMA installer is not smaller")
            ok = False
        for extra, expected in ((["--compression", "lzma", "--level", "0"], None),
                                (["--compression", "lzma", "--level", "10"], "--level 10: needs a level from 0 to 9"),
                                (["--level", "0"], "--level 0: needs a level from 1 to 9"),
                                (["--compression", "zstd"], "--compression zstd: needs deflate or lzma")):
            out = os.path.join(tmp, "levels.exe")
            result = pack(chinese, "-o", out, "--brand", BRAND, "--product", PRODUCT, *extra, "-q",
                          check=False)
            if expected is None and result.returncode != 0:
                print(f"FAIL: {' '.join(extra)} refused: {result.stderr.decode()}")
                ok = False
            if expected is not None and (result.returncode == 0 or expected not in result.stderr.decode()):
                print(f"FAIL: {' '.join(extra)}: {result.returncode}, {result.stderr.decode()!r}")
                ok = False
    return ok


def same_whatever_threads(directory):
    chinese = os.path.join(inputs(directory), "chinese")
    with tempfile.TemporaryDirectory() as tmp:
        outputs = []
        for threads in (1, 3):
            # The same file name: the version resource carries it.
            out = os.path.join(tmp, str(threads), "chinese.exe")
            os.makedirs(os.path.dirname(out))
            pack(chinese, "-o", out, "--brand", BRAND, "--product", PRODUCT, "--threads", threads, "-q")
            outputs.append(read(out))
    if outputs[0] != outputs[1] or outputs[0] != read(os.path.join(directory, "chinese.exe")):
        print("FAIL: the installer depends on the number of threads")
        return False
    return True


def reproducible(directory):
    """Packing again, from a copy of the folder made at another time, gives
    the same bytes; so does signing again with the same certificate."""
    chinese = os.path.join(inputs(directory), "chinese")
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "copy")
        shutil.copytree(chinese, copy)
        for root, dirs, files in os.walk(copy):
            for name in dirs + files:
                os.utime(os.path.join(root, name), (2000000000, 2000000000))
        for name, extra in (("chinese.exe", []),
                            ("signed.exe", ["--name", NAME, "--finish-picture",
                                            os.path.join(inputs(directory), "finish.jpg"),
                                            *signing(directory), "--time", 1718011800])):
            out = os.path.join(tmp, name)
            pack(copy, "-o", out, "--brand", BRAND, *(["--product", PRODUCT] if not extra else []),
                 *extra, "-q")
            if read(out) != read(os.path.join(directory, name)):
                print(f"FAIL: packing {name} again gave other bytes")
                ok = False
    return ok


def large_records(directory):
    """A product archive of 1 MB or more starts at a page of the file, where
    Wine maps it from the file rather than reading it all in at start; the
    installer's records read back as packed."""
    with tempfile.TemporaryDirectory() as tmp:
        product = os.path.join(tmp, "product")
        write(os.path.join(product, "Zorvane工具11.exe"), windows_program(os.urandom(3 << 20)))
        out = os.path.join(tmp, "large.exe")
        pack(product, "-o", out, "-q")
        image = read(out)
        pe = struct.unpack_from("<I", image, 0x3C)[0]
        count, optional_size = struct.unpack_from("<H", image, pe + 6)[0], struct.unpack_from("<H", image, pe + 20)[0]
        last = pe + 24 + optional_size + 40 * (count - 1)
        name = image[last:last + 8]
        raw_at = struct.unpack_from("<I", image, last + 20)[0]
        ok = True
        if name != b".records" or raw_at % 4096 != 0:
            print(f"FAIL: the last section {name!r} starts at {raw_at:#x}, not at a page")
            ok = False
        archive = os.path.join(tmp, "archive.zip")
        subprocess.run([SETRECORDS, "read", out, "--archive", archive], check=True, stdout=subprocess.DEVNULL)
        with zipfile.ZipFile(archive) as z:
            # The names are GBK bytes without the UTF-8 flag; the program is the last entry.
            if z.read(z.infolist()[-1]) != read(os.path.join(product, "Zorvane工具11.exe")):
                print("FAIL: the archive read back from the installer differs")
                ok = False
        return ok


def signature(directory):
    signed = os.path.join(directory, "signed.exe")
    cert = os.path.join(inputs(directory), "cert.pem")
    verify = subprocess.run(["osslsigncode", "verify", "-in", signed, "-CAfile", cert],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    text = verify.stdout.decode(errors="replace")
    print(text)
    ok = True
    if verify.returncode != 0 or "Signature verification: ok" not in text:
        print("FAIL: osslsigncode does not accept the signed installer")
        ok = False
    for expected in (f"CN={SIGNER}", "SHA256", f"{NAME} ({COMPANY})"):
        if expected not in text:
            print(f"FAIL: the verification does not show {expected!r}")
            ok = False
    # One byte of the archive changed, far from the headers and the signature.
    image = bytearray(read(signed))
    image[len(image) // 2] ^= 0x01
    with tempfile.TemporaryDirectory() as tmp:
        changed = os.path.join(tmp, "changed.exe")
        write(changed, bytes(image))
        verify = subprocess.run(["osslsigncode", "verify", "-in", changed, "-CAfile", cert],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if verify.returncode == 0:
        print("FAIL: a changed byte still verifies")
        ok = False
    return ok


def branded(directory):
    """The branded installer's records: its title and the pictures it was
    packed with, the finish picture the default one."""
    out = os.path.join(directory, "branded-records")
    os.makedirs(out, exist_ok=True)
    names = ("logo", "start-picture", "start-hot-picture", "finish-picture")
    read_back = subprocess.run([SETRECORDS, "read", os.path.join(directory, "branded.exe"),
                                *[a for n in names for a in (f"--{n}", os.path.join(out, n + ".jpg"))]],
                               check=True, stdout=subprocess.PIPE).stdout.decode()
    print(read_back, end="")
    ok = True
    if f'brand {BRANDED_ROW}, product 7, title "{BRANDED_TITLE}"' not in read_back:
        print(f"FAIL: the records do not name brand {BRANDED_ROW}, product 7 and the title")
        ok = False
    given = {"logo": os.path.join(inputs(directory), "logo.jpg"),
             "start-picture": os.path.join(inputs(directory), "start.jpg"),
             "start-hot-picture": os.path.join(inputs(directory), "start_hot.jpg"),
             "finish-picture": os.path.join(REPO, "data", "finish.jpg")}
    for name, source in given.items():
        if read(os.path.join(out, name + ".jpg")) != read(source):
            print(f"FAIL: the installer's {name} is not {source}")
            ok = False
    return ok


def verifies(installer, cert):
    result = subprocess.run(["osslsigncode", "verify", "-in", installer, "-CAfile", cert],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return result.returncode == 0 and b"Signature verification: ok" in result.stdout, result.stdout.decode()


def empty_password(directory):
    """A .pfx exported without a password signs, with no password file, with
    an empty one and with one whose first line is empty."""
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        folder = inputs(directory)
        pfx = os.path.join(tmp, "nopass.pfx")
        subprocess.run(["openssl", "pkcs12", "-export", "-inkey", os.path.join(folder, "key.pem"),
                        "-in", os.path.join(folder, "cert.pem"), "-out", pfx, "-passout", "pass:"], check=True)
        write(os.path.join(tmp, "empty.txt"), b"")
        write(os.path.join(tmp, "blank.txt"), b"\n")
        for extra in ([], ["--sign-password-file", os.path.join(tmp, "empty.txt")],
                      ["--sign-password-file", os.path.join(tmp, "blank.txt")]):
            out = os.path.join(tmp, "signed.exe")
            result = pack(os.path.join(folder, "chinese"), "-o", out, "--brand", BRAND, "--product", PRODUCT,
                          "--sign", pfx, *extra, "-q", check=False)
            if result.returncode != 0:
                print(f"FAIL: {extra or 'no password file'}: {result.stderr.decode()}")
                ok = False
                continue
            verified, text = verifies(out, os.path.join(folder, "cert.pem"))
            if not verified:
                print(f"FAIL: {extra or 'no password file'}: does not verify:\n{text}")
                ok = False
    return ok


def signing_time(directory):
    """Without --time the signature's signing time is the time of the run;
    with it, that time."""
    ok = True
    folder = inputs(directory)
    with tempfile.TemporaryDirectory() as tmp:
        for extra, expected in (([], None), (["--time", "1718011800"], 1718011800)):
            out = os.path.join(tmp, "signed.exe")
            before = int(time.time())
            pack(os.path.join(folder, "chinese"), "-o", out, "--brand", BRAND, "--product", PRODUCT,
                 *signing(directory), *extra, "-q")
            after = int(time.time())
            text = subprocess.run(["osslsigncode", "verify", "-in", out, "-CAfile", os.path.join(folder, "cert.pem")],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT).stdout.decode()
            line = next((l.strip() for l in text.splitlines() if l.strip().startswith("Signing time:")), "")
            try:
                stamp = calendar.timegm(time.strptime(line.split(":", 1)[1].strip(), "%b %d %H:%M:%S %Y GMT"))
            except ValueError:
                print(f"FAIL: no signing time in:\n{text}")
                ok = False
                continue
            if expected is None and not before - 2 <= stamp <= after + 2:
                print(f"FAIL: signed at {stamp}, not during the run ({before} to {after})")
                ok = False
            if expected is not None and stamp != expected:
                print(f"FAIL: signed at {stamp}, not at --time {expected}")
                ok = False
    return ok


def list_brands():
    result = subprocess.run([PACK, "--list-brands"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    text = result.stdout.decode()
    print(text, end="")
    ok = result.returncode == 0
    for expected in ("brand 0: Zorvane软件\n", "  11 Zorvane工具11\n", "brand 2: Marrow工作室\n",
                     "   3 Marrow剪辑03\n", "brand 9: Corvix软件\n", "   7 Corvix下载07\n",
                     "brands 6, 12, 18: no such rows", "packed with --company and --product-name"):
        if expected not in text:
            print(f"FAIL: the table does not show {expected!r}")
            ok = False
    return ok


def pe_layout(image):
    """(optional header offset, section headers as (name, virtual size,
    virtual address, raw size, raw offset))."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    count, optional_size = struct.unpack_from("<H", image, pe + 6)[0], struct.unpack_from("<H", image, pe + 20)[0]
    at = pe + 24 + optional_size
    return pe + 24, [(image[at + 40 * i:at + 40 * i + 8].rstrip(b"\0"),
                      *struct.unpack_from("<IIII", image, at + 40 * i + 8)) for i in range(count)]


def checksum(image, field):
    total = 0
    for i in range(0, len(image), 2):
        if i in (field, field + 2):
            continue
        total += image[i] | (image[i + 1] << 8 if i + 1 < len(image) else 0)
        total = (total & 0xFFFF) + (total >> 16)
    return ((total & 0xFFFF) + (total >> 16)) + len(image)


def security_directory(image, optional):
    """Where the security (signature) directory lies: the fifth of the data
    directories, which start 96 bytes into a PE32 optional header, 112 into
    a PE32+ one."""
    return optional + (96 if struct.unpack_from("<H", image, optional)[0] == 0x10B else 112) + 4 * 8


def image_problems(image):
    """What is wrong with a program image's headers after a rewrite: its
    checksum, its image size, its sections' places in the file."""
    problems = []
    optional, sections = pe_layout(image)
    signature_size = struct.unpack_from("<I", image, security_directory(image, optional) + 4)[0]
    unsigned = image[:len(image) - signature_size] if signature_size else image
    if not signature_size and struct.unpack_from("<I", image, optional + 64)[0] != checksum(image, optional + 64):
        problems.append("the checksum in the header is not the image's")
    alignment = struct.unpack_from("<I", image, optional + 32)[0]
    _, size, address, raw_size, raw_at = max(sections, key=lambda section: section[2])
    if struct.unpack_from("<I", image, optional + 56)[0] != -(-(address + size) // alignment) * alignment:
        problems.append("the image size is not the last section's end")
    if max(s[4] + s[3] for s in sections) != len(unsigned):
        problems.append("the file does not end with its last section's bytes")
    ends = sorted((s[2], s[2] + s[1]) for s in sections)
    if any(end > next_start for (_, end), (next_start, _) in zip(ends, ends[1:])):
        problems.append("sections overlap")
    return problems


def version_resource(directory, wine_run, version_info):
    """Each packed installer's version resource and icon as Windows reads
    them, and a valid image: its checksum, its image size, its records."""
    ico = icon_file(os.path.join(tempfile.mkdtemp(), "same.ico"))
    default_icons = "32:1130 16:552"
    cases = [
        ("chinese.exe", {"ProductName": NAME, "CompanyName": COMPANY, "FileDescription": NAME + " 安装程序",
                         "FileVersion": "1.0.0.0", "ProductVersion": "1.0.0.0", "FixedFileVersion": "1.0.0.0",
                         "OriginalFilename": "chinese.exe", "Icons": default_icons}),
        ("upgrade.exe", {"ProductName": NAME, "CompanyName": COMPANY, "FileVersion": UPGRADE_VERSION,
                         "OriginalFilename": "upgrade.exe"}),
        ("identity.exe", {"ProductName": NAME, "CompanyName": "Marrow Studio 王", "FileVersion": "2.5.1.0",
                          "ProductVersion": "2.5.1.0", "FixedFileVersion": "2.5.1.0",
                          "OriginalFilename": "identity.exe",
                          "Icons": " ".join(f"{s}:{ico[s]}" for s in (16, 32, 48, 256))}),
        ("signed.exe", {"ProductName": NAME, "OriginalFilename": "signed.exe"}),
        # Products outside the brand table: the publisher exactly, in UTF-16,
        # beyond GBK and the Basic Multilingual Plane; the version as four
        # numbers however it was given.
        ("own.exe", {"ProductName": OWN["name"], "CompanyName": OWN["publisher"],
                     "FileDescription": OWN["name"] + " 安装程序", "FileVersion": OWN["version"][1],
                     "ProductVersion": OWN["version"][1], "FixedFileVersion": OWN["version"][1],
                     "OriginalFilename": "own.exe", "Icons": default_icons}),
        ("own-chinese.exe", {"ProductName": OWN_CHINESE["name"], "CompanyName": OWN_CHINESE["publisher"],
                             "FileVersion": OWN_CHINESE["version"][1]}),
    ]
    ok = True
    for name, expected in cases:
        path = os.path.join(directory, name)
        run = subprocess.run([wine_run, version_info, "Z:" + path.replace("/", "\\")],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        seen = dict(line.split("=", 1) for line in run.stdout.decode("utf-8").splitlines() if "=" in line)
        for key, value in expected.items():
            if seen.get(key) != value:
                print(f"FAIL: {name}: {key} is {seen.get(key)!r}, not {value!r}")
                ok = False
        image = read(path)
        optional, sections = pe_layout(image)
        signature_size = struct.unpack_from("<I", image, security_directory(image, optional) + 4)[0]
        unsigned = image[:len(image) - signature_size] if signature_size else image
        if not signature_size and struct.unpack_from("<I", image, optional + 64)[0] != checksum(image, optional + 64):
            print(f"FAIL: {name}: the checksum in the header is not the image's")
            ok = False
        _, size, address, raw_size, raw_at = sections[-1]
        alignment = struct.unpack_from("<I", image, optional + 32)[0]
        if struct.unpack_from("<I", image, optional + 56)[0] != -(-(address + size) // alignment) * alignment or \
                raw_at + raw_size != len(unsigned):
            print(f"FAIL: {name}: the image size or the last section's size is wrong")
            ok = False
        records = subprocess.run([SETRECORDS, "read", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if records.returncode != 0:
            print(f"FAIL: {name}: {records.stdout.decode()}")
            ok = False
        print(f"{name}: {seen}")
    return ok


def program_facts(wine_run, version_info, path):
    """The version resource, icon sizes and manifest (parsed) of a program,
    as Windows reads them."""
    run = subprocess.run([wine_run, version_info, "Z:" + path.replace("/", "\\")],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    seen = dict(line.split("=", 1) for line in run.stdout.decode("utf-8").splitlines() if "=" in line)
    manifest = None
    if "Manifest" in seen:
        manifest = ElementTree.fromstring(seen["Manifest"])
    return seen, manifest


ASM = "{urn:schemas-microsoft-com:asm.v1}"
ASM3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"


def manifest_settings(manifest):
    """What a manifest asks of Windows: the execution level, the systems it
    was tested on, the DPI awareness, the common controls it binds to."""
    def text(path):
        found = manifest.find(path)
        return None if found is None else (found.text or "").strip()
    level = manifest.find(f"{ASM3}trustInfo/{ASM3}security/{ASM3}requestedPrivileges/{ASM3}requestedExecutionLevel")
    return {
        "level": None if level is None else (level.get("level"), level.get("uiAccess")),
        "supportedOS": sorted(e.get("Id") for e in manifest.iter(f"{COMPATIBILITY}supportedOS")),
        "dpiAware": text(f"{ASM3}application/{ASM3}windowsSettings/"
                         "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware"),
        "dpiAwareness": text(f"{ASM3}application/{ASM3}windowsSettings/"
                             "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness"),
        "dependencies": sorted(e.get("name") for e in manifest.iter(f"{ASM}assemblyIdentity")
                               if e is not manifest.find(f"{ASM}assemblyIdentity")),
    }


def uninstaller_resources(wine_run, version_info, installers):
    """Each installer's uninstaller, as Windows reads it: a manifest that
    asks what the installer's asks (asInvoker, the compatibility list, the
    DPI awareness) and names the product, and a version resource of the
    product (its publisher, version and name, a description that says it
    removes it, uninstall.exe) with the installer's icon."""
    ok = True
    source = ElementTree.parse(os.path.join(REPO, "app", "installer.manifest")).getroot()
    asked = manifest_settings(source)
    if asked["level"] != ("asInvoker", "false") or len(asked["supportedOS"]) != 4 or not asked["dpiAwareness"]:
        print(f"FAIL: app/installer.manifest asks {asked}")
        ok = False
    with tempfile.TemporaryDirectory() as tmp:
        for number, installer in enumerate(installers):
            uninstaller = os.path.join(tmp, f"{number}-uninstall.exe")
            subprocess.run([SETRECORDS, "read", installer, "--uninstaller", uninstaller], check=True,
                           stdout=subprocess.DEVNULL)
            own, own_manifest = program_facts(wine_run, version_info, installer)
            seen, manifest = program_facts(wine_run, version_info, uninstaller)
            print(f"{installer}'s uninstaller: {seen}")
            for problem in image_problems(read(uninstaller)):
                print(f"FAIL: {installer}'s uninstaller: {problem}")
                ok = False
            # Windows (here Wine) loads it with its manifest and it runs: an
            # unknown switch ends it with 87, silently under /S.
            run = subprocess.run([wine_run, uninstaller, "/S", "/NOSUCHSWITCH"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
            if run.returncode != 87:
                print(f"FAIL: {installer}'s uninstaller ended with {run.returncode}, not 87")
                ok = False
            expected = {key: own.get(key) for key in ("ProductName", "CompanyName", "FileVersion", "ProductVersion",
                                                      "FixedFileVersion", "Icons")}
            expected["FileDescription"] = f"{own.get('ProductName')} 卸载程序"
            expected["OriginalFilename"] = "uninstall.exe"
            if os.path.basename(installer) == "own.exe":
                expected.update({"ProductName": OWN["name"], "CompanyName": OWN["publisher"],
                                 "FileVersion": OWN["version"][1]})
            for key, value in expected.items():
                if seen.get(key) != value or not value:
                    print(f"FAIL: {installer}'s uninstaller: {key} is {seen.get(key)!r}, not {value!r}")
                    ok = False
            if manifest is None or own_manifest is None:
                print(f"FAIL: {installer} or its uninstaller has no manifest")
                ok = False
                continue
            if manifest_settings(manifest) != asked:
                print(f"FAIL: {installer}'s uninstaller's manifest asks {manifest_settings(manifest)}, not {asked}")
                ok = False
            identity = manifest.find(f"{ASM}assemblyIdentity")
            description = (manifest.findtext(f"{ASM}description") or "").strip()
            if identity is None or not identity.get("name", "").endswith(".Uninstaller") or \
                    identity.get("version") != seen.get("FixedFileVersion") or \
                    description != expected["FileDescription"]:
                print(f"FAIL: {installer}'s uninstaller's manifest names {identity.attrib if identity is not None else None}"
                      f", {description!r}")
                ok = False
            if os.path.basename(installer) == "own.exe":
                # The assembly names keep the names' ASCII letters and digits.
                names = (own_manifest.find(f"{ASM}assemblyIdentity").get("name"), identity.get("name"))
                if names != ("SrenApS.AcmeViewer.Installer", "SrenApS.AcmeViewer.Uninstaller"):
                    print(f"FAIL: own.exe's manifests name {names}")
                    ok = False
            own_description = (own_manifest.findtext(f"{ASM}description") or "").strip()
            if own_description != f"{own.get('ProductName')} 安装程序":
                print(f"FAIL: {installer}'s manifest describes it as {own_description!r}")
                ok = False
    return ok


def own_names(directory):
    """The records of the products outside the brand table, and the default
    titles that follow the product, as the installer reads them."""
    cases = [
        ("own.exe", f'title "{OWN["title"]}"', f'version {OWN["version"][1]}, publisher {OWN["publisher"]}',
         f'company {OWN["company"]}, product {OWN["name"]}', OWN["name"] + ".exe"),
        ("own-chinese.exe", f'title "{OWN_CHINESE["title"]}"',
         f'version {OWN_CHINESE["version"][1]}, publisher {OWN_CHINESE["publisher"]}',
         f'company {OWN_CHINESE["company"]}, product {OWN_CHINESE["name"]}', OWN_CHINESE["name"] + ".exe"),
        # A table product: the title follows it; the identity has two lines.
        ("chinese.exe", f'title "{NAME} - 安装程序"', "version 1.0.0.0, publisher \n", None, NAME + ".exe"),
        ("identity.exe", f'title "{NAME} - 安装程序"', "version 2.5.1.0, publisher Marrow Studio 王\n", None, None),
    ]
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        for exe, title, identity, names, program in cases:
            archive = os.path.join(tmp, exe + ".zip")
            text = subprocess.run([SETRECORDS, "read", os.path.join(directory, exe), "--archive", archive],
                                  check=True, stdout=subprocess.PIPE).stdout.decode()
            print(text, end="")
            for expected in (title, identity, names):
                if expected and expected not in text:
                    print(f"FAIL: {exe}: the records do not show {expected!r}")
                    ok = False
            if names is None and "company " in text:
                print(f"FAIL: {exe}: a table product's identity names a company")
                ok = False
            if program:
                with zipfile.ZipFile(archive) as z:
                    # Names are GBK without the UTF-8 flag.
                    top = [i.filename.encode("cp437").decode("gbk") if not i.flag_bits & 0x800 else i.filename
                           for i in z.infolist()]
                if program not in top:
                    print(f"FAIL: {exe}: the archive has no {program} at its top: {top}")
                    ok = False
    return ok


def second_pack(directory, demo):
    """Packing again runs no set-up (the program keeps its execute bit
    through every rewrite in place) and gives the same installer, for a user
    without root too; a program rewritten in place keeps its permissions."""
    ok = True
    stub = os.path.join(REPO, "build", "pack", "app", "installer.exe")
    if not os.stat(stub).st_mode & 0o100:
        print(f"FAIL: {stub} lost its execute bit")
        ok = False
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "installer.exe")
        started = time.monotonic()
        result = pack(demo, "-o", out, "--title", BUILD_TITLE)
        print(f"second pack of the demo: {time.monotonic() - started:.2f} s (a figure, not judged)")
        text = result.stderr.decode() + result.stdout.decode()
        if "setting up" in text or "[setup]" in text:
            print(f"FAIL: the second pack set up again:\n{text}")
            ok = False
        if read(out) != read(os.path.join(directory, "demo", "installer.exe")):
            print("FAIL: the second pack gave other bytes")
            ok = False
        # A user without root packs with the program as it was built.
        if os.geteuid() == 0 and shutil.which("runuser"):
            shared = tempfile.mkdtemp(dir=tmp)
            os.chmod(tmp, 0o755)
            os.chmod(shared, 0o777)
            out = os.path.join(shared, "installer.exe")
            result = subprocess.run(["runuser", "-u", "nobody", "--", PACK, demo, "-o", out, "--title", BUILD_TITLE],
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if result.returncode != 0 or read(out) != read(os.path.join(directory, "demo", "installer.exe")):
                print(f"FAIL: packing as nobody: {result.stdout.decode()}")
                ok = False
        copy = os.path.join(tmp, "stub.exe")
        shutil.copy(stub, copy)
        os.chmod(copy, 0o751)
        subprocess.run([SETRECORDS, "resources", copy, "--version", "7.0"], check=True)
        if os.stat(copy).st_mode & 0o7777 != 0o751 or read(copy) == read(stub):
            print(f"FAIL: rewritten in place, the program's mode is {os.stat(copy).st_mode & 0o7777:o}, not 751")
            ok = False
    return ok


def inspect(directory):
    """What --inspect prints of an installer of a product of its own, a
    signed one and one without an uninstaller (each fact's name and value,
    the spaces between them aside)."""
    cases = [
        ("own.exe", ["product: Acme Viewer, of Søren ApS (names of its own)",
                     "installs into: C:\\Søren ApS\\Acme Viewer or D:\\Søren ApS\\Acme Viewer",
                     "program: Acme Viewer.exe, with the desktop shortcut Acme Viewer.lnk",
                     f'title: "{OWN["title"]}"', f"version: {OWN['version'][1]}",
                     f"publisher: {OWN['publisher']}",
                     "pictures: logo 424 x 534 (", "start 220 x 80 (", "finish 220 x 80 (",
                     "icon: 32, 16 px", "uninstaller: carried, ",
                     "archive: 7 files and 1 folder, 101,935 bytes, packed into ", "signature: none"]),
        ("signed.exe", ["product: Marrow剪辑03 (brand row 2, product 3)",
                        f"publisher: (none given: the entry and the version resource name {COMPANY})",
                        f"signature: by /CN={SIGNER}/O={COMPANY}, signed Jun 10 09:30:00 2024 GMT, not time-stamped",
                        "the file is as it was signed"]),
        ("bare.exe", ["uninstaller: none"]),
    ]
    ok = True
    for exe, expected in cases:
        result = subprocess.run([PACK, "--inspect", os.path.join(directory, exe)],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        text = result.stdout.decode()
        print(text, end="")
        facts = "\n".join(re.sub(r"^\s*([\w ]+):\s+", r"\1: ", line).strip() for line in text.splitlines())
        if result.returncode != 0:
            print(f"FAIL: {exe}: {result.stderr.decode()}")
            ok = False
        for line in expected:
            if line not in facts:
                print(f"FAIL: {exe}: --inspect does not show {line!r}")
                ok = False
    return ok


def icon_sizes(directory):
    """An icon's images of sizes the installer leaves out are named."""
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        for sizes, expected in (((16, 20, 24, 32, 64), "left out its images of 20 x 20, 24 x 24 and 64 x 64 pixels"),
                                ((16, 32, 48, 256), None)):
            icon = os.path.join(tmp, "icon.ico")
            icon_file(icon, sizes)
            result = pack(os.path.join(inputs(directory), "chinese"), "-o", os.path.join(tmp, "setup.exe"),
                          "--brand", BRAND, "--product", PRODUCT, "--icon", icon, "-q")
            message = result.stderr.decode()
            print(message, end="")
            if expected and f"pack.sh: {icon}: {expected}; the installer's icon takes 16, 32, 48 and 256 px" \
                    not in message:
                print(f"FAIL: the sizes left out of {sizes} are not named")
                ok = False
            if not expected and "left out" in message:
                print(f"FAIL: {sizes} named sizes left out")
                ok = False
    return ok


def uninstaller(directory):
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        carried = {}
        for name in ("chinese.exe", "signed.exe"):
            carried[name] = os.path.join(tmp, name)
            subprocess.run([SETRECORDS, "read", os.path.join(directory, name), "--uninstaller", carried[name]],
                           check=True, stdout=subprocess.DEVNULL)
        # The program's own uninstaller with the product's resources: the
        # records writer makes the same of the built one.
        built = os.path.join(REPO, "build", "pack", "uninstall", "uninstall.exe")
        product = os.path.join(tmp, "product-uninstall.exe")
        subprocess.run([SETRECORDS, "uninstaller", built, product, "--brand", str(BRAND), "--product", str(PRODUCT)],
                       check=True)
        if read(carried["chinese.exe"]) != read(product) or read(product) == read(built):
            print("FAIL: chinese.exe does not carry the program's own uninstaller with the product's resources")
            ok = False
        cert = os.path.join(inputs(directory), "cert.pem")
        verify = subprocess.run(["osslsigncode", "verify", "-in", carried["signed.exe"], "-CAfile", cert],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        text = verify.stdout.decode(errors="replace")
        if verify.returncode != 0 or "Signature verification: ok" not in text or f"CN={SIGNER}" not in text:
            print(f"FAIL: the signed installer's uninstaller does not verify:\n{text}")
            ok = False
        verify = subprocess.run(["osslsigncode", "verify", "-in", carried["chinese.exe"], "-CAfile", cert],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if verify.returncode == 0:
            print("FAIL: the unsigned installer's uninstaller verifies")
            ok = False
        bare = subprocess.run([SETRECORDS, "read", os.path.join(directory, "bare.exe"), "--uninstaller",
                               os.path.join(tmp, "none.exe")], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        text = bare.stdout.decode()
        if "uninstaller 0 bytes" not in text or "carries no uninstaller" not in text or bare.returncode != 1:
            print(f"FAIL: bare.exe: {text}")
            ok = False
        growth = len(read(os.path.join(directory, "chinese.exe"))) - len(read(os.path.join(directory, "bare.exe")))
        print(f"the uninstaller adds {growth} bytes to the installer")
        if not 0 < growth <= 64 * 1024:
            print("FAIL: not between 1 byte and 64 KB")
            ok = False
    return ok


def winget(directory):
    """The manifests of a table product with a version of three numbers (its
    entry's DisplayVersion, four numbers, differs from the package's), of
    Acme Viewer with the manifest's own details, and of 图片助手, whose
    four-number version is the package's too (no DisplayVersion)."""
    def sha(exe):
        return hashlib.sha256(read(os.path.join(directory, exe))).hexdigest().upper()
    own_package = "SørenApS–Ωmega😀.AcmeViewer"
    chinese_package = "图片工作室.图片助手"
    cases = [
        ("winget", "MarrowStudio王." + NAME, "zh-CN", {
            "version": ["ManifestType: version", "DefaultLocale: zh-CN", 'PackageVersion: "2.5.1"'],
            "locale": ["ManifestType: defaultLocale", 'Publisher: "Marrow Studio 王"', f'PackageName: "{NAME}"',
                       'License: "Proprietary"', f'ShortDescription: "{NAME} 安装程序"'],
            "installer": [
                "InstallerType: exe", "    Scope: user", "    Scope: machine",
                "    ElevationRequirement: elevationRequired", "      Custom: /ALLUSERS",
                "  Silent: /S", "  SilentWithProgress: /SILENT",
                "  InstallLocation: /D=<INSTALLPATH>", "  Log: /LOG=\"<LOGPATH>\"",
                f"InstallerSha256: {sha('identity.exe')}", f'InstallerUrl: "{INSTALLER_URL}"',
                f'ProductCode: "{COMPANY}_{NAME}"', 'DisplayVersion: "2.5.1.0"',
                "  - InstallerReturnCode: 32", "    ReturnResponse: packageInUse",
                "  - InstallerReturnCode: 1602", "    ReturnResponse: cancelledByUser",
                "  - InstallerReturnCode: 1603", "  - InstallerReturnCode: 1618", "  - InstallerReturnCode: 87",
                "ManifestVersion: 1.6.0"]},
         ["PackageUrl"]),
        ("winget-own", own_package, "en-US", {
            "version": ["DefaultLocale: en-US", 'PackageVersion: "3.1"'],
            "locale": ["PackageLocale: en-US", f'Publisher: "{OWN["publisher"]}"', 'PackageName: "Acme Viewer"',
                       'License: "MIT License"', 'ShortDescription: "Views pictures of every kind"',
                       'PackageUrl: "https://acme.example/viewer"'],
            "installer": [f"InstallerSha256: {sha('own.exe')}", 'ProductCode: "Søren ApS_Acme Viewer"',
                          'DisplayVersion: "3.1.0.0"', f'Publisher: "{OWN["publisher"]}"']},
         []),
        ("winget-own-chinese", chinese_package, "zh-CN", {
            "version": ['PackageVersion: "4.0.0.0"'],
            "locale": ['Publisher: "图片工作室"', 'PackageName: "图片助手"', 'ShortDescription: "图片助手 安装程序"'],
            "installer": [f"InstallerSha256: {sha('own-chinese.exe')}", 'ProductCode: "图片工作室_图片助手"',
                          '- DisplayName: "图片助手"']},
         ["DisplayVersion", "PackageUrl"]),
    ]
    ok = True
    for folder_name, package, locale, expected, absent in cases:
        folder = os.path.join(directory, folder_name)
        files = {"version": f"{package}.yaml", "locale": f"{package}.locale.{locale}.yaml",
                 "installer": f"{package}.installer.yaml"}
        if sorted(os.listdir(folder)) != sorted(files.values()):
            print(f"FAIL: {folder} holds {sorted(os.listdir(folder))}, not {sorted(files.values())}")
            ok = False
        text = ""
        for kind, name in files.items():
            path = os.path.join(folder, name)
            lines = read(path).decode("utf-8").splitlines() if os.path.exists(path) else []
            text += "\n".join(lines)
            for line in expected[kind]:
                if line not in lines and not any(l.strip() == line.strip() for l in lines):
                    print(f"FAIL: {folder_name}/{name} lacks {line!r}")
                    ok = False
        for key in absent:
            if key + ":" in text:
                print(f"FAIL: {folder_name} has {key}")
                ok = False
    return ok


# The winget manifest into a folder of the inputs.
WINGET = ["--winget-manifest", "{in}/winget", "--installer-url", INSTALLER_URL]


# name: (arguments, with {in} for a copy of the inputs folder, {out} for the
# output and {product} for a copy of the Chinese product; the text the
# refusal must show)
REFUSALS = {
    "folder_missing": (["{in}/no-such-folder", "-o", "{out}"], "no such product folder"),
    "folder_is_a_file": (["{in}/finish.jpg", "-o", "{out}"], "not a folder"),
    "folder_empty": (["{in}/empty", "-o", "{out}"], "the product folder is empty"),
    "output_folder_missing": (["{product}", "-o", "{in}/no-such-folder/setup.exe"], "does not exist"),
    "output_is_a_folder": (["{product}", "-o", "{in}"], "is a folder"),
    "output_inside_the_product": (["{product}", "-o", "{product}/setup.exe"],
                                  "lies inside the product folder"),
    "no_such_brand_row": (["{product}", "-o", "{out}", "--brand", "6"], "--brand 6: no such brand row"),
    "product_out_of_range": (["{product}", "-o", "{out}", "--brand", "2", "--product", "12"],
                             "brand row 2 has products 1 to 11"),
    "product_zero": (["{product}", "-o", "{out}", "--product", "0"], "product numbers start at 1"),
    "name_not_in_row": (["{product}", "-o", "{out}", "--brand", "2", "--name", "Marrow剪辑99"],
                        "--name Marrow剪辑99: brand row 2 has no such product"),
    "name_and_number_disagree": (["{product}", "-o", "{out}", "--brand", "2", "--product", "4",
                                  "--name", NAME], "--product 4: is Marrow剪辑04"),
    "program_missing": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3"],
                        "Marrow剪辑03.exe: missing at the top"),
    "program_empty": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3"],
                      "pack.sh: Marrow剪辑03.exe: is empty; the product's program must be a Windows program"),
    "program_not_windows": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3"],
                            "pack.sh: Marrow剪辑03.exe: is not a Windows program (no MZ and PE headers)"),
    "name_windows_cannot_hold": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3",
                                  "--time", "1718011800"], "nul.txt: names a Windows device"),
    "level_out_of_range": (["{product}", "-o", "{out}", "--level", "0"], "--level 0: needs a level"),
    "odd_time": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3", "--time", "1718011801"],
                 "--time 1718011801"),
    # The link time stamp has 32 bits; the archive's DOS dates start in 1980.
    "time_past_2106": (["{product}", "-o", "{out}", "--time", "4294967296"],
                       "--time 4294967296: needs an even number of seconds from 1980 to 2106"),
    "time_before_1980": (["{product}", "-o", "{out}", "--time", "315532798"],
                         "--time 315532798: needs an even number of seconds from 1980 to 2106"),
    "picture_missing": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3",
                         "--finish-picture", "{in}/none.jpg"], "no such finish picture"),
    "picture_not_jpeg": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3",
                          "--finish-picture", "{product}/说明/使用手册.txt"], "not a JPEG file"),
    "picture_progressive": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3",
                             "--finish-picture", "{in}/progressive.jpg"], "a progressive JPEG"),
    # Baseline, but its components in three scans: the installer's decoder
    # reads one interleaved scan only.
    "picture_in_several_scans": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3",
                                  "--finish-picture", "{in}/scans.jpg"],
                                 "its components are coded in several scans"),
    "picture_of_another_size": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3",
                                 "--finish-picture", "{in}/large.jpg"],
                                "221 x 80 pixels; the finish picture must be 220 x 80"),
    # The publisher's own look: every picture through the same rule, the
    # title through GBK.
    "logo_missing": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3", "--logo", "{in}/none.jpg"],
                     "pack.sh: {in}/none.jpg: no such logo"),
    "logo_not_jpeg": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3",
                       "--logo", "{product}/说明/使用手册.txt"],
                      "pack.sh: {product}/说明/使用手册.txt: the installer cannot show this picture: "
                      "it is not a JPEG file"),
    "logo_progressive": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3",
                          "--logo", "{in}/progressive.jpg"],
                         "the installer cannot show this picture: it is a progressive JPEG"),
    "start_picture_of_another_size": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3",
                                       "--start-picture", "{in}/large.jpg"],
                                      "pack.sh: {in}/large.jpg: the installer cannot show this picture: "
                                      "it is 221 x 80 pixels; the start picture must be 220 x 80"),
    "start_hot_picture_in_several_scans": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3",
                                            "--start-hot-picture", "{in}/scans.jpg"],
                                           "its components are coded in several scans"),
    "start_hot_picture_missing": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3",
                                   "--start-hot-picture", "{in}/none.jpg"], "no such start hot picture"),
    "title_empty": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3", "--title", ""],
                    "pack.sh: --title: the window title is empty"),
    # Any script, up to 259 UTF-16 units (a character beyond U+FFFF takes two).
    "title_too_long": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3", "--title", "安" * 258 + "😀"],
                       "the window title takes 260 UTF-16 units; at most 259"),
    "title_control_character": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3",
                                 "--title", "安装\u0085程序"],
                                "the window title holds a control character (U+0085)"),
    "output_not_given": (["{product}", "--brand", "2", "--product", "3"],
                         "pack.sh: -o is missing: give the installer to write with -o FILE.exe"),
    "certificate_missing": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3",
                             "--sign", "{in}/none.pfx"], "no such certificate file"),
    "certificate_not_pkcs12": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3",
                                "--sign", "{in}/cert.pem"], "not a PKCS#12 (.pfx) file"),
    "certificate_without_key": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3",
                                 "--sign", "{in}/nokey.pfx", "--sign-password-file",
                                 "{in}/password.txt"], "holds no private key"),
    "wrong_password": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3",
                        "--sign", "{in}/test.pfx", "--sign-password-file", "{in}/wrong.txt"],
                       "wrong password"),
    "no_password": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3",
                     "--sign", "{in}/test.pfx"],
                    "pack.sh: {in}/test.pfx: is protected by a password; give the password's file with "
                    "--sign-password-file FILE"),
    "password_file_with_an_empty_line": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3",
                                          "--sign", "{in}/test.pfx", "--sign-password-file", "{in}/blank.txt"],
                                         "is protected by a password, and the first line of {in}/blank.txt is empty"),
    "password_file_missing": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3",
                               "--sign", "{in}/test.pfx", "--sign-password-file", "{in}/none.txt"],
                              "no such password file"),
    "password_without_certificate": (["{product}", "-o", "{out}", "--sign-password-file",
                                      "{in}/password.txt"], "need --sign"),
    "version_of_five_numbers": (["{product}", "-o", "{out}", "--version", "1.2.3.4.5"],
                                "--version 1.2.3.4.5: needs X.Y[.Z[.W]]"),
    "version_number_too_large": (["{product}", "-o", "{out}", "--version", "1.65536"],
                                 "each number from 0 to 65535"),
    "icon_missing": (["{product}", "-o", "{out}", "--icon", "{in}/none.ico"], "no such icon file"),
    "icon_not_an_icon": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3",
                          "--icon", "{in}/finish.jpg"], "not an icon (.ico) file"),
    "icon_without_a_kept_size": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3",
                                  "--icon", "{in}/only24.ico"], "without an image of 16, 32, 48 or 256"),
    "winget_without_url": (["{product}", "-o", "{out}", "--winget-manifest", "{in}"], "go together"),
    # The manifest's own details, checked against what winget's schemas take
    # before anything is written.
    "winget_license_too_short": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3", *WINGET,
                                  "--license", "MI"], "pack.sh: --license MI: has 2 characters; winget takes 3 to 512"),
    "winget_locale_not_a_tag": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3", *WINGET,
                                 "--locale", "Chinese (China)"], "--locale Chinese (China): needs a language tag"),
    "winget_homepage_not_http": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3", *WINGET,
                                  "--homepage", "ftp://acme.example/"], "--homepage ftp://acme.example/: needs an http(s)"),
    "winget_publisher_of_one_character": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3", *WINGET,
                                           "--publisher", "X"],
                                          "--publisher X: has 1 character; winget takes 2 to 256"),
    "winget_detail_without_manifest": (["{product}", "-o", "{out}", "--license", "MIT"],
                                       "--license is for the winget manifest"),
    # The manifest cannot be written once the installer is made: no
    # installer, no manifest file and no partial file stay, and one line says
    # why. A folder stands where a manifest file goes; a partial file is a
    # link to a full device.
    "manifest_blocked_by_a_folder": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3", *WINGET],
                                     "pack.sh: {in}/winget/Marrow工作室.Marrow剪辑03.installer.yaml: is a folder"),
    "manifest_on_a_full_disk": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3", *WINGET],
                                "No space left on device"),
    # A product outside the brand table: names Windows can hold as folder and
    # file names, whose paths stay within Windows' limit.
    "company_forbidden_character": (["{product}", "-o", "{out}", "--company", "Acme<Tools>", "--product-name", NAME],
                                    "pack.sh: --company Acme<Tools>: holds a character Windows does not allow in "
                                    "file and folder names: <"),
    "product_name_with_a_backslash": (["{product}", "-o", "{out}", "--company", "Acme", "--product-name", "Acme\\Viewer"],
                                      "pack.sh: --product-name Acme\\Viewer: holds a character Windows does not "
                                      "allow in file and folder names: \\"),
    "company_control_character": (["{product}", "-o", "{out}", "--company", "Acme\tTools", "--product-name", NAME],
                                  "holds a character Windows does not allow in file and folder names: a control "
                                  "character (U+0009)"),
    "company_device_name": (["{product}", "-o", "{out}", "--company", "Aux.Tools", "--product-name", NAME],
                            "pack.sh: --company Aux.Tools: is a Windows device name"),
    "product_name_device_name": (["{product}", "-o", "{out}", "--company", "Acme", "--product-name", "com1"],
                                 "pack.sh: --product-name com1: is a Windows device name"),
    "company_trailing_dot": (["{product}", "-o", "{out}", "--company", "Acme Inc.", "--product-name", NAME],
                             "pack.sh: --company Acme Inc.: ends in a dot or a space"),
    "product_name_trailing_space": (["{product}", "-o", "{out}", "--company", "Acme", "--product-name", NAME + " "],
                                    "ends in a dot or a space"),
    "company_empty": (["{product}", "-o", "{out}", "--company", "", "--product-name", NAME], "is empty"),
    "company_without_product_name": (["{product}", "-o", "{out}", "--company", "Acme"],
                                     "pack.sh: --company and --product-name go together"),
    "own_names_with_a_brand_row": (["{product}", "-o", "{out}", "--company", "Acme", "--product-name", NAME,
                                    "--brand", "2"], "give them without --brand, --product and --name"),
    # "D:\<company>\<product>\<product>.exe" (and .lnk) would take 349
    # UTF-16 units.
    "names_too_long": (["{product}", "-o", "{out}", "--company", "长" * 100, "--product-name", "P" * 120],
                       "would take 349 UTF-16 units; Windows takes paths below 260 (MAX_PATH), so at most 259"),
    # A table product whose deepest file, or an empty folder, would pass the limit.
    "item_path_too_long": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3"],
                           "pack.sh: Marrow剪辑03 (brand 2): the file D:\\Marrow工作室\\Marrow剪辑03\\说明\\xxxx"),
    "folder_path_too_long": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3"],
                             "would take 257 UTF-16 units; Windows takes folder paths below 248"),
    # The publisher, in any script: at most 256 characters, no control character.
    "publisher_too_long": (["{product}", "-o", "{out}", "--publisher", "王" * 257],
                           "has 257 characters; at most 256"),
    "publisher_control_character": (["{product}", "-o", "{out}", "--publisher", "Acme\u0007Corp"],
                                    "holds a control character (U+0007)"),
    "version_not_numbers": (["{product}", "-o", "{out}", "--version", "1.2b"],
                            "pack.sh: --version 1.2b: needs X.Y[.Z[.W]], each number from 0 to 65535"),
    # Signing itself fails (no time-stamp server answers) after the
    # installer was made: the unsigned installer must not appear either.
    "signing_fails": (["{product}", "-o", "{out}", "--brand", "2", "--product", "3",
                       "--sign", "{in}/test.pfx", "--sign-password-file", "{in}/password.txt",
                       "--timestamp-url", "http://127.0.0.1:9/"], "signing failed; nothing was written"),
}


# Product folders some cases need: the program under another name, or
# paths that go deeper.
PRODUCT_CHANGES = {
    "names_too_long": lambda product: os.rename(os.path.join(product, NAME + ".exe"),
                                                os.path.join(product, "P" * 120 + ".exe")),
    "item_path_too_long": lambda product: write(os.path.join(product, "说明", "x" * 240 + ".txt"), b"deep"),
    "folder_path_too_long": lambda product: os.makedirs(os.path.join(product, "数据", "f" * 230)),
}


def winget_blocker(work, case):
    """What stands in the manifest's way in a case of that kind."""
    folder = os.path.join(work, "winget")
    if case == "manifest_blocked_by_a_folder":
        os.mkdir(os.path.join(folder, f"{COMPANY}.{NAME}.installer.yaml"))
        return [f"{COMPANY}.{NAME}.installer.yaml"]
    if case == "manifest_on_a_full_disk":
        os.symlink("/dev/full", os.path.join(folder, f".{COMPANY}.{NAME}.yaml.part"))
    return []


def refuses(directory, case):
    arguments, expected = REFUSALS[case]
    with tempfile.TemporaryDirectory() as tmp:
        work = os.path.join(tmp, "in")
        shutil.copytree(inputs(directory), work, ignore=shutil.ignore_patterns("chinese"))
        os.mkdir(os.path.join(work, "empty"))
        finish_picture(os.path.join(work, "progressive.jpg"), progressive=True)
        finish_picture(os.path.join(work, "large.jpg"), width=221)
        finish_picture(os.path.join(work, "scans.jpg"), scans=True)
        icon_file(os.path.join(work, "only24.ico"), sizes=(24,))
        write(os.path.join(work, "wrong.txt"), b"not the password\n")
        write(os.path.join(work, "blank.txt"), b"\n")
        os.mkdir(os.path.join(work, "winget"))
        left_in_winget = winget_blocker(work, case)
        subprocess.run(["openssl", "pkcs12", "-export", "-nokeys", "-in", os.path.join(work, "cert.pem"),
                        "-out", os.path.join(work, "nokey.pfx"), "-passout", f"pass:{PASSWORD}"],
                       check=True)
        product = os.path.join(tmp, "product")
        shutil.copytree(os.path.join(inputs(directory), "chinese"), product)
        if case == "program_missing":
            os.remove(os.path.join(product, NAME + ".exe"))
        if case == "program_empty":
            write(os.path.join(product, NAME + ".exe"), b"")
        if case == "program_not_windows":
            write(os.path.join(product, NAME + ".exe"), "安装说明\r\n".encode("gbk") * 50)
        if case == "name_windows_cannot_hold":
            write(os.path.join(product, "数据", "nul.txt"), b"to the device")
        if case in PRODUCT_CHANGES:
            PRODUCT_CHANGES[case](product)
        output_folder = os.path.join(tmp, "out")
        os.mkdir(output_folder)
        output = os.path.join(output_folder, "setup.exe")
        write(output, b"the previous installer")
        def fill(text):
            return text.replace("{in}", work).replace("{out}", output).replace("{product}", product)
        result = pack(*[fill(a) for a in arguments], check=False)
        ok = refused_as_expected(result, fill(expected))
        if read(output) != b"the previous installer" or os.listdir(output_folder) != ["setup.exe"]:
            print(f"FAIL: the output folder now holds {os.listdir(output_folder)}")
            ok = False
        left = [n for n in os.listdir(product) if n.startswith(".setup.exe")]
        if left:
            print(f"FAIL: left in the product folder: {left}")
            ok = False
        if sorted(os.listdir(os.path.join(work, "winget"))) != left_in_winget:
            print(f"FAIL: the manifest's folder now holds {os.listdir(os.path.join(work, 'winget'))}")
            ok = False
        if case.startswith("manifest_") and len(result.stderr.decode().splitlines()) != 1:
            print("FAIL: not one line")
            ok = False
        return ok


def main():
    command = sys.argv[1]
    if command == "make":
        ok = make(*sys.argv[2:5])
    elif command == "lzma":
        ok = lzma(sys.argv[2])
    elif command == "same-as-build":
        ok = same_as_build(*sys.argv[2:4])
    elif command == "same-as-cmake":
        ok = same_as_cmake(sys.argv[2])
    elif command == "same-whatever-threads":
        ok = same_whatever_threads(sys.argv[2])
    elif command == "reproducible":
        ok = reproducible(sys.argv[2])
    elif command == "signature":
        ok = signature(sys.argv[2])
    elif command == "large-records":
        ok = large_records(sys.argv[2])
    elif command == "branded":
        ok = branded(sys.argv[2])
    elif command == "empty-password":
        ok = empty_password(sys.argv[2])
    elif command == "signing-time":
        ok = signing_time(sys.argv[2])
    elif command == "list-brands":
        ok = list_brands()
    elif command == "version-resource":
        ok = version_resource(*sys.argv[2:5])
    elif command == "uninstaller":
        ok = uninstaller(sys.argv[2])
    elif command == "winget":
        ok = winget(sys.argv[2])
    elif command == "own-names":
        ok = own_names(sys.argv[2])
    elif command == "uninstaller-resources":
        ok = uninstaller_resources(sys.argv[2], sys.argv[3], sys.argv[4:])
    elif command == "second-pack":
        ok = second_pack(*sys.argv[2:4])
    elif command == "inspect":
        ok = inspect(sys.argv[2])
    elif command == "icon-sizes":
        ok = icon_sizes(sys.argv[2])
    elif command == "refuses":
        ok = refuses(sys.argv[2], sys.argv[3])
    elif command == "list":
        print(" ".join(REFUSALS))
        ok = True
    else:
        raise SystemExit(f"unknown command {command}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
