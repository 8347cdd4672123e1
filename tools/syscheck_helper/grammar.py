# SPDX-License-Identifier: MIT
"""syscheck's command line, read exactly as the tool reads it: how the C
runtime splits one text into arguments, and the two forms (the range
texts are read in range_text.py). The answers it gives are proved
against the tool's own core."""

import re

from .errors import shown
from .range_text import parse_decimal, range_holds, read_range

S_OK = 0x00000000
E_FAIL = 0x80004005
E_INVALIDARG = 0x80070057


def split_command_line(text):
    """The arguments that the C runtime makes of a Windows command line for
    wmain (after the program name): blanks (spaces, tabs) separate them;
    double quotes group; 2n backslashes before a quote are n backslashes and
    the quote is special, 2n+1 are n and a literal quote; inside quotes, ""
    is a literal quote (msvcrt's rule)."""
    words, i, n = [], 0, len(text)
    while True:
        while i < n and text[i] in " \t":
            i += 1
        if i >= n:
            return words
        word, quoted = [], False
        while i < n and (quoted or text[i] not in " \t"):
            if text[i] == "\\":
                j = i
                while j < n and text[j] == "\\":
                    j += 1
                count = j - i
                if j < n and text[j] == '"':
                    word.append("\\" * (count // 2))
                    if count % 2:
                        word.append('"')
                        i = j + 1
                        continue
                    i = j
                else:
                    word.append("\\" * count)
                    i = j
                    continue
            if text[i] == '"':
                if quoted and i + 1 < n and text[i + 1] == '"':
                    word.append('"')
                    i += 2
                    continue
                quoted = not quoted
                i += 1
                continue
            word.append(text[i])
            i += 1
        words.append("".join(word))


def windows_command_line(words):
    """The words as one Windows command line that the C runtime splits back
    into them: a word with a blank is quoted (the names here hold no quote,
    and a backslash only counts before a quote, so none is doubled but
    those before a closing quote)."""
    def quote(word):
        if word and not re.search(r"[ \t]", word):
            return word
        trailing = len(word) - len(word.rstrip("\\"))
        return '"' + word + "\\" * trailing + '"'
    return " ".join(quote(w) for w in words)


class Reading:
    """What the tool makes of a command line: its form and, for the
    file-version form, the file name and each range text and its reading."""

    def __init__(self, words):
        self.words = list(words)
        self.rejection = None  # why the tool answers E_INVALIDARG
        self.form = None
        self.update_number = None
        self.npc = False
        self.file_name = None
        self.ranges = []  # (argument, text between the parentheses, bounds or None)
        count = len(self.words) + 1  # the program's name is element 0
        if count < 2:
            self.rejection = ("the line is empty: syscheck expects KB<number> [NPC], or DLL NAME "
                              "and one or more ranges (LOW,HIGH)")
        elif count >= 4:
            self.form = "file-version"
            if self.words[0] != "DLL":
                self.rejection = (f"read as the file-version form (three or more arguments), which "
                                  f"begins with DLL, in capitals, not {shown(self.words[0])}")
                return
            self.file_name = self.words[1]
            for argument in self.words[2:]:
                if not argument.startswith("(") or not argument.endswith(")") or len(argument) < 2:
                    self.rejection = (f"read as the file-version form, DLL NAME (LOW,HIGH) ...: after "
                                      f"the file name {shown(self.file_name)} every argument is a range "
                                      f"in parentheses, not {shown(argument)}")
                    return
                inner = argument[1:-1]
                # The tool's texts end at the first NUL; a NUL cannot stand
                # in a Windows argument.
                self.ranges.append((argument, inner, read_range(inner)))
        else:
            self.form = "update"
            first = self.words[0]
            if len(first) < 3 or not first.startswith("KB"):
                self.rejection = (f"read as the update form (one or two arguments), KB<number> [NPC], "
                                  f"whose first argument begins with KB, in capitals, and a number, "
                                  f"not {shown(first)}")
                return
            self.update_number = parse_decimal(first[2:])
            self.npc = count == 3 and self.words[1] == "NPC"

    def answer(self, version):
        """The tool's answer for a file of `version` (four parts), as the
        exit status; the update form's answer depends on the machine, and is
        None here."""
        if self.rejection:
            return E_INVALIDARG
        if self.form == "update":
            return None
        return S_OK if any(b is not None and range_holds(b, version) for _, _, b in self.ranges) else E_FAIL
