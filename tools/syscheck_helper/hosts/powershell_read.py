# SPDX-License-Identifier: MIT
"""PowerShell: the calls of syscheck in a script, read by the rules of
about_Parsing and about_Quoting_Rules (PowerShell's documentation): in
argument mode '...' is verbatim ('' and the typographic single quotes
doubled are one), "..." expands $var and takes ` escapes ("" is "), a
bare word ends at a blank or at | ; & ( ) { } ,, a ` escapes the next
character and ends a line's continuation, --% passes the rest of the
line as it stands, and a ( that begins an argument opens PowerShell's own
grouping expression: syscheck never sees its text. A native program gets
its arguments joined by blanks, each that holds a blank or is empty in
double quotes; how a " inside one is passed differs between Windows
PowerShell 5.1 (as it stands) and PowerShell 7.3 and later (as \\"), so
such a call is a warning. $var set to a constant earlier in the file is
its value. Start-Process (start, saps), [Diagnostics.Process]::Start with
a ProcessStartInfo, & and bare commands are calls; a function that
passes its parameter on is followed to each call of it."""

import re

from ..calls import Call, Finding, names_program
from ..grammar import windows_command_line

_MARK = "\0"
QUOTES = "'\u2018\u2019\u201a\u201b"
DOUBLE = '"\u201c\u201d\u201e'
_ESCAPES = {"0": "\0", "a": "\a", "b": "\b", "e": "\x1b", "f": "\f", "n": "\n", "r": "\r", "t": "\t", "v": "\v"}


def _expand(text, names):
    return re.sub(r"\$\{([^}]+)\}|\$([A-Za-z_][\w:]*)|\$\(",
                  lambda m: names.get((m.group(1) or m.group(2) or "").lower(), _MARK + m.group(0) + _MARK)
                  if m.group(0) != "$(" else _MARK + "$(" + _MARK, text)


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
            values.append(("grouping", _MARK + "(...)" + _MARK))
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
                value.append(_expand("".join(inner), names))
                i = end + 1
            elif c == "`" and i + 1 < n:
                value.append(text[i + 1])
                i += 2
            else:
                start = i
                while i < n and text[i] not in " \t|;&(){},\n'\"`" + QUOTES + DOUBLE:
                    i += 1
                value.append(_expand(text[start:i], names))
        if i == start_of_value:
            break  # a character that ends the arguments
        values.append(("word", "".join(value)))
        if i < n and text[i] == ",":
            i += 1
    return values, grouping, False


SWITCHES = {"wait", "passthru", "nonewwindow", "usenewenvironment", "loaduserprofile"}


def _start_process(text, names):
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


def _native_line(program, values):
    """The command line a native program gets, and whether it depends on
    PowerShell's version."""
    words = [v for kind, v in values if kind != "verbatim"]
    line = windows_command_line([program] + words)
    verbatim = [v for kind, v in values if kind == "verbatim"]
    if verbatim:
        line += " " + verbatim[0]
    return line, any('"' in w for w in words)


def _statements(text):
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


def _functions(statements):
    """{name: (parameters, indices of its body's statements)} of each
    function whose body lies in braces after its header."""
    found, k = {}, 0
    while k < len(statements):
        header = re.match(r"(?i)function\s+([\w-]+)\s*(?:\(([^)]*)\))?\s*\{?", statements[k][2])
        if not header:
            k += 1
            continue
        depth, body, j = 0, [], k
        while j < len(statements):
            text = statements[j][2]
            depth += text.count("{") - text.count("}")
            if j > k:
                body.append(j)
            j += 1
            if depth <= 0 and "{" in "".join(statements[i][2] for i in range(k, j)):
                break
        params = re.findall(r"\$(\w+)", header.group(2) or "")
        for i in body:
            declared = re.match(r"(?i)\s*param\s*\((.*)\)", statements[i][2])
            if declared:
                params += re.findall(r"\$(\w+)", declared.group(1))
        found[header.group(1).lower()] = ([p.lower() for p in params], body)
        k = j
    return found


def read(text, programs):
    """The Calls of syscheck in a PowerShell script's text; a function that
    passes a parameter on to a call is followed to each of its calls."""
    statements, names, infos, calls = _statements(text), {}, {}, []
    functions = _functions(statements)
    in_body = {i for _, body in functions.values() for i in body}
    sites = {}
    for k, (line, column, statement) in enumerate(statements):
        word = re.match(r"([\w-]+)", statement)
        if word and word.group(1).lower() in functions and k not in in_body | {
                i for i, s in enumerate(statements) if s[2].lower().startswith("function")}:
            sites.setdefault(word.group(1).lower(), []).append(k)
    for k, (line, column, statement) in enumerate(statements):
        assign = re.match(r"(?i)\$(\w+)\s*=\s*('(?:[^']|'')*'|\"[^\"$`]*\")\s*$", statement)
        if assign:
            names[assign.group(1).lower()] = arguments(assign.group(2), names)[0][0][1]
        member = re.match(r"(?i)\$(\w+)\.(FileName|Arguments)\s*=\s*(.+)$", statement)
        if member:
            values = arguments(member.group(3), names)[0]
            infos.setdefault(member.group(1).lower(), {})[member.group(2).lower()] = values[0][1] if values else ""
        owner = next((name for name, (_, body) in functions.items() if k in body), None)
        if owner is not None and sites.get(owner) and any(
                re.search(rf"(?i)\${p}\b", statement) for p in functions[owner][0]):
            for site in sites[owner]:
                site_line, site_column, site_text = statements[site]
                given = [v for kind, v in arguments(site_text[len(owner):], names)[0] if kind == "word"]
                named = dict(re.findall(r"(?i)(?:^|(?<=\s))-(\w+)\s+('[^']*'|\"[^\"]*\"|\S+)",
                                        site_text[len(owner):]))
                scope = dict(names)
                positional = iter(g for g in given if not g.startswith("-") and g not in
                                  [arguments(v, names)[0][0][1] for v in named.values()])
                for p in functions[owner][0]:
                    value = next((arguments(v, names)[0][0][1] for n, v in named.items() if n.lower() == p), None)
                    scope[p] = value if value is not None else next(positional, _MARK + "$" + p + _MARK)
                calls += [c._replace(source_line=line) for c in _calls_in(
                    statement, site_line, site_column, scope, infos, programs, statements[k + 1:k + 8])]
            continue
        calls += _calls_in(statement, line, column, names, infos, programs, statements[k + 1:k + 8])
    return calls


def _calls_in(statement, line, column, names, infos, programs, following):
    body = re.sub(r"(?i)^(\$\w+\s*=\s*)", "", statement)
    later = " ".join(s for _, _, s in following)
    found = []
    start = re.match(r"(?i)(start-process|start|saps)\b(.*)$", body)
    process = re.search(r"(?i)\[(?:System\.)?Diagnostics\.Process\]::Start\(\s*\$(\w+)\s*\)", body)
    if start:
        program, elements, switches = _start_process(start.group(2), names)
        if program is None or not names_program(re.sub(_MARK + ".*?" + _MARK, "", program), programs):
            return []
        if "wait" not in switches or "passthru" not in switches:
            found.append(Finding(line, column, "error", "no-wait" if "wait" not in switches else "lost-answer",
                                 "Start-Process without -Wait -PassThru gives no exit code: use "
                                 "$p = Start-Process ... -Wait -PassThru and test $p.ExitCode -eq 0"))
        if len(elements) > 1 and any(" " in w for w in elements):
            found.append(Finding(line, column, "warning", "host-version",
                                 "-ArgumentList as an array: Windows PowerShell 5.1 joins it without "
                                 "quoting, PowerShell 7 quotes each element that holds a blank; give "
                                 "one string (syscheck_ranges.py --for powershell)"))
        command_line = windows_command_line([program]) + (" " + " ".join(elements) if elements else "")
    elif process:
        info = infos.get(process.group(1).lower(), {})
        program = info.get("filename", _MARK + "$" + process.group(1) + ".FileName" + _MARK)
        if not names_program(re.sub(_MARK + ".*?" + _MARK, "", program), programs):
            return []
        if not re.search(r"(?i)WaitForExit\(\)", later) or not re.search(r"(?i)\.ExitCode\b", later):
            found.append(Finding(line, column, "error", "lost-answer",
                                 "the process is not waited for, or its ExitCode is not read: call "
                                 "WaitForExit() and test ExitCode -eq 0"))
        command_line = windows_command_line([program]) + " " + info.get("arguments", "")
    else:
        invoke = re.match(r"^(&|\.)\s*(.*)$", body) or re.match(r"^()([^\s$(\"'\u2018-\u201e]\S*)(.*)$", body)
        if not invoke:
            return []
        values, grouping, _ = arguments(invoke.group(2) + (invoke.group(3) if invoke.lastindex == 3 else ""), names)
        if not values or values[0][0] != "word" or not names_program(
                re.sub(_MARK + ".*?" + _MARK, "", values[0][1]).replace("/", "\\"), programs):
            return []
        if grouping:
            found.append(Finding(line, column, "error", "powershell-grouping",
                                 "a bare (...) is PowerShell's own grouping expression, not text for "
                                 "syscheck: quote the range ('(1.2.3.4,1.2.3.4)'), or write the line "
                                 "with syscheck_ranges.py --for powershell"))
        command_line, depends = _native_line(values[0][1], values[1:])
        if depends:
            found.append(Finding(line, column, "warning", "host-version",
                                 'an argument holds a ": Windows PowerShell 5.1 passes it as it '
                                 'stands, PowerShell 7.3 and later as \\"'))
    if re.search(r"(?i)(\$LASTEXITCODE|\.ExitCode)\s+-(gt\s+0|ge\s+1)\b", later):
        found.append(Finding(line, column, "error", "greater-than-zero",
                             "a test for a code above 0 is false for every negative code: test -eq 0"))
    arguments_part = command_line.split(" ", 1)[1] if " " in command_line else ""
    if _MARK in arguments_part and "(...)" not in arguments_part:
        unknown = ", ".join(sorted(set(re.findall(_MARK + "(.*?)" + _MARK, arguments_part))))
        return [Call(line, column, None, f"{unknown} is not set to a constant in this file", found)]
    if "(...)" in arguments_part:
        return [Call(line, column, None, "a grouping expression is evaluated by PowerShell", found)]
    return [Call(line, column, re.sub(_MARK + ".*?" + _MARK, "X", command_line), None, found)]


def argument_line(text):
    """--explain --host powershell: the line as the one string of
    -ArgumentList holds it (what --for powershell writes)."""
    values = arguments(text, {})[0]
    return values[0][1] if values else ""
