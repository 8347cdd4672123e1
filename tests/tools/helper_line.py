"""Runs the helper as an installer author does and splits the line it
prints into syscheck's arguments."""

import concurrent.futures
import os
import subprocess
import sys

HELPER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                      "syscheck_ranges.py")


def helper_words(*arguments):
    """The words of the one line that the helper prints for ARGUMENTS; fails
    when it does not answer with one line and status 0, or says more on
    stderr than notes (a release name's line says what else it holds) and
    the warning on a bound that names a build of an enablement package."""
    done = subprocess.run([sys.executable, HELPER, *arguments],
                          capture_output=True, text=True, check=False)
    notes_only = all(line.startswith("syscheck_ranges.py: note: ") or
                     (line.startswith("syscheck_ranges.py: warning: ") and "enablement package" in line)
                     for line in done.stderr.splitlines())
    if done.returncode != 0 or not notes_only or done.stdout.count("\n") != 1:
        raise AssertionError(f"the helper failed for {arguments}: {done.returncode} {done.stderr!r}")
    # The names used here hold no space, so words are split at spaces.
    return done.stdout.split()


class CommandLine:
    """syscheck's arguments for one interval, as the helper prints them with
    --file: "DLL", the name, the ranges. The helper is asked twice, for the
    ranges alone and for the line with `file_name`, which must agree; the
    line for another name is the same line with that name."""

    def __init__(self, options, file_name):
        self.ranges = helper_words(*options)
        printed = helper_words(*options, "--file", file_name)
        if printed != self.words(file_name):
            raise AssertionError(f"--file {file_name} printed {printed}, not {self.words(file_name)}")

    def words(self, file_name):
        return ["DLL", file_name] + self.ranges


def command_lines(intervals, file_name):
    """CommandLine(options, file_name) for each (options, low, high), asked
    of several helper processes at once."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        return list(pool.map(lambda interval: CommandLine(interval[0], file_name), intervals))
