#!/usr/bin/env python3
"""Which Windows release carries which file versions
(syscheck_helper/releases.py): the warning on a build that only an
enablement package reports, the release names, the lines they print and what else they hold, and
the names that no file version can honour or that clash. The table itself
is release_table_test.py's."""

import unittest

import support
from syscheck_helper import releases  # noqa: E402  (support puts tools/ on the path)

run = support.run


class ReleasesTest(support.RefusesItsRows, unittest.TestCase):
    MODULE = "releases"

    def test_a_build_that_only_an_enablement_package_reports_warns(self):
        # The line still prints, and the exit status is 0.
        for release in releases.RELEASES:
            if release.enablement is None:
                continue
            build, files_build = release.reports[2], release.files[2]
            for option in ("--at-least", "--below"):
                # Without --file the ranges may be asked of either file.
                for file_name in ("kernel32.dll", "NTDLL.DLL", "kernel32", None):
                    argv = [option, f"10.0.{build}"] + (["--file", file_name] if file_name else [])
                    with self.subTest(argv=argv):
                        status, out, err = run(argv)
                        warnings = [line for line in err.splitlines() if ": warning: " in line]
                        self.assertEqual((status, out.count("\n"), len(warnings)), (0, 1, 1), err)
                        self.assertIn(f"10.0.{files_build}", err)
                        self.assertIn(release.title, err)
        for argv in (["--at-least", "10.0.19041", "--file", "kernel32.dll"],
                     ["--at-least", "10.0.19045", "--file", "user32.dll"],
                     ["--at-least", "10.0.19045", "--file", "kernel32.dll.mui"]):
            with self.subTest(argv=argv):
                self.assertEqual(run(argv)[2], "", "no warning")

    # A release name asks what the versions of docs/windows-releases.md ask.
    RELEASE_NAMES = [
        (["--at-least-windows", "10-1809"], ["--at-least", "10.0.17763", "--file", "kernel32.dll"]),
        (["--at-least-windows", "11-24h2"], ["--at-least", "10.0.26100", "--file", "kernel32.dll"]),
        # A bare 10 or 11 names the first release of each.
        (["--at-least-windows", "10"], ["--at-least", "10.0.10240", "--file", "kernel32.dll"]),
        (["--below-windows", "11"], ["--below", "10.0.22000", "--file", "kernel32.dll"]),
        (["--at-least-windows", "7-sp1"], ["--at-least", "6.1.7601", "--file", "kernel32.dll"]),
        (["--at-least-windows", "xp-x64-sp2"], ["--at-least", "5.2.3790.3959", "--file", "kernel32.dll"]),
        (["--at-least-windows", "XP-SP3", "--below-windows", "vista-sp1"],
         ["--from", "5.1.2600.5512", "--below", "6.0.6001", "--file", "kernel32.dll"]),
        (["--below-windows", "11-24H2", "--file", "NTDLL.DLL"], ["--below", "10.0.26100", "--file", "NTDLL.DLL"]),
        (["--at-least-windows", "10-2004", "--below-windows", "11-21H2", "--for", "cmd"],
         ["--at-least", "10.0.19041", "--below", "10.0.22000", "--file", "kernel32.dll", "--for", "cmd"]),
        # Servers: their own build, or one that a service pack's revision tells.
        (["--at-least-windows", "server-2022"], ["--at-least", "10.0.20348", "--file", "kernel32.dll"]),
        (["--at-least-windows", "Server-2003-SP1"], ["--at-least", "5.2.3790.1830", "--file", "kernel32.dll"]),
        (["--at-least-windows", "server-2008-r2-sp1", "--below-windows", "server-2012"],
         ["--from", "6.1.7601", "--below", "6.2.9200", "--file", "kernel32.dll"]),
        # Server 2008 SP2's updates of 2019 on report 6003: at least 6002 holds them.
        (["--at-least-windows", "server-2008-sp2", "--file", "ntdll.dll"],
         ["--at-least", "6.0.6002", "--file", "ntdll.dll"]),
    ]

    def test_a_release_name_asks_for_its_documented_versions(self):
        for names_argv, versions_argv in self.RELEASE_NAMES:
            with self.subTest(argv=names_argv):
                status, out, err = run(names_argv)
                self.assertEqual(status, 0)
                self.assertEqual(out, run(versions_argv)[1])
                self.assertEqual(out.count("\n"), 1)
                for line in err.splitlines():
                    self.assertTrue(line.startswith("syscheck_ranges.py: note: these versions"), err)

    # What else a release name's line holds: the releases of the other
    # family whose first file version it holds, as spans of the table.
    ALSO_HOLDS = [
        (["--at-least-windows", "7-sp1", "--below-windows", "11-21H2"],
         "these versions also hold Windows Server 2008 R2, Service Pack 1 to Windows Server 2022"),
        (["--at-least-windows", "server-2022"],
         "these versions also hold Windows 11, version 21H2 to Windows 11, version 25H2"),
        (["--at-least-windows", "11-24H2"], "these versions also hold Windows Server 2025"),
        (["--below-windows", "server-2003-sp1"], "these versions also hold Windows XP, Service Pack 3"),
        (["--below-windows", "xp-sp3"], "these versions hold no Windows Server release as well"),
        (["--below-windows", "server-2016", "--at-least-windows", "server-2012"],
         "these versions also hold Windows 8 to Windows 10, version 1511"),
        (["--at-least-windows", "10-1607", "--below-windows", "10-1703"],
         "these versions also hold Windows Server 2016"),
        # Both families named: nothing else to say.
        (["--at-least-windows", "7-sp1", "--below-windows", "server-2022"], None),
    ]

    def test_a_release_name_says_what_else_it_holds(self):
        for argv, note in self.ALSO_HOLDS:
            with self.subTest(argv=argv):
                status, _, err = run(argv)
                self.assertEqual(status, 0)
                self.assertEqual(err, f"syscheck_ranges.py: note: {note}\n" if note else "")


if __name__ == "__main__":
    unittest.main()
