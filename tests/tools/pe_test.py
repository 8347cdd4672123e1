#!/usr/bin/env python3
"""A PE file's version as syscheck reads it (syscheck_helper/pe.py): the
notes of --version-of on which copy syscheck reads, and the files it
cannot read."""

import os
import struct
import tempfile
import unittest

import support
from syscheck_helper import pe  # noqa: E402  (support puts tools/ on the path)


class VersionOfTest(support.RefusesItsRows, unittest.TestCase):
    MODULE = "pe"

    def test_version_of_says_which_copy_syscheck_reads(self):
        def pe_header(magic):
            data = bytearray(0x100)
            data[:2] = b"MZ"
            struct.pack_into("<I", data, 0x3C, 0x80)
            data[0x80:0x84] = b"PE\0\0"
            struct.pack_into("<H", data, 0x80 + 24, magic)
            return bytes(data)

        with tempfile.TemporaryDirectory() as root:
            for folder in ("System32", "SysWOW64", "other", os.path.join("System32", "drivers"),
                           os.path.join("System32", "drivers", "etc"), os.path.join("System32", "wbem"),
                           os.path.join("System32", "spool")):
                os.mkdir(os.path.join(root, folder))
            rows = [("System32", 0x20B, ["64-bit (PE32+)", "SysWOW64 folder stands beside"]),
                    ("System32", 0x10B, ["SysWOW64 folder stands beside"]),
                    ("SysWOW64", 0x10B, []),
                    ("other", 0x20B, ["64-bit (PE32+)"]),
                    ("other", 0x10B, []),
                    # Below System32: redirected, but for the folders WOW64 leaves alone.
                    (os.path.join("System32", "wbem"), 0x10B, ["SysWOW64 folder stands beside"]),
                    (os.path.join("System32", "drivers"), 0x20B, ["64-bit (PE32+)", "SysWOW64 folder stands beside"]),
                    (os.path.join("System32", "drivers", "etc"), 0x20B, ["read as it is, on 64-bit Windows too"]),
                    (os.path.join("System32", "spool"), 0x10B, ["WOW64 does not redirect"])]
            for folder, magic, said in rows:
                with self.subTest(folder=folder, magic=hex(magic)):
                    path = os.path.join(root, folder, "kernel32.dll")
                    with open(path, "wb") as f:
                        f.write(pe_header(magic))
                    notes = pe.notes_for(path)
                    self.assertEqual(len(notes), len(said), notes)
                    for note, words in zip(notes, said):
                        self.assertIn(words, note)


if __name__ == "__main__":
    unittest.main()
