# SPDX-License-Identifier: MIT
"""What a host's reader gives --check: the calls of syscheck that it found
in a script, and what it found of how their answers are taken."""

import collections

# A call that a reader found: where it stands (the wrapper call's place
# when it came through a wrapper), the command line that syscheck
# receives (None when it could not be resolved), why it could not be,
# what the reader found of how its answer is taken (Findings), and, for a
# call through a wrapper, the line of the call inside the wrapper.
Call = collections.namedtuple("Call", "line column command_line unresolved findings source_line",
                              defaults=(None,))
Finding = collections.namedtuple("Finding", "line column level rule message")

def program_names(program):
    """The names that a call's program is matched against, lower case."""
    names = {"syscheck", "syscheck.exe"} if program is None else set()
    if program is not None:
        base = program.lower()
        names |= {base, base[:-4] if base.endswith(".exe") else base + ".exe"}
    return names


def names_program(token, programs):
    """True when `token`, a program as the host unquoted it, is one of
    `programs` in any folder and any letter case."""
    return token.replace("/", "\\").rsplit("\\", 1)[-1].lower() in programs
