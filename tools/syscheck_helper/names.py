# SPDX-License-Identifier: MIT
"""File names as syscheck looks them up: appended to the system directory
unchanged, so a name is relative to it; the name as Windows then reads it;
and the names that syscheck cannot read as the file they seem to name."""

import re

from .errors import UsageError, shown

# Names that Windows reads as devices in any folder: those of "Naming Files,
# Paths, and Namespaces" (COM0 and LPT0 as the page listed them from 2022 to
# 2025, and the superscript digits 1 to 3), and CONIN$ and CONOUT$ from
# CreateFileW's section on consoles. syscheck answers E_FAIL for them without
# opening anything, as a file there could be a serial port that never answers.
DEVICE_NAMES = frozenset(["CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"] +
                         [port + digit for port in ("COM", "LPT")
                          for digit in "0123456789\u00b9\u00b2\u00b3"])


def names_device(name):
    """True when syscheck reads NAME as a device: the last component, cut at
    its first "." or ":", less trailing spaces, in any case of its ASCII
    letters, is one of DEVICE_NAMES."""
    last = name.replace("/", "\\").rsplit("\\", 1)[-1]
    base = last.replace(":", ".").split(".", 1)[0].rstrip(" ")
    return "".join(c.upper() if "a" <= c <= "z" else c for c in base) in DEVICE_NAMES


def _components(name):
    return re.split(r"[\\/]", name)


def as_read(name):
    """The name as Windows reads it when syscheck asks for its version: the
    loader adds .dll to a last component that holds no "." (so a trailing
    "." is the way to name a file with no extension), and the path's last
    component loses its trailing dots and blanks."""
    if "." not in _components(name)[-1]:
        name += ".dll"
    return name.rstrip(" .")


# Folders below System32 that WOW64 does not redirect to SysWOW64 (the
# File System Redirector page of Microsoft's documentation), as components
# of the name; DriverStore only from Windows 7 and Server 2008 R2 on.
UNREDIRECTED_FOLDERS = (("catroot",), ("catroot2",), ("driverstore",), ("drivers", "etc"),
                        ("logfiles",), ("spool",))


def where_read(name):
    """Where Windows finds the name, once . and .. are resolved (before
    WOW64 redirects anything): "system" in the system directory (SysWOW64
    for syscheck on 64-bit Windows), "system32" in a folder that WOW64 does
    not redirect, so in System32 on every Windows, "outside" when .. leaves
    the system directory, which resolves the same on every Windows."""
    path = []
    for component in _components(as_read(name)):
        if component == "..":
            if not path:
                return "outside"
            path.pop()
        elif component not in ("", "."):
            path.append(component.lower())
    for folder in UNREDIRECTED_FOLDERS:
        if len(path) > len(folder) and tuple(path[:len(folder)]) == folder:
            return "system32"
    return "system"


def where_said(name):
    """Where syscheck reads the name, in words."""
    where = where_read(name)
    if where == "outside":
        return "relative to the system directory: .. leaves it, so it resolves alike on every Windows"
    if where == "system32":
        note = (" (DriverStore is redirected on Windows Vista, Server 2008 and earlier)"
                if _components(name)[0].lower() == "driverstore" else "")
        return ("in System32 on every Windows: WOW64 does not redirect this folder to SysWOW64, so "
                f"64-bit Windows gives syscheck its own, 64-bit, System32 copy{note}")
    return "in the system directory: System32, or SysWOW64 for this 32-bit tool on 64-bit Windows"


_SYSTEM_FOLDER_PREFIX = re.compile(r"(?i)^(system32|syswow64)[\\/](.+)")
# A full path into the system directory, or one through %windir% or
# %SystemRoot%, names the same file as its last part does.
_INTO_SYSTEM_FOLDER = re.compile(
    r"(?i)^(?:[a-z]:|%windir%|%systemroot%)?[\\/](?:windows[\\/])?(?:system32|syswow64)[\\/](.+)")


def traps(name):
    """Why syscheck would not read the file that `name` seems to name, each
    as (kind, why, the names that mean what it seems to, empty when no name
    can). The kinds: "place" (an absolute path, a System32\\ or SysWOW64\\
    prefix, a %...% variable), "device", "folder" (a trailing \\), "spelling"
    (no extension, trailing dots or blanks: Windows reads another name).
    Empty for a name relative to the system directory, such as
    drivers\\etc\\hosts. or kernel32.dll."""
    found = []
    into = _INTO_SYSTEM_FOLDER.match(name)
    fixed = [into.group(1)] if into and "%" not in into.group(1) else []
    if name[1:2] == ":" or name.startswith(("\\", "/")):
        found.append(("place", "syscheck looks the name up in the system directory; give it "
                      "relative to that directory (kernel32.dll, drivers\\etc\\hosts.)", fixed))
    prefix = _SYSTEM_FOLDER_PREFIX.match(name)
    if prefix:
        found.append(("place", "syscheck already starts in the system directory (the 32-bit one, "
                      f"SysWOW64, on 64-bit Windows); give the name without {prefix.group(1)}\\",
                      [prefix.group(2)]))
    if "%" in name:
        found.append(("place", "syscheck never expands %...% variables; give the name relative to "
                      "the system directory", fixed))
    if names_device(name):
        found.append(("device", "Windows reads this name as a device, not a file, so syscheck "
                      "answers no (E_FAIL) without reading it; no line can ask for such a file", []))
        return found
    last = _components(name)[-1]
    if not last.rstrip(" ."):
        found.append(("folder", "the name ends in a folder, and a folder has no file version", []))
    elif last != last.rstrip(" "):
        rest = [fixes for kind, _, fixes in traps(name.rstrip(" ")) if kind == "spelling"]
        found.append(("spelling", "the name ends in a blank: Windows drops trailing blanks, but "
                      "adds .dll before them to a name with no extension; give the name without "
                      "them", rest[0] if rest else [name.rstrip(" ")]))
    elif "." not in last:
        found.append(("spelling", f"Windows reads it as {as_read(name)}: it adds .dll to a name with "
                      f"no extension; {name}. names a file that has none", [as_read(name), name + "."]))
    elif last.endswith(".") and "." in last[:-1]:
        found.append(("spelling", "Windows drops the trailing dots of a name, so it reads "
                      f"{as_read(name)}", [as_read(name)]))
    return found


def name_to_write(name):
    """(the name as --file writes it, notes): the name as Windows reads it,
    so that a line of the helper says what it asks; refused, saying what
    syscheck would do with it, when no name can mean what it seems to or
    the name belongs elsewhere."""
    if '"' in name or not name:
        raise UsageError("--file: the name must not be empty or hold a double quote")
    written, notes = name, []
    for kind, why, fixed in traps(name):
        if kind != "spelling":
            raise UsageError(f"--file {shown(name)}: {why}")
        written = fixed[0]
        also = f"; for a file with no extension, give --file {fixed[1]}" if len(fixed) > 1 else ""
        notes.append(f"--file {shown(name)} is written {written}, as Windows reads it{also}")
    if where_read(written) == "system32":
        notes.append(f"{written} is read {where_said(written)}")
    return written, notes
