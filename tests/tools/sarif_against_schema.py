#!/usr/bin/python3
"""sarif_against_schema.py: --check --format sarif, read back by Debian's
python3-jsonschema against sarif_schema.json (what SARIF 2.1.0 requires
and code-scanning services read), for every trapped fixture and for a
clean one; each result's rule is one of the run's rules. Debian's own
Python runs it, where python3-jsonschema is installed."""

import glob
import json
import os
import sys

import jsonschema

import support

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    with open(os.path.join(HERE, "sarif_schema.json")) as f:
        schema = json.load(f)
    checked = 0
    for path in sorted(glob.glob(os.path.join(HERE, "check_fixtures", "*.*"))):
        status, out, err = support.run(["--check", "--format", "sarif", path])
        log = json.loads(out)
        jsonschema.validate(log, schema, cls=jsonschema.Draft202012Validator)
        rules = {rule["id"] for rule in log["runs"][0]["tool"]["driver"]["rules"]}
        results = log["runs"][0]["results"]
        if not all(r["ruleId"] in rules for r in results):
            sys.exit(f"sarif_against_schema: {path}: a result names a rule that the run does not list")
        if bool(results) != os.path.basename(path).startswith("trapped") or status != (1 if results else 0):
            sys.exit(f"sarif_against_schema: {path}: status {status} with {len(results)} results {err}")
        checked += 1
    print(f"sarif_against_schema: {checked} logs valid")
    return 0 if checked else 1


if __name__ == "__main__":
    sys.exit(main())
