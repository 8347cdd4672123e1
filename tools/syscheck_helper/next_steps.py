# SPDX-License-Identifier: MIT
"""The next steps of --explain's traps: helper commands that write the
line that the text plainly means, each one command that the helper
accepts, quoted so that cmd, PowerShell and a POSIX shell all pass its
words on alike; or a sentence that says why no line can mean it."""

import re

from . import intervals, versions

MAX = versions.PART_MAX
PROGRAM = "syscheck_ranges.py"


def quoted(word):
    """The word for a command line of cmd, PowerShell or sh: bare when it
    holds only letters, digits and . _ - + ; else in double quotes, inside
    which all three keep a backslash and a blank (sh keeps a backslash that
    does not stand before $ ` " \\); in single quotes when it holds a
    character that double quotes do not keep in all three."""
    if re.fullmatch(r"[A-Za-z0-9._+-]+", word):
        return word
    if re.search(r'["$`%!]|\\$|\\\\', word):
        return "'" + word + "'"
    return '"' + word + '"'


def command(*words):
    return " ".join([PROGRAM] + [quoted(w) for w in words])


def interval_command(low, high, file_name):
    """The helper command whose line holds the whole versions low to high
    (of the file, when `file_name` is not None)."""
    words = []
    if low == high:
        words += ["--exactly", versions.format_version(low)]
    else:
        if low != (0,) * versions.PARTS:
            words += ["--from", versions.format_version(low)]
        if high != (MAX,) * versions.PARTS:
            words += ["--to", versions.format_version(high)]
        if not words:
            words += ["--at-least", "0"]
    if file_name is not None:
        words += ["--file", file_name]
    return command(*words)


def for_intervals(reading, file_name):
    """The commands, one per interval, whose lines together hold the
    reading's versions; a sentence when it holds none."""
    if not reading:
        return ["no version lies in what the ranges name, so no line can mean it; a line that "
                "answers no on every machine needs no check"]
    return [interval_command(low, high, file_name) for low, high in intervals.merged(reading)]
