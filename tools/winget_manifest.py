#!/usr/bin/env python3
"""winget's three manifest files (version, default locale, installer) for an
installer made by tools/pack.sh; pack.sh runs this with --winget-manifest.

    winget_manifest.py DIR --installer EXE --url URL --name NAME
                       --company COMPANY_FOLDER --publisher NAME --version X.Y.Z.W
                       [--package-version VERSION] [--license TEXT]
                       [--short-description TEXT] [--locale LOCALE]
                       [--homepage URL] [--as COMMAND] [--check]
                       --facts FACTS_PROGRAM

The package identifier is "<publisher>.<product>" with the characters winget
refuses in one part (dots, spaces, path and wildcard characters) left out;
the product code is the installed-apps entry's key, as the installer writes
it. FACTS_PROGRAM is tools/facts of the installer's build: it prints the
installer's exit codes (with winget's names for them), switches and the
installed-apps entry's key, which the manifest repeats. --version is the version the
installed-apps entry shows (DisplayVersion, four numbers); --package-version
the package's own (default the same). The entry's DisplayVersion is written
only when the two differ, as winget's repository asks.

--check checks the values against what winget's schemas (of the manifest
version below) take, without --installer and without writing anything. A
refusal, or a folder that cannot be written, prints "COMMAND: SUBJECT:
PROBLEM" and exits with 1; the manifest files appear whole or not at all
(a file that was there before stays as it was).
"""
import argparse
import hashlib
import json
import os
import re
import subprocess
import sys

MANIFEST_VERSION = "1.6.0"
LOCALE = "zh-CN"
LICENSE = "Proprietary"

# The schemas' rules for the values the publisher gives.
LOCALE_PATTERN = re.compile(r"^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*$")
URL_PATTERN = re.compile(r"^[Hh][Tt][Tt][Pp][Ss]?://\S+$")
CONTROL = re.compile(r"[\x00-\x1f\x7f-\x9f]")


class Refusal(Exception):
    def __init__(self, subject, problem):
        super().__init__(f"{subject}: {problem}")


def identifier_part(text):
    part = re.sub(r'[.\s\\/:*?"<>|\x00-\x1f]', "", text)[:32]
    return part or "Product"


def quoted(text):
    """A YAML double-quoted scalar."""
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def check_text(option, value, shortest, longest):
    if CONTROL.search(value):
        raise Refusal(f"{option} {value}", "holds a control character")
    if not shortest <= len(value) <= longest:
        characters = "character" if len(value) == 1 else "characters"
        raise Refusal(f"{option} {value}",
                      f"has {len(value)} {characters}; winget takes {shortest} to {longest}")


def check(a):
    """Refuses values winget's schemas would refuse."""
    check_text("--publisher", a.publisher, 2, 256)
    check_text("--name", a.name, 2, 256)
    check_text("--license", a.license, 3, 512)
    check_text("--short-description", a.short_description, 3, 256)
    if not LOCALE_PATTERN.match(a.locale) or len(a.locale) > 20:
        raise Refusal(f"--locale {a.locale}", "needs a language tag such as zh-CN or en-US")
    for option, url in (("--homepage", a.homepage), ("--installer-url", a.url)):
        if url is not None and (not URL_PATTERN.match(url) or len(url) > 2048):
            raise Refusal(f"{option} {url}", "needs an http(s) address of at most 2048 characters")
    if len(product_code(a)) > 255:
        raise Refusal(product_code(a), "the entry's key is longer than winget's 255 characters")


def product_code(a):
    return a.company.rstrip("\\") + a.facts["uninstall_key"]["join"] + a.name


def manifests(a, sha256):
    """The three files' names and lines."""
    package = identifier_part(a.publisher) + "." + identifier_part(a.name)
    header = [f"PackageIdentifier: {quoted(package)}", f"PackageVersion: {quoted(a.package_version)}"]
    entry = [f"  - DisplayName: {quoted(a.name)}", f"    Publisher: {quoted(a.publisher)}"]
    if a.version != a.package_version:
        entry.append(f"    DisplayVersion: {quoted(a.version)}")
    entry.append(f"    ProductCode: {quoted(product_code(a))}")
    homepage = [f"PackageUrl: {quoted(a.homepage)}"] if a.homepage else []
    return_codes = [(e["code"], e["winget"]) for e in a.facts["exit_codes"] if e["winget"]]
    switch = {s["name"]: s for s in a.facts["switches"]["installer"]}
    return {
        f"{package}.yaml": header + [
            f"DefaultLocale: {a.locale}",
            "ManifestType: version",
        ],
        f"{package}.locale.{a.locale}.yaml": header + [
            f"PackageLocale: {a.locale}",
            f"Publisher: {quoted(a.publisher)}",
            f"PackageName: {quoted(a.name)}",
        ] + homepage + [
            f"License: {quoted(a.license)}",
            f"ShortDescription: {quoted(a.short_description)}",
            "ManifestType: defaultLocale",
        ],
        f"{package}.installer.yaml": header + [
            "InstallerType: exe",
            "InstallModes:",
            "  - interactive",
            "  - silent",
            "  - silentWithProgress",
            "InstallerSwitches:",
            f"  Silent: {switch['/S']['name']}",
            f"  SilentWithProgress: {switch['/SILENT']['name']}",
            f"  InstallLocation: {switch['/D']['name']}=<INSTALLPATH>",
            f"  Log: {switch['/LOG']['name']}=\"<LOGPATH>\"",
            "ExpectedReturnCodes:",
        ] + [line for code, response in return_codes for line in (
            f"  - InstallerReturnCode: {code}", f"    ReturnResponse: {response}")] + [
            f"ProductCode: {quoted(product_code(a))}",
            "AppsAndFeaturesEntries:",
        ] + entry + [
            # One installer, two scopes: per user as it is, per machine with
            # its switch, which needs an elevated administrator (winget
            # elevates before it starts the installer).
            "Installers:",
            "  - Architecture: x86",
            "    Scope: user",
            f"    InstallerUrl: {quoted(a.url)}",
            f"    InstallerSha256: {sha256}",
            "  - Architecture: x86",
            "    Scope: machine",
            f"    InstallerUrl: {quoted(a.url)}",
            f"    InstallerSha256: {sha256}",
            "    ElevationRequirement: elevationRequired",
            "    InstallerSwitches:",
            f"      Custom: {switch['/ALLUSERS']['name']}",
            "ManifestType: installer",
        ],
    }


def write_all(folder, files):
    """Writes every file beside its name first, then gives each its name;
    on a failure removes what it wrote (a manifest file that was there
    before and already replaced stays replaced) and raises the Refusal."""
    for name in files:
        if os.path.isdir(os.path.join(folder, name)):
            raise Refusal(os.path.join(folder, name), "is a folder")
    parts, placed = [], []
    try:
        for name, lines in files.items():
            kind = lines[-1].split(": ")[1]
            text = (f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind}.{MANIFEST_VERSION}"
                    ".schema.json\n" + "\n".join(lines + [f"ManifestVersion: {MANIFEST_VERSION}"]) + "\n")
            path = os.path.join(folder, name)
            part = os.path.join(folder, "." + name + ".part")
            parts.append((part, path))
            with open(part, "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
        for part, path in parts:
            existed = os.path.lexists(path)
            os.replace(part, path)
            placed.append((path, existed))
    except OSError as e:
        for path in [part for part, _ in parts] + [path for path, existed in placed if not existed]:
            try:
                os.remove(path)
            except OSError:
                pass
        raise Refusal(e.filename or folder, e.strerror or str(e)) from None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    for option in ("--url", "--name", "--company", "--publisher", "--version", "--facts"):
        parser.add_argument(option, required=True)
    parser.add_argument("--installer")
    parser.add_argument("--package-version")
    parser.add_argument("--license", default=LICENSE)
    parser.add_argument("--short-description")
    parser.add_argument("--locale", default=LOCALE)
    parser.add_argument("--homepage")
    parser.add_argument("--as", dest="command", default="winget_manifest.py")
    parser.add_argument("--check", action="store_true")
    a = parser.parse_args()
    a.facts = json.loads(subprocess.run([a.facts], check=True, stdout=subprocess.PIPE).stdout)
    a.package_version = a.package_version or a.version
    if a.short_description is None:
        a.short_description = a.name + " 安装程序"
    try:
        check(a)
        if a.check:
            return 0
        if not a.installer:
            parser.error("--installer is needed to write the manifest")
        try:
            with open(a.installer, "rb") as f:
                sha256 = hashlib.sha256(f.read()).hexdigest().upper()
        except OSError as e:
            raise Refusal(a.installer, e.strerror or str(e)) from None
        write_all(a.folder, manifests(a, sha256))
    except Refusal as refusal:
        print(f"{a.command}: {refusal}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
