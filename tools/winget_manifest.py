#!/usr/bin/env python3
"""winget's three manifest files (version, default locale, installer) for an
installer made by tools/pack.sh; pack.sh runs this with --winget-manifest.

    winget_manifest.py DIR --installer EXE --url URL --name NAME
                       --company COMPANY_FOLDER --publisher NAME --version X.Y.Z.W
                       --facts FACTS.json

FACTS.json is what tools/facts prints of the installer: its exit codes (with
winget's names for them), switches and the installed-apps entry's key.

The package identifier is "<publisher>.<product>" with the characters winget
refuses in one part (dots, spaces, path and wildcard characters) left out;
the product code is the installed-apps entry's key, as the installer writes
it.
"""
import argparse
import hashlib
import json
import os
import re
import sys

MANIFEST_VERSION = "1.6.0"
LOCALE = "zh-CN"


def identifier_part(text):
    part = re.sub(r'[.\s\\/:*?"<>|\x00-\x1f]', "", text)[:32]
    return part or "Product"


def quoted(text):
    """A YAML double-quoted scalar."""
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    for option in ("--installer", "--url", "--name", "--company", "--publisher", "--version", "--facts"):
        parser.add_argument(option, required=True)
    a = parser.parse_args()
    with open(a.facts, encoding="utf-8") as f:
        facts = json.load(f)
    return_codes = [(e["code"], e["winget"]) for e in facts["exit_codes"] if e["winget"]]
    switch = {s["name"]: s for s in facts["switches"]["installer"]}
    with open(a.installer, "rb") as f:
        sha256 = hashlib.sha256(f.read()).hexdigest().upper()
    package = identifier_part(a.publisher) + "." + identifier_part(a.name)
    product_code = a.company.rstrip("\\") + facts["uninstall_key"]["join"] + a.name
    header = [f"PackageIdentifier: {quoted(package)}", f"PackageVersion: {quoted(a.version)}"]
    files = {
        f"{package}.yaml": header + [
            f"DefaultLocale: {LOCALE}",
            "ManifestType: version",
        ],
        f"{package}.locale.{LOCALE}.yaml": header + [
            f"PackageLocale: {LOCALE}",
            f"Publisher: {quoted(a.publisher)}",
            f"PackageName: {quoted(a.name)}",
            "License: Proprietary",
            f"ShortDescription: {quoted(a.name + ' 安装程序')}",
            "ManifestType: defaultLocale",
        ],
        f"{package}.installer.yaml": header + [
            "InstallerType: exe",
            "Scope: user",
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
            f"ProductCode: {quoted(product_code)}",
            "AppsAndFeaturesEntries:",
            f"  - DisplayName: {quoted(a.name)}",
            f"    Publisher: {quoted(a.publisher)}",
            f"    DisplayVersion: {quoted(a.version)}",
            f"    ProductCode: {quoted(product_code)}",
            "Installers:",
            "  - Architecture: x86",
            f"    InstallerUrl: {quoted(a.url)}",
            f"    InstallerSha256: {sha256}",
            "ManifestType: installer",
        ],
    }
    for name, lines in files.items():
        kind = lines[-1].split(": ")[1]
        text = (f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind}.{MANIFEST_VERSION}"
                ".schema.json\n" + "\n".join(lines + [f"ManifestVersion: {MANIFEST_VERSION}"]) + "\n")
        path = os.path.join(a.folder, name)
        with open(path + ".part", "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        os.replace(path + ".part", path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
