#!/usr/bin/env python3
"""ranges_against_tool.py WINDOWS_BUILD_DIR: the helper's lines answered by
the real syscheck.exe under Wine, in $WINEPREFIX. For every kind of
interval and every case version (range_cases.py), a copy of a fixture DLL
of the build gets that version in its VS_FIXEDFILEINFO; the helper's
--version-of must read it back, and syscheck must answer 0 exactly when
the version lies in the interval as a whole version, E_FAIL otherwise. The
copies lie outside the system directory, in C:\\syscheck-ranges, named
relative to the system directory (..\\..\\syscheck-ranges\\NAME), which
syscheck resolves from there: the same folder in either kind of prefix,
WOW64 included. All runs go through one cmd batch file, so Wine starts
once. Prints how many cases ran."""

import os
import random
import subprocess
import sys

import helper_line
import range_cases
import support
from wine_batch import E_FAIL, S_OK, answers_of, fixture_folders, windows_path

def main(build_dir):
    template = support.fixture_template(build_dir)
    with fixture_folders("syscheck-ranges") as (folder, work):
        rng = random.Random(20261221)
        files, commands, expected, labels = {}, [], [], []
        tool = windows_path(os.path.join(build_dir, "syscheck.exe"))
        for kind in range_cases.KINDS:
            intervals = range_cases.intervals(kind, 5, rng)
            for (options, low, high), command_line in zip(
                    intervals, helper_line.command_lines(intervals, "..\\..\\syscheck-ranges\\x.dll")):
                for version in range_cases.versions(low, high, 4, rng):
                    name = files.get(version)
                    if name is None:
                        name = files[version] = "v%04x%04x%04x%04x.dll" % version
                        path = os.path.join(folder, name)
                        with open(path, "wb") as f:
                            f.write(support.with_version(template, version))
                    words = command_line.words("..\\..\\syscheck-ranges\\" + name)
                    commands.append(f'"{tool}" {" ".join(words)}')
                    expected.append(S_OK if low <= version <= high else E_FAIL)
                    labels.append(f"{' '.join(options)}, version {'.'.join(map(str, version))}")
        # What the helper reads is what was written, for a few of the files.
        for version, name in sorted(files.items())[::max(1, len(files) // 12)]:
            done = subprocess.run([sys.executable, helper_line.HELPER, "--version-of",
                                   os.path.join(folder, name)], capture_output=True, text=True)
            if done.stdout.strip() != ".".join(map(str, version)):
                sys.exit(f"ranges_against_tool: --version-of {name} read {done.stdout!r}{done.stderr!r}")
        answers = answers_of(commands, work, windows_path(work))
        return support.verdict("ranges_against_tool", labels, expected, answers,
                               f"cases on {len(files)} files")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
