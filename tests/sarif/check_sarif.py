#!/usr/bin/python3
"""Checks a SARIF log that Brindlewright wrote: valid against the official
SARIF 2.1.0 schema beside this script (gzipped), one run of the tool with its rules,
and the results expected.

    check_sarif.py LOG RESULT...

Each RESULT is RULE:URI:LINE, the results in their order; none for a log
without results. Exits 1, saying why, when the log is not so."""
import gzip
import json
import os
import sys

import jsonschema


def main():
    log_path, wanted = sys.argv[1], sys.argv[2:]
    here = os.path.dirname(os.path.abspath(__file__))
    with gzip.open(os.path.join(here, "sarif-schema-2.1.0.json.gz"), "rt", encoding="utf-8") as f:
        schema = json.load(f)
    with open(log_path, "rb") as f:
        log = json.loads(f.read().decode("utf-8"))  # SARIF is UTF-8: a byte of another code page fails here
    jsonschema.Draft4Validator(schema).validate(log)
    run, = log["runs"]
    driver = run["tool"]["driver"]
    assert driver["name"] == "Brindlewright", driver["name"]
    rules = [rule["id"] for rule in driver["rules"]]
    assert rules == sorted(set(rules)) and rules[0] == "BW101", rules
    found = []
    for result in run["results"]:
        assert rules[result["ruleIndex"]] == result["ruleId"], result
        location = result["locations"][0]["physicalLocation"]
        found.append("%s:%s:%d" % (result["ruleId"], location["artifactLocation"]["uri"],
                                   location["region"]["startLine"]))
    assert found == wanted, "results %s, expected %s" % (found, wanted)
    print("%s: valid SARIF 2.1.0, %d results as expected" % (log_path, len(found)))


if __name__ == "__main__":
    try:
        main()
    except (AssertionError, jsonschema.ValidationError, ValueError, KeyError) as problem:
        print("%s: %s" % (sys.argv[1], problem), file=sys.stderr)
        sys.exit(1)
