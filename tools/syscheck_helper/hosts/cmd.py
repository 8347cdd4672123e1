# SPDX-License-Identifier: MIT
"""cmd: the line as a batch file or a cmd /c line holds it."""

import re

from ..errors import UsageError, shown


def write(words):
    """cmd's parser: ( and ) close an if or for block, and , ; = and blanks
    separate; inside double quotes all of them are text. % expands even
    inside quotes (and ! with delayed expansion), so a name that holds one
    cannot be carried."""
    for word in words:
        if re.search(r"[%!]", word):
            raise UsageError(f"--for cmd: cmd expands % and ! even inside quotes, so it cannot "
                             f"carry the name {shown(word)}")
    # Backslashes before the closing quote are doubled, or the C runtime
    # would read the last one and the quote as a quote in the word.
    def quoted(word):
        trailing = len(word) - len(word.rstrip("\\"))
        return '"' + word + "\\" * trailing + '"'
    return " ".join(w if w == "DLL" else quoted(w) for w in words)
