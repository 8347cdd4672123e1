# SPDX-License-Identifier: MIT
"""cmd's parsing of a batch file, as far as a call's command line depends
on it (the phases of cmd's documented parser): % expansion first, of a
whole top-level line or block at once; then, outside double quotes, ^
escapes the next character, & && || | end a command, redirections are
taken out, ( at a command's start opens a block and an unquoted ) ends
it; !VAR! under delayed expansion as each command runs. What this file
cannot know (a variable that the environment sets, a parameter) becomes
a marker (calls.marked), which the reader reports when it stands in
syscheck's arguments."""

import re

from ..calls import marked, names_program, unknowns
WORD = r'(?:"[^"]*"?|[^\s,;=])+'  # a word of cmd: blanks , ; = separate, quotes group
_IF = re.compile(r'(?i)\s*(?:/i\s+)?(?:not\s+)?(?:errorlevel\s+\S+|(?:exist|defined)\s+(?:"[^"]*"|\S+)|'
                 r'(?:"[^"]*"|[^\s=]+)\s*==\s*(?:"[^"]*"|[^\s=()]+)|'
                 r'(?:"[^"]*"|\S+)\s+(?:equ|neq|lss|leq|gtr|geq)\s+(?:"[^"]*"|[^\s()]+))')


class Command:
    """One simple command: where it starts, its text once expanded (carets
    and redirections gone, quotes kept), the if-condition it stands under,
    its innermost block, and what could not be resolved in it."""

    def __init__(self, line, column, text, condition, block):
        self.line, self.column, self.text = line, column, text
        self.condition, self.block = condition, block
        self.raw = text            # set to the unexpanded text by Script
        self.unexpanded = text
        self.unresolved = None
        self.label = None          # the label whose body holds it
        self.calls_program = False
        self.uses_parameters = False
        self.in_wrapper = False


def expand_percent(text, env, parameters=None):
    """Phase 1 of a batch file: %% is %, %VAR% is its value (a marker when
    the file does not set it), %0 to %9, %~... and %* are the call's
    parameters (markers without a call)."""
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c != "%":
            out.append(c)
            i += 1
            continue
        rest = text[i + 1:]
        if rest.startswith("%"):
            out.append("%")
            i += 2
            continue
        match = re.match(r"~[a-z]*([0-9])|([0-9*])", rest, re.I)
        if match:
            digit = match.group(1) or match.group(2)
            value = None if parameters is None else parameters.get(digit)
            if value is not None and match.group(1):
                value = value.strip('"')
            out.append(marked("%" + match.group(0)) if value is None else value)
            i += 1 + len(match.group(0))
            continue
        end = text.find("%", i + 1)
        if end < 0 or "\n" in text[i:end]:
            i += 1  # a lone % is dropped in a batch file
            continue
        name = text[i + 1:end]
        value = env.get(name.upper()) if ":" not in name else None
        out.append(value if value is not None else marked("%" + name + "%"))
        i = end + 1
    return "".join(out)


def expand_delayed(text, env):
    return re.sub(r"!([^!\n]+)!", lambda m: env.get(m.group(1).upper(), marked(m.group(0))), text)


def parse(text, first_line):
    """The Commands of a text: one top-level line or block."""
    return _parse(text, first_line)[0]


def _parse(text, first_line):
    commands, blocks, counter = [], [], [0]
    i, n, line, line_start, condition = 0, len(text), first_line, 0, ""
    while i < n:
        c = text[i]
        if c in " \t,;=@":
            i += 1
            continue
        if c == "\n":
            i, line, line_start, condition = i + 1, line + 1, i + 1, ""
            continue
        if c == "(":
            counter[0] += 1
            blocks.append(counter[0])
            i += 1
            continue
        if c == ")" and blocks:
            blocks.pop()
            i += 1
            else_match = re.match(r"\s*else\b", text[i:], re.I)
            if else_match:
                i += else_match.end()
            continue
        word = re.match(r"[^\s&|()<>]*", text[i:]).group(0).lower()
        if c == ":" or word == "rem":
            end = text.find("\n", i)
            end = n if end < 0 else end
            if word.startswith(":") and not word.startswith("::"):
                label = Command(line, i - line_start + 1, text[i:end].strip(), "", None)
                label.label = word[1:]
                commands.append(label)
            i = end
            continue
        if word == "if":
            match = _IF.match(text, i + 2)
            if match:
                condition, i = match.group(0).strip(), match.end()
                continue
        if word == "for":
            match = re.compile(r"(?is).*?\bdo\b").match(text, i)
            if match:
                i = match.end()
                continue
        start, cooked, quoted = i, [], False
        while i < n:
            c = text[i]
            if c == '"':
                quoted = not quoted
            elif not quoted and c == "^" and i + 1 < n:
                if text[i + 1] == "\n":
                    line += 1
                cooked.append(text[i + 1])
                i += 2
                continue
            elif not quoted and (c in "&|\n" or (c == ")" and blocks)):
                break
            elif not quoted and (c in "<>" or (c in "0123456789" and text[i + 1:i + 2] in ("<", ">")
                                               and (i == start or text[i - 1] in " \t"))):
                redirect = re.match(r'[0-9]?(?:>>?|<)(?:&[0-9]|\s*(?:"[^"]*"|[^\s&|()<>]+))?', text[i:])
                if redirect is None:  # a digit that only stands before the end
                    cooked.append(c)
                    i += 1
                    continue
                i += max(1, redirect.end())
                continue
            cooked.append(c)
            i += 1
        commands.append(Command(line, start - line_start + 1, "".join(cooked).lstrip().rstrip("\r"), condition,
                                blocks[-1] if blocks else None))
        condition = ""
        while i < n and text[i] in "&|":
            i += 1
    return commands, len(blocks)


class Script:
    """A batch file, read as cmd runs it from the top."""

    def __init__(self, text):
        self.lines = text.replace("\r\n", "\n").replace("\r", "\n").split("\n")

    def statements(self):
        """(first line, text) of each top-level line or block, a ^ at a
        line's end joining the next."""
        index, out = 0, []
        while index < len(self.lines):
            first, text = index + 1, self.lines[index]
            index += 1
            while (_open_blocks(text) > 0 or text.endswith("^")) and index < len(self.lines):
                text += "\n" + self.lines[index]
                index += 1
            out.append((first, text))
        return out

    def commands(self):
        env, delayed, commands = {}, False, []
        for first, raw in self.statements():
            expanded = parse(expand_percent(raw, env), first)
            unexpanded = parse(raw, first)
            for k, command in enumerate(expanded):
                if k < len(unexpanded):
                    command.raw = command.unexpanded = unexpanded[k].text
                if delayed:
                    command.text = expand_delayed(command.text, env)
                if re.match(r"(?i)setlocal\b.*\benabledelayedexpansion\b", command.text):
                    delayed = True
                _assign(command.text, env)
                commands.append(command)
        return commands


def _open_blocks(text):
    """How many blocks a text leaves open."""
    return _parse(text, 1)[1]


def _assign(text, env):
    """A set command's effect on the variables: set VAR=value or
    set "VAR=value"; set /a and set /p make a value unknown."""
    match = re.match(r'(?i)set\s+(/[ap]\s+)?("?)([^=\s"]+)=(.*)', text)
    if not match:
        return
    name, value = match.group(3).upper(), match.group(4)
    if match.group(2):
        value = value[:value.rfind('"')] if '"' in value else value
    env[name] = marked("%" + name + "%") if match.group(1) else value


def wrappers(commands, programs):
    """Labels whose body calls the program with parameters: label -> the
    calls in it. Marks each command with its label."""
    found, label = {}, None
    for command in commands:
        if command.label is not None:
            label = command.label
            continue
        words = re.findall(WORD, command.text)
        at, _ = program_index(words)
        command.calls_program = at < len(words) and names_program(
            words[at].replace('"', ""), programs)
        command.uses_parameters = bool(re.search(r"%~?[a-z]*[1-9*]", command.unexpanded, re.I))
        if label is not None and command.calls_program and command.uses_parameters:
            command.in_wrapper = label
            found.setdefault(label, []).append(command)
    return found


def program_index(words):
    """(the index of the program in a command's words, whether it waits):
    after call, and after start's window title (its first quoted word) and
    options, of which /wait waits."""
    i, wait = 0, True
    if words and words[0].lower() == "call":
        i = 1
    if i < len(words) and words[i].lower() == "start":
        i, wait, title = i + 1, False, False
        while i < len(words) and (words[i].startswith("/") or (words[i].startswith('"') and not title)):
            title = title or words[i].startswith('"')
            wait = wait or words[i].lower() == "/wait"
            i += 1
    return i, wait


def expand_parameters(unexpanded, arguments):
    """The command text of a wrapper's call with the label call's
    arguments."""
    parameters = {"*": arguments.strip()}
    for k, word in enumerate(re.findall(WORD, arguments), 1):
        parameters[str(k)] = word
    return "".join(c.text for c in parse(expand_percent(unexpanded, {}, parameters), 1))


def unresolved(text):
    """What the markers in a text stand for, in words."""
    names = unknowns(text)
    return None if not names else ", ".join(f"{n} is not set in this file" for n in names)
