"""The helper's command lines that its module tests run, in one table
each: ACCEPTED (each prints one line, this line where given) and REFUSED
(each is refused in one line that holds the reason, with status 2), each
row under the module whose rule decides it, which the module's own test
file runs (versions_test.py runs REFUSED["versions"] ...)."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))

ACCEPTED = {
    "intervals": [
        (["--exactly", "1.2.30.4"], "(1.2.30.4,1.2.30.4)"),
        (["--exactly", "6.*"], "(6.0.0.0,6.65535.65535.65535)"),
        (["--exactly", "10.0.19041.*"], "(10.0.19041.0,10.0.19041.65535)"),
        (["--at-least", "10.0.*"], "(10.0.0.0,65535.65535.65535.65535)"),
        (["--at-least", "10.0"], "(10.0.0.0,65535.65535.65535.65535)"),
        (["--to", "6.3.*"], "(0.0.0.0,5.65535.65535.65535) (0.0.0.0,6.3.65535.65535)"),
        (["--at-least", "0"], "(0.0.0.0,65535.65535.65535.65535)"),
        (["--from", "0.0.0.0", "--to", "65535.65535.65535.65535"], "(0.0.0.0,65535.65535.65535.65535)"),
        (["--below", "10"], "(0.0.0.0,9.65535.65535.65535)"),
        (["--at-least", "6.1", "--below", "6.2"], "(6.1.0.0,6.1.65535.65535)"),
        (["--to", "1.2.3.65535"], None),
    ],
    "names": [
        (["--exactly", "1.2.3.4", "--file", "kernel32.dll"], "DLL kernel32.dll (1.2.3.4,1.2.3.4)"),
        # A folder below the system directory is no trap.
        (["--exactly", "1.2.3.4", "--file", "drivers\\etc\\hosts"], "DLL drivers\\etc\\hosts.dll (1.2.3.4,1.2.3.4)"),
        (["--exactly", "1.2.3.4", "--file", "my file.dll"], 'DLL "my file.dll" (1.2.3.4,1.2.3.4)'),
        (["--exactly", "1.2.3.4", "--file", "COM1\\x.dll"], "DLL COM1\\x.dll (1.2.3.4,1.2.3.4)"),
        (["--exactly", "1.2.3.4", "--file", "COM10"], "DLL COM10.dll (1.2.3.4,1.2.3.4)"),
        # A name is written as Windows reads it: .dll added to a name with
        # no extension, trailing dots and blanks dropped; a trailing "."
        # names a file with no extension.
        (["--exactly", "1.2.3.4", "--file", "kernel32"], "DLL kernel32.dll (1.2.3.4,1.2.3.4)"),
        (["--exactly", "1.2.3.4", "--file", "kernel32.dll."], "DLL kernel32.dll (1.2.3.4,1.2.3.4)"),
        (["--exactly", "1.2.3.4", "--file", "kernel32.dll  "], "DLL kernel32.dll (1.2.3.4,1.2.3.4)"),
        (["--exactly", "1.2.3.4", "--file", "kernel32 "], "DLL kernel32.dll (1.2.3.4,1.2.3.4)"),
        (["--exactly", "1.2.3.4", "--file", "drivers\\etc\\hosts."], "DLL drivers\\etc\\hosts. (1.2.3.4,1.2.3.4)"),
        (["--exactly", "1.2.3.4", "--file", "system32.dll"], "DLL system32.dll (1.2.3.4,1.2.3.4)"),
    ],
}

REFUSED = {
    "errors": [
        (["--at-least", "6.1", "--at-least", "10.0"], "given 2 times"),
        (["--from", "6.1", "--at-least", "10.0"], "given 2 times"),
        (["--exactly", "1.2.3.4", "--exactly", "1.2.3.4"], "given 2 times"),
        (["--to", "2.0.0.0", "--to", "3.0.0.0"], "given 2 times"),
        (["--exactly", "1.2.3.4", "--file", "a.dll", "--file", "b.dll"], "given 2 times"),
        (["--at-least-windows", "8", "--at-least-windows", "8.1"], "given 2 times"),
    ],
    "intervals": [
        ([], "say which versions"),
        (["--below", "0"], "no version lies below"),
        (["--from", "2", "--to", "1.65535.*"], "no version lies"),
        (["--below", "1", "--to", "2"], "not both"),
        (["--exactly", "1.2.3.4", "--at-least", "1"], "stands alone"),
        (["--below", "10.0.*"], ".* has no place here"),
    ],
    "names": [
        # Names that syscheck would look up elsewhere, or not at all.
        (["--exactly", "1.2.3.4", "--file", "C:\\Windows\\System32\\kernel32.dll"], "relative to that directory"),
        (["--exactly", "1.2.3.4", "--file", "\\Windows\\kernel32.dll"], "relative to that directory"),
        (["--exactly", "1.2.3.4", "--file", "\\\\server\\share\\kernel32.dll"], "relative to that directory"),
        (["--exactly", "1.2.3.4", "--file", "System32\\kernel32.dll"], "without System32\\"),
        (["--exactly", "1.2.3.4", "--file", "sysWOW64/kernel32.dll"], "without sysWOW64\\"),
        (["--exactly", "1.2.3.4", "--file", "%windir%\\system32\\kernel32.dll"], "never expands"),
        (["--exactly", "1.2.3.4", "--file", 'a"b.dll'], "double quote"),
        (["--exactly", "1.2.3.4", "--file", "COM1"], "as a device"),
        (["--exactly", "1.2.3.4", "--file", "sub\\aux.txt"], "as a device"),
        (["--exactly", "1.2.3.4", "--file", "lpt\u00b9"], "as a device"),
        (["--exactly", "1.2.3.4", "--file", "NUL "], "as a device"),
        (["--exactly", "1.2.3.4", "--file", "com0.tar.gz"], "as a device"),
        (["--exactly", "1.2.3.4", "--file", "drivers\\etc\\"], "ends in a folder"),
    ],
    "pe": [
        (["--version-of", __file__], "not a Windows program"),
        (["--version-of", os.path.join(HERE, "no such file.dll")], "cannot read"),
    ],
    "releases": [
        (["--at-least-windows", "10-22H2"], "carries the files of Windows 10, version 2004 (its "
                                            "enablement package KB5015684 replaces no system file)"),
        (["--at-least-windows", "10-22H2"], "--at-least-windows 10-2004 holds"),
        (["--below-windows", "11-25H2"], "--below-windows 11-24H2 holds"),
        (["--at-least-windows", "10-1909"], "--at-least-windows 10-1903 holds"),
        (["--at-least-windows", "9"], "no such release"),
        (["--at-least-windows", "8", "--file", "user32.dll"], "ask about user32.dll by its own version"),
        (["--at-least-windows", "8", "--at-least", "6.2"], "not both"),
        (["--below-windows", "8", "--to", "7.*"], "not both"),
        (["--below-windows", "8", "--below", "6.2"], "not both"),
        (["--at-least-windows", "8", "--exactly", "6.2.9200.*"], "stands alone"),
        (["--at-least-windows", "10-1809", "--below-windows", "10-1507"], "no version lies"),
    ],
    "syscheck_ranges": [
        (["--version-of", "x.dll", "--at-least-windows", "8"], "stands alone"),
        (["--version-of", "x.dll", "--exactly", "1.2.3.4"], "stands alone"),
    ],
    "versions": [
        (["--exactly", "1.2.3.4.5"], "one to four"),
        (["--exactly", "1..2"], "one to four"),
        (["--exactly", ""], "one to four"),
        (["--exactly", "-1"], "one to four"),
        (["--exactly", "+1"], "one to four"),
        (["--exactly", "1.2.3.4 "], "one to four"),
        (["--exactly", "\u0661"], "one to four"),  # an Arabic-Indic digit
        (["--at-least", "65536"], "at most 65535"),
        (["--at-least", "1.2.3.70000"], "at most 65535"),
        # Versions that could mean two things.
        (["--exactly", "10.0.19045"], "write 10.0.19045.* for every version that begins 10.0.19045, "
                                      "or 10.0.19045.0 for that version alone"),
        (["--exactly", "6"], "write 6.* for every version"),
        (["--to", "6.3"], "write 6.3.* for every version that begins 6.3, or 6.3.0.0"),
        (["--exactly", "1.2.3.4.*"], "one to three and .*"),
        (["--exactly", "*"], "one to four"),
        (["--exactly", "1.*.3"], "one to four"),
    ],
}
