#!/usr/bin/env python3
"""explain_against_tool.py WINDOWS_BUILD_DIR: lines that --explain passes
with no trap, answered by the real syscheck.exe under Wine, in
$WINEPREFIX, as their plain reading answers. The lines are those of the
--explain proof against the core (explain_lines.py): trap-free ones among
them, in ASCII (a batch file carries no other text reliably), each asked
of two fixture DLLs whose version resource holds a version near the
line's bounds or a random one. The names are spelt as the lines spell
them (kernel32.dll, KERNEL32.DLL, a trailing "." for a file with no
extension, sub\\..\\), and the file with no extension holds another
version than the .dll beside it, so that a line reads the file it
names. The copies lie in C:\\syscheck-explain, named relative to the
system directory (..\\..\\syscheck-explain\\NAME). All runs go through
one cmd batch file. Prints how many cases ran."""

import os
import random
import sys

import explain_lines
import support
from syscheck_helper import explain, grammar  # noqa: E402  (support puts tools/ on the path)
from wine_batch import E_FAIL, S_OK, answers_of, fixture_folders, windows_path

LINES = 120
STEM = "@stem@"


def other(version):
    """The version that the file with no extension holds beside the .dll."""
    return version[:3] + (version[3] ^ 1,)


def main(build_dir):
    template = support.fixture_template(build_dir)
    with fixture_folders("syscheck-explain") as (folder, work):
        rng = random.Random(20261222)
        tool = windows_path(os.path.join(build_dir, "syscheck.exe"))
        commands, expected, labels, lines = [], [], [], 0
        while lines < LINES:
            center = explain_lines.random_version(rng)
            words = explain_lines.line(rng, center, STEM)
            # The stems below are all spelt alike, so one has a trap when any has.
            sample = [w.replace(STEM, "..\\..\\syscheck-explain\\v0") for w in words]
            if len(words) < 3 or not "".join(words).isascii() or explain.explain(sample).traps:
                continue
            lines += 1
            for version in (center, explain_lines.random_version(rng)):
                stem = "v%04x%04x%04x%04x" % version
                asked = [w.replace(STEM, "..\\..\\syscheck-explain\\" + stem) for w in words]
                meant = explain_lines.plain_reading(asked)
                if meant is None:
                    sys.exit(f"explain_against_tool: {asked!r} has no trap but is not in the "
                             "documented form")
                name, intervals = meant
                read = other(version) if name.endswith(".") else version
                for file_name, held in ((stem + ".dll", version), (stem, other(version))):
                    with open(os.path.join(folder, file_name), "wb") as f:
                        f.write(support.with_version(template, held))
                commands.append(f'"{tool}" {grammar.windows_command_line(asked)}')
                expected.append(S_OK if explain_lines.plain_answer(intervals, read) else E_FAIL)
                labels.append(f"{' '.join(asked)}, {name} holding {'.'.join(map(str, read))}")
        answers = answers_of(commands, work, windows_path(work))
        return support.verdict("explain_against_tool", labels, expected, answers,
                               f"cases on {lines} lines with no trap")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
