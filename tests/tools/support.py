"""What the helper's tests share: the helper's own modules (imported from
tools/, as shipped), a run of its command line in this process, tables of
accepted and refused command lines, the fixture DLL of a version of the
test's choosing, and the verdict of many answers against their expected
ones.

Run as a script, it writes a fixture for a shell test:
  support.py place-fixture WINDOWS_BUILD_DIR PATH A.B.C.D"""

import io
import os
import struct
import sys
from contextlib import redirect_stderr, redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..", "..", "tools")
REPOSITORY = os.path.join(HERE, "..", "..")
sys.path.insert(0, TOOLS)
import syscheck_ranges  # noqa: E402

import command_lines  # noqa: E402


def run(argv):
    """(exit status, stdout, stderr) of the helper's command line ARGV."""
    out, err = io.StringIO(), io.StringIO()
    with redirect_stdout(out), redirect_stderr(err):
        try:
            status = syscheck_ranges.main(argv)
        except SystemExit as exit:  # argparse's own refusals
            status = exit.code
    return status, out.getvalue(), err.getvalue()


def assert_accepted(test, rows):
    """Each (argv, line or None) prints one line (that line, where given),
    nothing on stderr but notes, and exits 0."""
    for argv, expected in rows:
        with test.subTest(argv=argv):
            status, out, err = run(argv)
            others = [line for line in err.splitlines() if not line.startswith("syscheck_ranges.py: note: ")]
            test.assertEqual((status, others), (0, []), err)
            test.assertEqual(out.count("\n"), 1)
            if expected is not None:
                test.assertEqual(out.strip(), expected)


def assert_refused(test, rows):
    """Each (argv, reason) is refused in one line that holds the reason,
    with status 2 and nothing on stdout."""
    for argv, reason in rows:
        with test.subTest(argv=argv):
            status, out, err = run(argv)
            test.assertEqual((status, out), (2, ""))
            test.assertEqual(err.count("\n"), 1, err)
            test.assertIn(reason, err)


class AcceptsItsRows:
    """Mixed into a module's test case, with MODULE naming the module: each
    row of command_lines.ACCEPTED[MODULE] prints its one line."""
    MODULE = None

    def test_its_accepted_lines_print_one_line(self):
        assert_accepted(self, command_lines.ACCEPTED[self.MODULE])


class RefusesItsRows:
    """Mixed into a module's test case, with MODULE naming the module: each
    row of command_lines.REFUSED[MODULE] is refused in one line."""
    MODULE = None

    def test_its_near_misses_are_refused_in_one_line_with_status_2(self):
        assert_refused(self, command_lines.REFUSED[self.MODULE])


SIGNATURE = struct.pack("<I", 0xFEEF04BD)


def with_version(template, version):
    """The fixture's bytes with `version` as dwFileVersionMS/LS."""
    at = template.index(SIGNATURE)
    if template.find(SIGNATURE, at + 1) != -1:
        raise AssertionError("the fixture holds two VS_FIXEDFILEINFO signatures")
    major, minor, build, revision = version
    words = struct.pack("<II", (major << 16) | minor, (build << 16) | revision)
    return template[:at + 8] + words + template[at + 16:]


def fixture_template(build_dir):
    """The bytes of the Windows build's versioned fixture DLL."""
    with open(os.path.join(build_dir, "fixtures", "syscheck_e2e_mid.dll"), "rb") as f:
        return f.read()


def place_fixture(build_dir, path, version):
    """Writes to `path` a copy of the build's fixture DLL of `version`."""
    with open(path, "wb") as f:
        f.write(with_version(fixture_template(build_dir), version))


def verdict(name, labels, expected, answers, what="cases"):
    """Compares the answers with the expected ones, prints up to 20 wrong
    ones and a count line, and gives the exit status: 0 when all are right."""
    if len(answers) != len(expected):
        print(f"{name}: {len(answers)} answers for {len(expected)} cases", file=sys.stderr)
        return 1
    wrong = [f"{label}: {got}, expected {want}"
             for label, got, want in zip(labels, answers, expected) if got != want]
    for line in wrong[:20]:
        print(line, file=sys.stderr)
    print(f"{name}: {len(expected)} {what}, {len(wrong)} wrong")
    return 1 if wrong else 0


if __name__ == "__main__":
    if len(sys.argv) != 5 or sys.argv[1] != "place-fixture":
        sys.exit(__doc__)
    place_fixture(sys.argv[2], sys.argv[3], tuple(int(p) for p in sys.argv[4].split(".")))
