#!/usr/bin/env python3
"""Runs `vimetra -r -j` over the fixture folder and validates the document
against docs/vimetra.schema.json. Also checks that the document holds one
object per fixture that the program reports in text (the same walk)."""
import json
import subprocess
import sys

import jsonschema


def main():
    program, schema_path, data = sys.argv[1:4]
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    env = {"LC_ALL": "C.UTF-8"}
    out = subprocess.run([program, "-r", "-j", data], env=env, check=True, capture_output=True).stdout
    document = json.loads(out.decode("utf-8"))
    errors = sorted(validator_class(schema).iter_errors(document), key=lambda e: list(e.path))
    for error in errors[:20]:
        print("%s: %s" % ("/".join(str(p) for p in error.path), error.message))
    text = subprocess.run([program, "-r", data], env=env, check=True, capture_output=True).stdout
    reports = text.count(b"\r\n\r\n-----\r\n") + text.count(b"\n\n-----\n\n")
    if len(document) != reports or not document:
        print("%d objects for %d text reports" % (len(document), reports))
        return 1
    print("%d files valid" % len(document))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
