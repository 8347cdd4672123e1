#!/usr/bin/env python3
"""ranges_against_core.py ORACLE: the helper's lines answered by the core's
own RunCheck (through core_range_oracle, natively): 0 exactly when the
version lies in the interval as a whole version, E_FAIL otherwise, for
every kind of interval, over many seeded cases. Prints how many ran."""

import random
import subprocess
import sys

import helper_line
import range_cases

S_OK, E_FAIL = "0x00000000", "0x80004005"


def main(oracle):
    rng = random.Random(20261221)
    lines, expected, labels = [], [], []
    for kind in range_cases.KINDS:
        intervals = range_cases.intervals(kind, 60, rng)
        for (options, low, high), command_line in zip(
                intervals, helper_line.command_lines(intervals, "scfix.dll")):
            words = command_line.words("scfix.dll")
            for version in range_cases.versions(low, high, 40, rng):
                lines.append("\t".join([".".join(map(str, version))] + words))
                expected.append(S_OK if low <= version <= high else E_FAIL)
                labels.append(f"{' '.join(options)}, version {'.'.join(map(str, version))}")
    done = subprocess.run([oracle], input="\n".join(lines) + "\n", capture_output=True,
                          text=True, check=True)
    return range_cases.verdict("ranges_against_core", labels, expected, done.stdout.split())

if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
