# SPDX-License-Identifier: MIT
"""--explain: a syscheck command line read exactly as the tool reads it,
and the traps in it: every place where that reading differs from the text
as written, unless the text is the documented way to say it. Each trap
comes with its next steps (next_steps.py)."""

import collections
import itertools
import re
import sys

from . import as_written, grammar, intervals, names, next_steps, range_text, rejections, releases, versions
from .hosts import ARGUMENT_READERS
from .errors import shown
from .next_steps import command

PART_NAMES = ("major", "minor", "build", "revision")

# A trap: its kind (one of KINDS), what differs, and the next steps (helper
# commands, or one sentence that says why no line can mean it).
Trap = collections.namedtuple("Trap", "kind text nexts")
KINDS = {
    "rejected-line": "a line that the tool rejects (E_INVALIDARG on every machine)",
    "update-number": "an update number that reads otherwise than written",
    "unread-argument": "an argument after the update that the tool does not read",
    "range-text": "a range not written (A.B.C.D,A.B.C.D) in decimal parts",
    "part-out-of-bounds": "a bound with a part below 0 or above 65535",
    "empty-range": "a range that holds nothing",
    "per-part": "ranges that, read part by part, hold other versions than their intervals",
    "enablement-build": "a bound on a build that only an enablement package reports",
    "name-place": "a file name that syscheck looks up elsewhere",
    "name-device": "a device name, which syscheck never reads",
    "name-folder": "a name that ends in a folder",
    "name-spelling": "a file name that Windows reads as another name",
}


class Explanation:
    """What a line asks (`said`), what else to know of it (`notes`), its
    traps, and the next steps that write what it plainly means (`plain`)."""

    def __init__(self):
        self.said, self.notes, self.traps = [], [], []
        self.plain = []  # the next steps that write what the line plainly means

    def trap(self, kind, text, nexts):
        self.traps.append(Trap(kind, text, list(nexts)))


def _box(bounds):
    """The versions a range holds, as one interval per part; None if none."""
    box = tuple((as_written.clamp(lo), as_written.clamp(hi)) for lo, hi in zip(*bounds))
    return box if all(lo <= hi for lo, hi in box) else None


def _update_line(reading, out):
    number = reading.update_number
    out.plain = [command("--explain", f"KB{number}", *reading.words[1:2])]
    out.said.append(f"asks whether update KB{number} is installed (WMI's Win32_QuickFixEngineering, "
                    "at most 30 s)")
    first = reading.words[0]
    if first[2:] != str(number) or number < 0:
        if number < 0:
            nexts = ["no machine lists an update with a negative number, so no line can mean it"]
        elif number == range_text.INT_MAX and not first[2:].lstrip("+0").startswith("2147483647"):
            nexts = ["the tool reads no update number above 2147483647, so no line can mean it"]
        else:
            nexts = out.plain
        out.trap("update-number", f"{shown(first)} reads as KB{number}: the number is read like a C number (blanks, "
                 "one sign, leading zeros, digits up to the first other character, saturated), and "
                 f"a machine lists the update as KB{number}", nexts)
    if reading.npc:
        out.said.append("and first deletes the stored credential Ombrevale\\*")
    elif len(reading.words) > 1:
        second = reading.words[1]
        if second.upper() == "NPC":
            out.trap("unread-argument", f"{shown(second)} is not read: only NPC, in capitals, deletes the credential",
                     [command("--explain", f"KB{number}", "NPC"), command("--explain", f"KB{number}")])
        elif re.fullmatch(r"(?i)KB\+?[0-9]+", second):
            out.trap("unread-argument", f"the second update {shown(second)} is not read: the tool asks about one update "
                     "per run; run it once for each", [command("--explain", f"KB{number}"),
                                                       command("--explain", second.upper())])
        else:
            out.trap("unread-argument", f"the second argument {shown(second)} is not read: only NPC may follow the update",
                     [command("--explain", f"KB{number}")])


def _file_names(file_name, out):
    """The names the next steps write (None: the commands give ranges
    only), after the name's own traps."""
    if not file_name:
        out.trap("name-folder", "an empty name names the system directory itself, which has no file version",
                 ["no line can ask for the system directory's version: it has none"])
        return [None]
    found = names.traps(file_name)
    fixes = [fixed for _, _, fixed in found if fixed]
    return fixes[-1] if fixes else ([None] if found else [file_name])


def _file_version_line(reading, out):
    file_name = reading.file_name
    out.said.append(f"asks whether the file version of {shown(file_name)} lies in one of these "
                    "ranges, each part within its own bounds:")
    where = names.where_said(file_name) if file_name else "in the system directory"
    if file_name and names.where_read(file_name) == "system32":
        out.notes.append(f"{names.as_read(file_name)} is read {where}")
    fixed_names = _file_names(file_name, out)
    boxes, readings, traps = [], [[]], []
    for argument, _, bounds in reading.ranges:
        meaning = as_written.meaning(argument)
        if bounds is None:
            out.said.append(f"  {argument}: holds nothing (a component is missing: the tool needs four "
                            "in each bound)")
        else:
            out.said.append(f"  {argument}: " + ", ".join(
                f"{name} {lo}..{hi}" for name, (lo, hi) in zip(PART_NAMES, zip(*bounds))))
            box = _box(bounds)
            if box is not None:
                boxes.append(box)
        read_as = "nothing" if bounds is None else "(" + ",".join(".".join(map(str, b)) for b in bounds) + ")"
        if meaning.problems:
            traps.append(("range-text", f"the range {argument} is not written (A.B.C.D,A.B.C.D) in decimal parts: "
                          + "; ".join(meaning.problems) + f". The tool reads {read_as}"))
        elif bounds is not None:
            for which, bound in zip(("low", "high"), bounds):
                if any(c < 0 or c > as_written.MAX for c in bound):
                    traps.append(("part-out-of-bounds", f"the range {argument}'s {which} bound reads as "
                                  f"{'.'.join(map(str, bound))}: parts lie between 0 and 65535"))
            if box is None:
                traps.append(("empty-range", f"the range {argument} holds nothing: in some part its low bound lies "
                               "above its high bound"))
        if meaning.readings is None:
            readings = None
        elif readings is not None:
            readings = [a + b for a, b in itertools.product(readings, meaning.readings)]
    if names.where_read(file_name) != "system32":
        out.said.append(f"the file is looked up {where}")
    if file_name is not None and names.as_read(file_name).lower() in releases.CORE_FILES:
        held = [releases.held_spans(lambda version: reading.answer(version) == grammar.S_OK, family)
                for family in releases.FAMILIES]
        held = [spans for spans in held if spans]
        out.said.append("on Windows, it holds the first file version of " + ("; ".join(held) if held else "no release"))

    def steps(reading_list, names_list):
        if reading_list is None:
            return ["no line can mean what the ranges say: write each bound as four decimal parts "
                    "from 0 to 65535, such as (10.0.19041.0,10.0.19041.65535), and ask the helper "
                    "for the ranges"]
        return [step for r in reading_list for n in names_list for step in next_steps.for_intervals(r, n)]
    out.plain = steps(readings, fixed_names[:1])
    for kind, why, fixed in names.traps(file_name) if file_name else []:
        out.trap("name-" + kind, f"the name {shown(file_name)}: {why}",
                 steps(readings, fixed) if fixed else [why if kind == "device" else
                                                      "no line can name that file: " + why])
    for kind, text in traps:
        out.trap(kind, text, steps(readings, fixed_names[:1]))
    if readings is None or len(readings) != 1:
        return
    # A build that only an enablement package reports, at an end of the
    # versions the line means (not inside it, where the helper's own ranges
    # put such bounds).
    reading_now = intervals.merged(readings[0])
    for low, high in reading_now:
        for bound in (low, high):
            warning = None if file_name is None else releases.enablement_warning(file_name, bound)
            if warning and warning not in (t.text for t in out.traps):
                # Each end that names such a build asks for its files' build instead.
                moved = [tuple(releases.enablement_base(b) or b for b in pair) for pair in reading_now]
                out.trap("enablement-build", warning, steps([moved], fixed_names[:1]))
    difference = intervals.same_versions(boxes, readings[0])
    if difference is not None:
        point, by_tool = difference
        version = versions.format_version(point)
        if by_tool:
            why = f"{version} is held by a range, though it lies outside every interval from low to high"
        else:
            why = f"{version} lies in an interval from low to high, but no range holds it"
        out.trap("per-part", "the ranges, read part by part, are not the intervals from each low bound to its high "
                 f"bound: {why}. For those intervals, ask the helper", steps(readings, fixed_names[:1]))


def explain(words):
    """The Explanation of syscheck's arguments `words`. No trap means the
    line asks what it plainly says."""
    reading = grammar.Reading(words)
    out = Explanation()
    if reading.rejection:
        out.said.append(f"syscheck rejects this line: {reading.rejection}; it answers E_INVALIDARG "
                        "(0x80070057) on every machine")
        text, nexts = rejections.next_steps_of(reading, lambda fixed: explain(fixed).plain)
        out.trap("rejected-line", text, nexts)
    elif reading.form == "update":
        _update_line(reading, out)
    else:
        _file_version_line(reading, out)
    return out


def main(line, host=None):
    """--explain: 0 when the line asks what it plainly says, 1 when it holds
    a trap (a rejected line among them), 2 when no line is given. With a
    host, the one text is syscheck's arguments as that host's script holds
    them, read by the host's own reader."""
    if not line:
        print("syscheck_ranges.py: --explain takes syscheck's arguments: one text, or several words",
              file=sys.stderr)
        return 2
    if host is not None:
        if len(line) != 1:
            print("syscheck_ranges.py: --explain --host takes one text", file=sys.stderr)
            return 2
        line = [ARGUMENT_READERS[host](line[0])]
    words = grammar.split_command_line(line[0]) if len(line) == 1 else line
    out = explain(words)
    for text in out.said:
        print(text)
    for text in out.notes:
        print(f"note: {text}")
    for trap in out.traps:
        print(f"trap: {trap.text}")
        for step in trap.nexts:
            print(f"next: {step}")
    return 1 if out.traps else 0
