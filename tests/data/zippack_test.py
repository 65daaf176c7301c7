#!/usr/bin/env python3
"""Host tests of the archive builder.

    zippack_test.py ZIPPACK refuses CASE     the builder refuses CASE's folder
    zippack_test.py ZIPPACK accepts CASE     the builder packs CASE's folder
    zippack_test.py ZIPPACK reproducible PAYLOAD ARCHIVE PROGRAM TIME
        packing copies of PAYLOAD with other file times and another creation
        order gives ARCHIVE's bytes every time
    zippack_test.py ZIPPACK threads     the same bytes whatever the threads
    zippack_test.py ZIPPACK progress    a bar on a terminal, none in a pipe
    zippack_test.py - list refusals|acceptances     the case names, for CMake

Each case builds its payload folder in a temporary folder. A refusal must
exit with 1, name the offending file in its message ({payload} stands for
the payload folder's real path), and leave no archive, not even a partial
one, beside where the archive would be.
"""
import os
import pty
import random
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from refusal_check import refused_as_expected  # noqa: E402
from windows_program import HEADER_SIZE, windows_program  # noqa: E402

PROGRAM = "Zorvane工具11"
TIME = 1718011800


def write(folder, name, data=b"x"):
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    return path


def with_program(make):
    def build(folder):
        write(folder, PROGRAM + ".exe", windows_program(b"program"))
        make(folder)
    return build


def many_files(count):
    def make(folder):
        for i in range(count):
            open(os.path.join(folder, f"f{i:05d}.dat"), "wb").close()
    return make


def files(*names):
    def make(folder):
        for name in names:
            if name.endswith("/"):
                os.makedirs(os.path.join(folder, name), exist_ok=True)
            else:
                write(folder, name)
    return make


def links(*pairs):
    """(link, target) pairs: each link made, with its folder, pointing at
    target as written (relative to the link's folder, or absolute)."""
    def make(folder):
        for link, target in pairs:
            path = os.path.join(folder, link)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            os.symlink(target, path)
    return make


def both(*makers):
    def make(folder):
        for m in makers:
            m(folder)
    return make


def fifo(name):
    return lambda folder: os.mkfifo(os.path.join(folder, name))


def sparse_file(name, size):
    def make(folder):
        with open(os.path.join(folder, name), "wb") as f:
            f.truncate(size)
    return make


# name: (builds the payload, text the message must contain)
REFUSALS = {
    "empty_folder": (lambda d: None, "payload: is empty"),
    # The program only inside a subfolder does not count.
    "missing_program": (lambda d: (write(d, "readme.txt"), write(d, "bin/" + PROGRAM + ".exe")),
                        PROGRAM + ".exe: missing"),
    # 200 + "/" + 59 = 260 characters, as Windows counts them.
    "name_too_long": (with_program(lambda d: write(d, "d" * 200 + "/" + "f" * 59)),
                      "d" * 200 + "/" + "f" * 59 + ": the name is 260 characters long"),
    "backslash": (with_program(lambda d: write(d, "a\\b.txt")), "a\\b.txt: the name holds a backslash"),
    # Windows would send these files' bytes to a device.
    "device_name": (with_program(files("nul.log")), "nul.log: names a Windows device"),
    "device_name_com": (with_program(files("com1.ini")), "com1.ini: names a Windows device"),
    "device_name_in_folder": (with_program(files("配置/aux.dat")), "配置/aux.dat: names a Windows device"),
    "device_name_of_folder": (with_program(files("LPT1/readme.txt")), "LPT1/: names a Windows device"),
    "device_name_with_space": (with_program(files("Con .txt")), "Con .txt: names a Windows device"),
    "device_name_console_input": (with_program(files("conin$")), "conin$: names a Windows device"),
    # Windows drops a trailing dot or space: the file would get another name.
    "trailing_dot": (with_program(files("readme.")), "readme.: ends in a dot or a space"),
    "trailing_space": (with_program(files("notes ")), "notes : ends in a dot or a space"),
    "trailing_dot_of_folder": (with_program(files("data./a.txt")), "data./: ends in a dot or a space"),
    "forbidden_colon": (with_program(files("a:b.txt")), "a:b.txt: holds a character"),
    "forbidden_question_mark": (with_program(files("why?.txt")), "why?.txt: holds a character"),
    "forbidden_pipe": (with_program(files("a|b.txt")), "a|b.txt: holds a character"),
    "forbidden_control_character": (with_program(files("tab\there.txt")), "tab\there.txt: holds a character"),
    # Windows keeps one of two names that differ only in letter case,
    # compared as NTFS compares them (beyond ASCII too).
    "case_ascii": (with_program(files("README.TXT", "Readme.txt")),
                   "Readme.txt: differs from README.TXT only in letter case"),
    "case_full_width": (with_program(files("ａ.txt", "Ａ.txt")),
                        "ａ.txt: differs from Ａ.txt only in letter case"),
    "case_greek": (with_program(files("α.txt", "Α.txt")), "α.txt: differs from Α.txt"),
    "case_cyrillic": (with_program(files("я.txt", "Я.txt")), "я.txt: differs from Я.txt"),
    "case_roman_numeral": (with_program(files("ⅰ.txt", "Ⅰ.txt")), "ⅰ.txt: differs from Ⅰ.txt"),
    "case_folders": (with_program(files("Sub/a.txt", "sub/b.txt")), "sub/: differs from Sub/"),
    "case_folder_and_file": (with_program(files("Data/a.txt", "data")), "Data/: differs from data"),
    "case_program": (with_program(files(PROGRAM.upper() + ".EXE")), "only in letter case"),
    # Links are followed only to content inside the product folder.
    "dangling_link": (with_program(links(("lib/missing.dll", "gone.dll"))),
                      "lib/missing.dll: a link to gone.dll that leads nowhere"),
    "link_out_of_folder": (with_program(links(("hosts", "/etc/hosts"))),
                           "hosts: a link to /etc/hosts, outside the product folder"),
    "link_up_and_out": (with_program(links(("up", ".."))), "outside the product folder"),
    "link_to_its_own_folder": (with_program(links(("sub/again", ".."))),
                               "payload, a folder that holds the link"),
    # Two folders linking to each other: the walk would never end.
    "links_in_a_circle": (with_program(both(files("a/x.txt", "b/y.txt"),
                                            links(("a/to_b", "../b"), ("b/to_a", "../a")))),
                          "a/to_b/to_a: a link to " + "{payload}/a, a folder that holds the link"),
    "neither_file_nor_folder": (with_program(fifo("pipe")), "pipe: neither a file nor a folder"),
    # The installer starts the program and puts a shortcut to it.
    "program_empty": (lambda d: write(d, PROGRAM + ".exe", b""),
                      PROGRAM + ".exe: is empty; the product's program must be a Windows program"),
    "program_not_windows": (lambda d: write(d, PROGRAM + ".exe", b"#!/bin/sh\necho a shell script\n"),
                            PROGRAM + ".exe: is not a Windows program (no MZ and PE headers)"),
    # A DOS program: "MZ", but no "PE" where its header points.
    "program_dos_only": (lambda d: write(d, PROGRAM + ".exe", b"MZ" + bytes(200)),
                         PROGRAM + ".exe: is not a Windows program"),
    "program_pe_cut_short": (lambda d: write(d, PROGRAM + ".exe", windows_program()[:80]),
                             PROGRAM + ".exe: is not a Windows program"),
    # 65,535 files and the program make one entry too many.
    "too_many_entries": (with_program(many_files(65535)), "payload: 65536 files and folders"),
    "file_too_large": (with_program(sparse_file("video.dat", 0xFFFFFFFF)),
                       "video.dat: 4294967295 bytes"),
}

# name: (builds the payload, the entry names expected in the archive)
ACCEPTANCES = {
    # 259 characters is the longest name the installer's reader holds.
    "name_of_259_bytes": (with_program(lambda d: write(d, "d" * 200 + "/" + "f" * 58)),
                          ["d" * 200 + "/", "d" * 200 + "/" + "f" * 58, PROGRAM + ".exe"]),
    # 85 + 40 Chinese characters: 380 bytes in UTF-8 but 255 in GBK.
    "chinese_name_counted_in_gbk": (
        with_program(lambda d: write(d, "中" * 85 + "/" + "文" * 40 + ".ini")),
        ["中" * 85 + "/", "中" * 85 + "/" + "文" * 40 + ".ini", PROGRAM + ".exe"]),
    # Names GBK cannot hold go into the archive as UTF-8, marked so.
    "names_beyond_gbk": (with_program(lambda d: write(d, "数据😀/表情😀.png")),
                         ["数据😀/", "数据😀/表情😀.png", PROGRAM + ".exe"]),
    # 亅 is 81 7C in GBK: its second byte is "|", yet it is one character;
    # 媆 is B9 5C: its second byte is "\", yet it is no folder separator.
    "pipe_trail_byte": (with_program(files("亅.txt")), ["亅.txt", PROGRAM + ".exe"]),
    "backslash_trail_byte": (with_program(files("媆.txt")), ["媆.txt", PROGRAM + ".exe"]),
    # Near misses of device names, and letters that only look alike.
    "device_near_misses": (with_program(files("COM10.txt", "a.nul", "console.log", "nulx", "lpt0")),
                           ["COM10.txt", "a.nul", "console.log", "lpt0", "nulx", PROGRAM + ".exe"]),
    "letters_without_case_pairs": (with_program(files("I.txt", "e.txt", "é.txt", "Ⅰ.txt")),
                                   ["I.txt", "e.txt", "é.txt", "Ⅰ.txt", PROGRAM + ".exe"]),
    # The most entries an archive holds: 65,534 files and the program.
    "entries_65535": (with_program(many_files(65534)),
                      [f"f{i:05d}.dat" for i in range(65534)] + [PROGRAM + ".exe"]),
    # Files by name, then folders, each before its contents; the program last
    # even though a folder sorts after it.
    "order": (with_program(lambda d: (write(d, "b.dll"), write(d, "a.dll"), write(d, "zz/y/c.txt"),
                                      write(d, "zz/b.txt"), os.makedirs(os.path.join(d, "empty")))),
              ["a.dll", "b.dll", "empty/", "zz/", "zz/b.txt", "zz/y/", "zz/y/c.txt",
               PROGRAM + ".exe"]),
    # Links inside the folder are packed as what they point at: a file, a
    # folder (its content under the link's name), a link to a link, and the
    # program itself.
    "links_inside": (
        both(files("v2/core.dll", "readme.txt"),
             lambda d: write(d, "bin/" + PROGRAM + ".exe", windows_program()),
             links(("docs/readme.txt", "../readme.txt"), ("latest", "v2"), ("current", "latest"),
                   (PROGRAM + ".exe", "bin/" + PROGRAM + ".exe"))),
        ["readme.txt", "bin/", "bin/" + PROGRAM + ".exe", "current/", "current/core.dll",
         "docs/", "docs/readme.txt", "latest/", "latest/core.dll", "v2/", "v2/core.dll",
         PROGRAM + ".exe"]),
}


def run_zippack(zippack, folder, archive):
    return subprocess.run([zippack, "--program", PROGRAM, "--time", str(TIME), folder, archive],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def refuses(zippack, case):
    make, expected = REFUSALS[case]
    with tempfile.TemporaryDirectory() as tmp:
        payload = os.path.join(tmp, "payload")
        os.mkdir(payload)
        make(payload)
        archive = os.path.join(tmp, "out.zip")
        result = run_zippack(zippack, payload, archive)
        ok = refused_as_expected(result, expected.replace("{payload}", os.path.realpath(payload)))
        if sorted(os.listdir(tmp)) != ["payload"]:
            print(f"FAIL: left behind: {sorted(os.listdir(tmp))}")
            ok = False
        return ok


def accepts(zippack, case):
    make, expected = ACCEPTANCES[case]
    with tempfile.TemporaryDirectory() as tmp:
        payload = os.path.join(tmp, "payload")
        os.mkdir(payload)
        make(payload)
        archive = os.path.join(tmp, "out.zip")
        result = run_zippack(zippack, payload, archive)
        if result.returncode != 0:
            print(f"FAIL: exit code {result.returncode}: {result.stderr.decode(errors='replace')}")
            return False
        with zipfile.ZipFile(archive) as z:
            names = [i.orig_filename if i.flag_bits & 0x800 else i.orig_filename.encode("cp437").decode("gbk")
                     for i in z.infolist()]
        if names != expected:
            print(f"FAIL: entries {names}, expected {expected}")
            return False
        return True


def reproducible(zippack, payload, built, program, time):
    """Two copies of the payload, one with old and one with new file times and
    their files created in opposite orders, must both pack to `built`."""
    with open(built, "rb") as f:
        expected = f.read()
    results = []
    with tempfile.TemporaryDirectory() as tmp:
        for n, (stamp, order) in enumerate([(1000000000, sorted), (2000000000, reversed)]):
            copy = os.path.join(tmp, f"copy{n}")
            os.mkdir(copy)
            for root, dirs, files in order(list(os.walk(payload))):
                rel = os.path.relpath(root, payload)
                os.makedirs(os.path.join(copy, rel), exist_ok=True)
                for name in order(files):
                    shutil.copyfile(os.path.join(root, name), os.path.join(copy, rel, name))
            for root, dirs, files in os.walk(copy):
                for name in dirs + files:
                    os.utime(os.path.join(root, name), (stamp, stamp))
            archive = os.path.join(tmp, f"out{n}.zip")
            subprocess.run([zippack, "--program", program, "--time", time, copy, archive],
                           check=True)
            with open(archive, "rb") as f:
                results.append(f.read())
    ok = True
    for n, data in enumerate(results):
        if data != expected:
            print(f"FAIL: packing copy {n} gave {len(data)} bytes that differ from {built}")
            ok = False
    return ok


def mixed_payload(folder, rng, count):
    """`count` files of 0 bytes to 500 KB in a few folders, text-like,
    random or half zeros, and the program."""
    write(folder, PROGRAM + ".exe", windows_program(rng.randbytes(30000)))
    words = [b"install ", b"folder ", b"\xd6\xd0\xce\xc4 ", b"data\r\n", b"0x1f "]
    for i in range(count):
        size = 0 if i % 17 == 0 else int(10 ** rng.uniform(0, 5.7))
        kind = i % 3
        if kind == 0:
            data = b"".join(rng.choice(words) for _ in range(size // 5 + 1))[:size]
        elif kind == 1:
            data = rng.randbytes(size)
        else:
            data = rng.randbytes(size // 2) + bytes(size - size // 2)
        write(folder, f"d{i % 7}/f{i:03d}.bin", data)


def same_whatever_threads(zippack):
    """Files of many sizes packed with 1, 2, 3 and 8 threads: the same bytes
    each time, and an archive that Python's zipfile reads back whole."""
    with tempfile.TemporaryDirectory() as tmp:
        payload = os.path.join(tmp, "payload")
        mixed_payload(payload, random.Random(14), 240)
        results = {}
        for threads in (1, 2, 3, 8):
            archive = os.path.join(tmp, f"threads{threads}.zip")
            subprocess.run([zippack, "--program", PROGRAM, "--time", str(TIME),
                            "--threads", str(threads), payload, archive], check=True)
            with open(archive, "rb") as f:
                results[threads] = f.read()
        ok = True
        for threads, data in results.items():
            if data != results[1]:
                print(f"FAIL: {threads} threads give other bytes than 1 thread")
                ok = False
        with zipfile.ZipFile(os.path.join(tmp, "threads1.zip")) as z:
            for info in z.infolist():
                if info.is_dir():
                    continue
                name = info.orig_filename.encode("cp437").decode("gbk")
                with open(os.path.join(payload, name), "rb") as f:
                    if z.read(info) != f.read():
                        print(f"FAIL: {name} unpacks to other bytes")
                        ok = False
        print(f"{len(results[1])} bytes with each number of threads")
        return ok


def progress(zippack):
    """On a terminal the progress is a bar redrawn in place and cleared at
    the end; through a pipe it is plain lines, none in a short run; the summary goes to
    standard output either way."""
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        payload = os.path.join(tmp, "payload")
        rng = random.Random(15)
        write(payload, PROGRAM + ".exe", windows_program())
        # Text that deflate's best level takes a while over (about a second
        # on one core here), so that the bar is drawn a few times; the first
        # file is shorter by what the program takes beyond 2 bytes.
        words = [b"install ", b"folder ", b"archive ", b"window ", b"data\r\n", b"0x1f "]
        for i in range(40):
            text = b"".join(rng.choice(words) for _ in range(50000))
            write(payload, f"big{i:02d}.txt", text[:(1 << 18) - (HEADER_SIZE - 2 if i == 0 else 0)])
        command = [zippack, "--program", PROGRAM, "--time", str(TIME), "--threads", "1",
                   "--level", "9", "--progress", payload, os.path.join(tmp, "out.zip")]
        summary = "41 files and 0 folders, 10,485,762 bytes, packed into "
        pid, terminal = pty.fork()
        if pid == 0:
            os.execv(zippack, command)
        seen = b""
        while True:
            try:
                piece = os.read(terminal, 4096)
            except OSError:
                break
            if not piece:
                break
            seen += piece
        os.waitpid(pid, 0)
        text = seen.decode("utf-8", errors="replace")
        if not ("\r[#" in text and " of 41 files, " in text and "\r\033[K" in text):
            print(f"FAIL: no bar redrawn and cleared on the terminal: {text!r}")
            ok = False
        if summary not in text:
            print(f"FAIL: no summary on the terminal: {text!r}")
            ok = False
        # Through a pipe there is no bar: at most a whole line every few
        # seconds (a slow, loaded machine may take long enough to see one).
        piped = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True)
        lines = piped.stderr.decode().splitlines()
        plain = all(re.fullmatch(r"packing: \d+%, \d+ of 41 files, .*", line) for line in lines)
        if b"\r" in piped.stderr or not plain or summary not in piped.stdout.decode():
            print(f"FAIL: through a pipe: {piped.stdout!r} {piped.stderr!r}")
            ok = False
    return ok


def main():
    zippack, command = sys.argv[1:3]
    if command == "refuses":
        ok = refuses(zippack, sys.argv[3])
    elif command == "accepts":
        ok = accepts(zippack, sys.argv[3])
    elif command == "reproducible":
        ok = reproducible(zippack, *sys.argv[3:7])
    elif command == "threads":
        ok = same_whatever_threads(zippack)
    elif command == "progress":
        ok = progress(zippack)
    elif command == "list":
        print(" ".join(REFUSALS if sys.argv[3] == "refusals" else ACCEPTANCES))
        ok = True
    else:
        raise SystemExit(f"unknown command {command}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
