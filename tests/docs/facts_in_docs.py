#!/usr/bin/env python3
"""The deployment page against what the programs hold (tools/facts): its
switch table names every switch of the installer and no other, its exit-code
table every exit code, and its winget sample every return code the packing
command writes.

    facts_in_docs.py FACTS_PROGRAM docs/deployment.md
"""
import json
import re
import subprocess
import sys


def section(text, heading):
    """The lines under a "## heading" up to the next heading of that level."""
    match = re.search(r"^## " + re.escape(heading) + r"\n(.*?)(?=^## |\Z)", text, re.M | re.S)
    return match.group(1) if match else ""


def table_first_cells(text):
    return [line.split("|")[1].strip() for line in text.splitlines()
            if line.startswith("|") and not re.match(r"^\|[-: |]+\|$", line)][1:]


def main():
    facts = json.loads(subprocess.run([sys.argv[1]], check=True, stdout=subprocess.PIPE).stdout)
    with open(sys.argv[2], encoding="utf-8") as f:
        page = f.read()
    problems = []

    documented = set()
    for cell in table_first_cells(section(page, "Switches")):
        documented |= set(re.findall(r"`(/[A-Z?]+)", cell))
    switches = {s["name"] for s in facts["switches"]["installer"]}
    if documented != switches:
        problems.append(f"switch table: missing {sorted(switches - documented)}, not a switch {sorted(documented - switches)}")

    codes = {int(c) for c in table_first_cells(section(page, "Exit codes")) if c.isdigit()}
    known = {e["code"] for e in facts["exit_codes"]}
    if codes != known:
        problems.append(f"exit-code table: missing {sorted(known - codes)}, unknown {sorted(codes - known)}")

    sample = re.search(r"```yaml\n(.*?)```", section(page, "winget"), re.S)
    sampled = set(map(int, re.findall(r"InstallerReturnCode: (\d+)", sample.group(1)))) if sample else set()
    written = {e["code"] for e in facts["exit_codes"] if e["winget"]}
    if sampled != written:
        problems.append(f"winget sample: return codes {sorted(sampled)}, the manifest has {sorted(written)}")

    for p in problems:
        print("FAIL:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
