#!/usr/bin/python3
"""Validates winget manifest files against winget's own JSON schemas, kept
here as test data (winget-schemas/<version>/, as winget-cli publishes them
under schemas/JSON/manifests/v<version>/).

    validate_winget.py FOLDER...

Each YAML file of each folder is read (python3-yaml), its ManifestType and
ManifestVersion pick the schema, and python3-jsonschema (both Debian
packages, tools/setup.sh) validates it as JSON Schema draft 7. The first
comment line must name the same schema (its $id). Prints every file and each error;
exits with 1 when one fails or a folder holds no manifest.
"""
import json
import os
import sys

import jsonschema
import yaml

SCHEMAS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "winget-schemas")
SCHEMA_NAMES = {"version": "version", "defaultLocale": "defaultLocale", "locale": "locale",
                "installer": "installer"}


def validate(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    manifest = yaml.safe_load(text)
    kind, version = manifest.get("ManifestType"), manifest.get("ManifestVersion")
    schema_path = os.path.join(SCHEMAS, str(version), f"manifest.{SCHEMA_NAMES.get(kind, kind)}.{version}.json")
    if not os.path.exists(schema_path):
        return [f"no schema for ManifestType {kind}, ManifestVersion {version} ({schema_path})"]
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    errors = [f"{'/'.join(map(str, e.absolute_path)) or '(top)'}: {e.message}"
              for e in jsonschema.Draft7Validator(schema).iter_errors(manifest)]
    # The address names the schema by its $id (aka.ms takes any letter case).
    declared = text.splitlines()[0]
    if declared.lower() != f"# yaml-language-server: $schema={schema['$id']}".lower():
        errors.append(f"the first line names another schema than {schema['$id']}: {declared}")
    return errors


def main():
    ok = True
    for folder in sys.argv[1:]:
        names = sorted(n for n in os.listdir(folder) if n.endswith(".yaml"))
        if not names:
            print(f"FAIL: {folder} holds no manifest")
            ok = False
        for name in names:
            errors = validate(os.path.join(folder, name))
            print(f"{os.path.join(folder, name)}: {'valid' if not errors else 'INVALID'}")
            for error in errors:
                print(f"FAIL:   {error}")
            ok = ok and not errors
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
