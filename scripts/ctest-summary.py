"""Sums up a ctest run for the test command: one line a test program, every failure in full.

usage: ctest-summary.py TESTS_JSON JUNIT_XML CTEST_OUTPUT

TESTS_JSON is `ctest --show-only=json-v1` (it says which program each test runs), JUNIT_XML
the run's `ctest --output-junit` file and CTEST_OUTPUT what ctest printed (it says why a test
failed: "Failed", "Timeout", "Exception: SegFault"...). A test run by an interpreter (a shell script) counts as
a program of its own, under its test name.
"""
import json
import os
import re
import sys
import xml.etree.ElementTree as ET

INTERPRETERS = {"bash", "sh", "python3", "python", "cmake"}
# "12/40 Test #7: name ........***Failed    0.12 sec"
REASON = re.compile(r"Test +#\d+: (\S+) \.*\s*\*\*\*(.*?) +[0-9.]+ sec")


def program_of(test):
    command = test.get("command") or []
    if not command:
        return test["name"]
    exe = os.path.basename(command[0])
    return test["name"] if exe in INTERPRETERS else exe


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__.strip())
    with open(argv[3], encoding="utf-8", errors="replace") as f:
        reasons = dict(REASON.findall(f.read()))
    with open(argv[1], encoding="utf-8") as f:
        programs = {t["name"]: program_of(t) for t in json.load(f)["tests"]}
    cases = ET.parse(argv[2]).getroot().iter("testcase")

    summary = {}  # program -> [passed, failed, skipped, seconds], in the order first seen
    failures = []
    for case in cases:
        name = case.get("name")
        program = programs.get(name, name)
        row = summary.setdefault(program, [0, 0, 0, 0.0])
        row[3] += float(case.get("time") or 0)
        status = case.get("status")
        if status == "run":
            row[0] += 1
        elif status in ("disabled", "notrun") and case.find("failure") is None:
            row[2] += 1
        else:
            row[1] += 1
            why = reasons.get(name, "failed").strip()
            out = case.find("system-out")
            failures.append((name, program, why, out.text if out is not None and out.text else ""))

    width = max((len(p) for p in summary), default=0)
    for program in sorted(summary):
        passed, failed, skipped, seconds = summary[program]
        parts = [f"{passed} passed"]
        if failed:
            parts.append(f"{failed} FAILED")
        if skipped:
            parts.append(f"{skipped} skipped")
        print(f"  {program:<{width}}  {', '.join(parts):<28} {seconds:8.1f} s")
    for name, program, why, out in failures:
        print(f"\n---- {name} ({program}): {why} ----")
        print(out.rstrip("\n"))
        print(f"---- end of {name} ----")
    if failures:
        print()


if __name__ == "__main__":
    main(sys.argv)
