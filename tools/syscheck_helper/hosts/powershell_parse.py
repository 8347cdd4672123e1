# SPDX-License-Identifier: MIT
"""PowerShell's parsing in argument mode, as far as a native command's
command line depends on it (about_Parsing, about_Quoting_Rules): quotes,
backtick escapes, $var expansion, --%, a grouping expression, statements
and their continuation, Start-Process's parameters, and the command line
that a native program gets."""

import re

from ..calls import marked
from ..grammar import windows_command_line
from .powershell import QUOTES  # the single quotes that the writer doubles

DOUBLE = '"\u201c\u201d\u201e'
_ESCAPES = {"0": "\0", "a": "\a", "b": "\b", "e": "\x1b", "f": "\f", "n": "\n", "r": "\r", "t": "\t", "v": "\v"}


def expand(text, names):
    return re.sub(r"\$\{([^}]+)\}|\$([A-Za-z_][\w:]*)|\$\(",
                  lambda m: names.get((m.group(1) or m.group(2) or "").lower(), marked(m.group(0)))
                  if m.group(0) != "$(" else marked("$("), text)


def arguments(text, names):
    """(values, grouping, stop-parsing) of the arguments in `text`, each
    value with markers for what is unknown; grouping: a bare ( began an
    argument."""
    values, i, n, grouping = [], 0, len(text), False
    while i < n:
        if text[i] in " \t":
            i += 1
            continue
        if text.startswith("--%", i):
            return values + [("verbatim", text[i + 3:].strip())], grouping, True
        if text[i] in "|;&)}{#" or text[i] == "\n":
            break
        if text[i] == "(":
            grouping = True
            depth = 0
            while i < n:
                depth += {"(": 1, ")": -1}.get(text[i], 0)
                i += 1
                if depth == 0:
                    break
            values.append(("grouping", marked("(...)")))
            continue
        value, start_of_value = [], i
        while i < n and text[i] not in " \t|;&(){},\n":
            c = text[i]
            if c in QUOTES:
                end = i + 1
                while end < n:
                    if text[end] in QUOTES:
                        if end + 1 < n and text[end + 1] in QUOTES:
                            end += 2
                            continue
                        break
                    end += 1
                # Two quotes are one: the second (PowerShell's tokenizer keeps it).
                value.append(re.sub("[" + QUOTES + "]([" + QUOTES + "])", r"\1", text[i + 1:end]))
                i = end + 1
            elif c in DOUBLE:
                end, inner = i + 1, []
                while end < n and text[end] not in DOUBLE:
                    if text[end] == "`" and end + 1 < n:
                        inner.append(_ESCAPES.get(text[end + 1], text[end + 1]))
                        end += 2
                        continue
                    inner.append(text[end])
                    end += 1
                value.append(expand("".join(inner), names))
                i = end + 1
            elif c == "`" and i + 1 < n:
                value.append(text[i + 1])
                i += 2
            else:
                start = i
                while i < n and text[i] not in " \t|;&(){},\n'\"`" + QUOTES + DOUBLE:
                    i += 1
                value.append(expand(text[start:i], names))
        if i == start_of_value:
            break  # a character that ends the arguments
        values.append(("word", "".join(value)))
        if i < n and text[i] == ",":
            i += 1
    return values, grouping, False


SWITCHES = {"wait", "passthru", "nonewwindow", "usenewenvironment", "loaduserprofile"}


def start_process(text, names):
    """(FilePath, the ArgumentList's elements, the switches) of
    Start-Process's parameters, named or positional."""
    given, switches, positional, at, current = {}, set(), [], 0, None
    for match in list(re.finditer(r"(?i)(?:^|(?<=\s))-(\w+):?", text)) + [None]:
        segment = text[at:match.start()] if match else text[at:]
        if at == 0 or current in SWITCHES:
            positional += [v for kind, v in arguments(segment, names)[0] if kind == "word"]
        else:
            given[current] = [v for kind, v in arguments(segment, names)[0] if kind == "word"]
        if match:
            current, at = match.group(1).lower(), match.end()
            if current in SWITCHES:
                switches.add(current)
    program = (given.get("filepath") or positional[:1] or [None])[0]
    rest = positional[1:] if "filepath" not in given else positional
    elements = given.get("argumentlist", given.get("args", rest))
    return program, elements, switches


def native_line(program, values):
    """The command line a native program gets, and whether it depends on
    PowerShell's version."""
    words = [v for kind, v in values if kind != "verbatim"]
    line = windows_command_line([program] + words)
    verbatim = [v for kind, v in values if kind == "verbatim"]
    if verbatim:
        line += " " + verbatim[0]
    # Windows PowerShell 5.1 drops an empty argument, and passes a " inside
    # one as it stands; PowerShell 7.3 and later pass "" and \".
    return line, any('"' in w or not w for w in words)


def statements(text):
    """(line, column, text) of each statement, comments out, ` joins."""
    text = re.sub(r"<#.*?#>", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
    out, number = [], 0
    pending, first = "", None
    for number, line in enumerate(text.replace("\r\n", "\n").split("\n"), 1):
        stripped = re.sub(r"(^|\s)#.*$", "", line) if "#" in line and not re.search(r"['\"].*#.*['\"]", line) else line
        if first is None:
            first = (number, len(stripped) - len(stripped.lstrip()) + 1)
        if stripped.endswith("`"):
            pending += stripped[:-1] + " "
            continue
        pending += stripped
        for part in pending.split(";") if "'" not in pending and '"' not in pending else [pending]:
            if part.strip():
                out.append((first[0], first[1], part.strip()))
        pending, first = "", None
    return out
