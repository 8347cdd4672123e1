#!/usr/bin/env python3
"""--explain (syscheck_helper/explain.py): what a line asks and the traps in
it, each with next steps that the helper accepts; the helper's own lines
hold none."""

import shlex
import unittest

import support
from syscheck_helper import releases  # noqa: E402  (support puts tools/ on the path)

run = support.run
NEXT_COMMAND = "next: syscheck_ranges.py "


def next_steps(out):
    """The next: lines of --explain's output: (commands, sentences)."""
    steps = [line for line in out.splitlines() if line.startswith("next: ")]
    return ([s for s in steps if s.startswith(NEXT_COMMAND)],
            [s for s in steps if not s.startswith(NEXT_COMMAND)])


def check_next_steps(test, out):
    """Every trap has a next step; each command runs in the helper and exits
    0, and the line it writes, read again, no longer holds that trap; each
    sentence says why no line can mean it."""
    traps, trap = [], None
    for line in out.splitlines():
        if line.startswith("trap: "):
            trap = (line, [])
            traps.append(trap)
        elif line.startswith("next: "):
            test.assertIsNotNone(trap, f"a next step before any trap: {line}")
            trap[1].append(line)
    for text, steps in traps:
        test.assertTrue(steps, f"a trap with no next step: {text}")
        for step in steps:
            if not step.startswith(NEXT_COMMAND):
                test.assertIn("no line can", step)
                continue
            argv = shlex.split(step[len(NEXT_COMMAND):])
            status, written, err = run(argv)
            test.assertEqual(status, 0, f"{step}: {err}")
            if "--explain" not in argv and "--file" in argv:
                test.assertNotIn(text, run(["--explain", written.strip()])[1], step)


class ExplainTest(unittest.TestCase):
    # (the line as one text, words a trap holds, words a next step holds)
    TRAPS = [
        ("DLL kernel32.dll (6.1.7601.0,10.0.19041.0)",
         "not the intervals from each low bound to its high bound",
         "syscheck_ranges.py --from 6.1.7601.0 --to 10.0.19041.0 --file kernel32.dll"),
        ("DLL kernel32.dll (10.0.19045.0,65535.65535.65535.65535)", "10.0.19041.x",
         "--from 10.0.19041.0 --file kernel32.dll"),
        ("DLL kernel32.dll (10.0.19041.0,10.0.19045.65535)", "version 22H2 reports build 19045",
         "--from 10.0.19041.0 --to 10.0.19041.65535 --file kernel32.dll"),
        # Glued ranges, and parts that are not plain decimals.
        ("DLL kernel32.dll (10.0.19041.1350,10.0.19041.65535)(10.0.19042.0,65535.65535.65535.65535)",
         "2 ranges with no blank between them", "--from 10.0.19041.1350 --file kernel32.dll"),
        ("DLL kernel32.dll (10.0.19041.*,10.0.19041.*)", "'*' of '10.0.19041.*' reads as 0",
         "--from 10.0.19041.0 --to 10.0.19041.65535 --file kernel32.dll"),
        ("DLL kernel32.dll (10.0.19041.0,10.0.19041.0xFFFF)", "'0xFFFF' reads as 0, not 65535",
         "--from 10.0.19041.0 --to 10.0.19041.65535 --file kernel32.dll"),
        ('DLL x.dll "(1.2.3.4,1.2.3. 9)"', "' 9' reads as 9", "--from 1.2.3.4 --to 1.2.3.9 --file x.dll"),
        ("DLL x.dll (1.2.3.4, 1.2.3.9)", "a blank splits the range (1.2.3.4, 1.2.3.9)",
         "--from 1.2.3.4 --to 1.2.3.9 --file x.dll"),
        ("DLL x.dll (+1.2.3.4,1.2.3.9)", "'+1' reads as 1", "--from 1.2.3.4 --to 1.2.3.9 --file x.dll"),
        ("DLL x.dll (1.2.3.4,1.2.3.\u0669)", "reads as 0, not 9", "--from 1.2.3.4 --to 1.2.3.9"),
        ("DLL x.dll (1.2.3.4,1.2.3.9)x)", "reads as 9", "no line can mean what the ranges say"),
        ("DLL x.dll (1..2.3.4,1.2.3.9)", "separators in a row", "no line can mean"),
        ("DLL x.dll (1.2.3.4.5,1.2.3.9)", "more than four parts", "no line can mean"),
        ("DLL x.dll (1.2.3.4,1.2.3.9,1.0.0.0)", "more than one comma", "no line can mean"),
        ("DLL x.dll (1.2.3.4.1.2.3.9)", "no comma", "no line can mean"),
        ("DLL x.dll (1.2.3.4)", "no comma", "--exactly 1.2.3.4 --file x.dll"),
        ("DLL x.dll (1.2.3.-1)", "no comma", "no line can mean"),
        ("DLL x.dll ()", "an empty range holds nothing", "no version lies in what the ranges name"),
        # A three-part bound: one command for each reading.
        ("DLL x.dll (10.0.19041,10.0.19045)", "has 3 part(s)",
         "--from 10.0.19041.0 --to 10.0.19045.0 --file x.dll"),
        ("DLL x.dll (10.0.19041,10.0.19045)", "has 3 part(s)",
         "--from 10.0.19041.0 --to 10.0.19045.65535 --file x.dll"),
        ("DLL x.dll (1.2.3.4,1.2.3.70000)", "parts lie between 0 and 65535", "--from 1.2.3.4 --to 1.2.3.65535"),
        ("DLL x.dll (-1.0.0.0,1.0.0.0)", "parts lie between 0 and 65535", "--to 1.0.0.0 --file x.dll"),
        ("DLL x.dll (2.0.0.0,1.0.0.0)", "holds nothing", "no version lies in what the ranges name"),
        # Names: as Windows reads them, the release checks included.
        ("DLL kernel32 (10.0.19045.0,10.0.19045.65535)", "Windows reads it as kernel32.dll",
         "--from 10.0.19045.0 --to 10.0.19045.65535 --file kernel32."),
        ("DLL kernel32 (10.0.19045.0,10.0.19045.65535)", "version 22H2 reports build 19045",
         "--from 10.0.19041.0 --to 10.0.19041.65535 --file kernel32.dll"),
        ("DLL KERNEL32.DLL (10.0.19045.0,10.0.19045.65535)", "version 22H2 reports build 19045", "--file KERNEL32.DLL"),
        ("DLL drivers\\etc\\hosts (0.0.0.0,65535.65535.65535.65535)", "reads it as drivers\\etc\\hosts.dll",
         '--at-least 0 --file "drivers\\etc\\hosts."'),
        ('DLL "kernel32.dll." (1.2.3.4,1.2.3.4)', "drops the trailing dots", "--file kernel32.dll"),
        ('DLL "kernel32.dll " (1.2.3.4,1.2.3.4)', "ends in a blank", "--file kernel32.dll"),
        ("DLL System32\\kernel32.dll (1.2.3.4,1.2.3.4)", "without System32", "--file kernel32.dll"),
        ("DLL %windir%\\system32\\kernel32.dll (1.2.3.4,1.2.3.4)", "never expands", "--file kernel32.dll"),
        ("DLL C:\\Windows\\SysWOW64\\kernel32.dll (1.2.3.4,1.2.3.4)", "relative to", "--file kernel32.dll"),
        ("DLL D:\\app\\x.dll (1.2.3.4,1.2.3.4)", "relative to", "no line can name that file"),
        ("DLL COM1 (0.0.0.0,65535.65535.65535.65535)", "as a device", "no line can ask for such a file"),
        ("DLL drivers\\ (1.2.3.4,1.2.3.4)", "ends in a folder", "no line can name that file"),
        # Rejected lines: the form read, what it expects, and the line meant.
        ("DLL x.dll 1.2.3.4,5.6.7.8", "a range is written in parentheses, (1.2.3.4,5.6.7.8)",
         "--from 1.2.3.4 --to 5.6.7.8 --file x.dll"),
        ("dll x.dll (1.2.3.4,5.6.7.8)", "DLL is written in capitals", "--from 1.2.3.4 --to 5.6.7.8 --file x.dll"),
        ("DLL my lib.dll (1.2.3.4,1.2.3.4)", 'quoted, as in DLL "my lib.dll"', '--exactly 1.2.3.4 --file "my lib.dll"'),
        ("DLL kernel32.dll", "a range is missing", "no line can mean it"),
        ("DLL", "the file name and a range are missing", "no line can mean it"),
        ("KB5034441 KB5034442 NPC", "one update per run", "--explain KB5034442"),
        ("kb5034441", "KB is written in capitals", "--explain KB5034441"),
        ("KB 5034441", "the number follows KB with no blank", "--explain KB5034441"),
        ("x", "a line that the tool rejects", "no line can mean it"),
        ("", "it is empty", "no line can mean it"),
        # The update form.
        ("KB05034441", "reads as KB5034441", "--explain KB5034441"),
        ("KB+5034441", "reads as KB5034441", "--explain KB5034441"),
        ("KB5034441x", "reads as KB5034441", "--explain KB5034441"),
        ("KB-5", "reads as KB-5", "no machine lists an update with a negative number"),
        ("KB99999999999", "reads as KB2147483647", "no line can mean it"),
        ("KB5034441 npc", "only NPC, in capitals", "--explain KB5034441 NPC"),
        ("KB5034441 KB5034442", "the second update 'KB5034442' is not read", "--explain KB5034442"),
        ("KB5034441 x", "the second argument 'x' is not read", "--explain KB5034441"),
    ]

    def test_each_trap_is_found_with_a_next_step_that_works(self):
        for text, trap, step in self.TRAPS:
            with self.subTest(line=text):
                got, out, err = run(["--explain", text])
                self.assertEqual((got, err), (1, ""), out)
                self.assertIn(trap, "\n".join(l for l in out.splitlines() if l.startswith("trap: ")), out)
                self.assertIn(step, "\n".join(l for l in out.splitlines() if l.startswith("next: ")), out)
                self.assertNotIn("\\\\", out, "names are shown as typed")
                check_next_steps(self, out)

    # (the line as one text, words the output holds): lines with no trap.
    PLAIN = [
        ("DLL drivers\\etc\\hosts. (0.0.0.0,65535.65535.65535.65535)",
         "note: drivers\\etc\\hosts is read in System32 on every Windows"),
        ("DLL catroot2\\x.dll (0.0.0.0,65535.65535.65535.65535)", "is read in System32 on every Windows"),
        ("DLL kernel32.dll (1.2.3.4,1.2.3.4)", "SysWOW64 for this 32-bit tool on 64-bit Windows"),
        ("DLL ..\\x.dll (1.2.3.4,1.2.3.4)", "resolves alike on every Windows"),
        ("KB5034441", "KB5034441 is installed"),
        ("KB5034441 NPC", "deletes the stored credential"),
        ('DLL "my file.dll" "(1.2.3.4,1.2.3.4)"', "'my file.dll'"),
        ("DLL x.dll (01.2.3.4,1.2.3.4)", "major 1..1"),
        # A line on kernel32.dll or ntdll.dll says which releases it holds, of both families.
        ("DLL NTDLL.DLL (6.1.7601.0,6.1.65535.65535) (6.2.0.0,6.3.65535.65535)",
         "on Windows, it holds the first file version of Windows 7, Service Pack 1 to Windows 8.1; "
         "Windows Server 2008 R2, Service Pack 1 to Windows Server 2012 R2"),
        ("DLL kernel32.dll (1.0.0.0,1.0.0.0)", "on Windows, it holds the first file version of no release"),
    ]

    def test_plain_lines_hold_no_trap(self):
        for text, said in self.PLAIN:
            with self.subTest(line=text):
                got, out, err = run(["--explain", text])
                self.assertEqual((got, err), (0, ""), out)
                self.assertIn(said, out)
                if "is read in System32" in said:
                    self.assertNotIn("SysWOW64 for this", out)

    def test_explain_passes_the_helpers_own_lines(self):
        for argv in (["--at-least", "10.0.19041.1350"], ["--from", "6.1.7601", "--to", "6.3.*"],
                     ["--below", "10.0.22000"], ["--exactly", "10.0.19041.*"],
                     ["--from", "1.2.3.4", "--to", "5.6.7.8"], ["--at-least", "0"]):
            for file_name in ("kernel32.dll", "kernel32", "drivers\\etc\\hosts", "hosts.", "my lib.dll"):
                with self.subTest(argv=argv, file=file_name):
                    status, out, _ = run(argv + ["--file", file_name])
                    self.assertEqual(status, 0)
                    explained = run(["--explain", out.strip()])
                    self.assertEqual(explained[0], 0, explained[1])
        # The lines of every release name the helper takes pass too.
        for release in releases.RELEASES:
            if releases.made_from(release) is not None:
                continue
            for argv in (["--at-least-windows", release.name], ["--below-windows", release.name]):
                with self.subTest(argv=argv):
                    status, out, _ = run(argv)
                    explained = run(["--explain", out.strip()])
                    self.assertEqual((status, explained[0]), (0, 0), explained[1])

    def test_explain_without_a_line_is_misuse(self):
        self.assertEqual(run(["--explain"])[0], 2)


if __name__ == "__main__":
    unittest.main()
