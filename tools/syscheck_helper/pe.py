# SPDX-License-Identifier: MIT
"""A PE file's file version, as syscheck reads it, and what kind of file
it is."""

import os
import struct
import sys

from . import names, versions
from .errors import UsageError

RT_VERSION = 16
VS_FFI_SIGNATURE = 0xFEEF04BD


def _resource_entries(data, base, offset):
    """(id or name offset, is_directory, target offset) of one directory."""
    named, numbered = struct.unpack_from("<HH", data, offset + 12)
    entries = []
    for i in range(named + numbered):
        name, target = struct.unpack_from("<II", data, offset + 16 + 8 * i)
        entries.append((None if name & 0x80000000 else name, bool(target & 0x80000000),
                        base + (target & 0x7FFFFFFF)))
    return entries


def file_version_of(path):
    """The four parts of the file version in the PE file's version resource:
    dwFileVersionMS and dwFileVersionLS of its VS_FIXEDFILEINFO, the root
    block that GetFileVersionInfoW and VerQueryValueW(..., "\\") give."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as error:
        raise UsageError(f"--version-of: cannot read {path}: {error.strerror}") from None
    try:
        if data[:2] != b"MZ":
            raise ValueError("not a Windows program or library (no MZ header)")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        # The data directories follow the optional header's fixed fields:
        # 96 bytes of them in a PE32 file, 112 in a PE32+ (64-bit) one.
        fixed_fields = {0x10B: 96, 0x20B: 112}.get(magic)
        if fixed_fields is None:
            raise ValueError("unknown optional header")
        directories = optional + fixed_fields
        count = struct.unpack_from("<I", data, directories - 4)[0]
        resource_rva = struct.unpack_from("<I", data, directories + 8 * 2)[0] if count > 2 else 0
        table = optional + optional_size

        def file_offset(rva):
            for i in range(sections):
                size, address, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
                if address <= rva < address + max(size, raw_size):
                    return raw + rva - address
            raise ValueError("a resource lies outside every section")

        if resource_rva == 0:
            raise ValueError("no resources, so no version resource")
        base = file_offset(resource_rva)
        types = [e for e in _resource_entries(data, base, base) if e[0] == RT_VERSION]
        if not types:
            raise ValueError("no version resource")
        # The resource named 1 (VS_VERSION_INFO), else the first; its first
        # language.
        names = _resource_entries(data, base, types[0][2])
        name = next((e for e in names if e[0] == 1), names[0])
        language = _resource_entries(data, base, name[2])[0]
        data_rva, data_size = struct.unpack_from("<II", data, language[2])
        block = file_offset(data_rva)
        # VS_VERSIONINFO: wLength, wValueLength, wType, L"VS_VERSION_INFO",
        # padding to 32 bits, then the VS_FIXEDFILEINFO.
        length, value_length = struct.unpack_from("<HH", data, block)
        key = data[block + 6:block + 6 + 32].decode("utf-16-le", "replace")
        fixed = block + 40
        if key != "VS_VERSION_INFO\0" or value_length < 52 or data_size < 92:
            raise ValueError("the version resource holds no fixed file information")
        signature, _, ms, ls = struct.unpack_from("<IIII", data, fixed)
        if signature != VS_FFI_SIGNATURE:
            raise ValueError("the version resource's fixed file information is damaged")
    except (struct.error, IndexError, ValueError) as error:
        message = str(error) if isinstance(error, ValueError) else "truncated or damaged file"
        raise UsageError(f"--version-of {path}: {message}") from None
    return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)


def _optional_header_magic(path):
    """0x10B for a PE32 file, 0x20B for a PE32+ (64-bit) one; None if the
    file is no PE file."""
    try:
        with open(path, "rb") as f:
            data = f.read(4096)
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[:2] != b"MZ" or data[pe:pe + 4] != b"PE\0\0":
            return None
        return struct.unpack_from("<H", data, pe + 24)[0]
    except (OSError, struct.error):
        return None


def _below_system32(path):
    """(the System32 folder above `path`, the SysWOW64 folder beside it, the
    name of `path` relative to System32), or None when no System32 folder
    with a SysWOW64 beside it lies above it."""
    folder, below = os.path.dirname(os.path.abspath(path)), [os.path.basename(path)]
    while os.path.dirname(folder) != folder:
        parent = os.path.dirname(folder)
        if os.path.basename(folder).lower() == "system32":
            try:
                siblings = [name for name in os.listdir(parent) if name.lower() == "syswow64"]
            except OSError:
                siblings = []
            if siblings:
                return folder, os.path.join(parent, siblings[0]), "\\".join(reversed(below))
        below.append(os.path.basename(folder))
        folder = parent
    return None


def notes_for(path):
    """What an author should know of `path` before asking syscheck about
    it: syscheck is a 32-bit program, so on 64-bit Windows it reads the
    32-bit copy of a system file, in SysWOW64, except in the folders that
    WOW64 does not redirect (drivers\\etc and the others of names.py): a
    note when the file is 64-bit, and one when it lies below a System32
    folder beside which a SysWOW64 folder stands."""
    notes = []
    system32 = _below_system32(path)
    unredirected = system32 is not None and names.where_read(system32[2]) == "system32"
    if _optional_header_magic(path) == 0x20B and not unredirected:
        notes.append(f"{path} is a 64-bit (PE32+) file; syscheck, a 32-bit program, reads the "
                     "32-bit copy, which 64-bit Windows keeps in SysWOW64")
    if unredirected:
        notes.append(f"{path} is read as it is, on 64-bit Windows too: WOW64 does not redirect "
                     f"that folder of {system32[0]} to SysWOW64")
    elif system32 is not None:
        notes.append(f"a {os.path.basename(system32[1])} folder stands beside {system32[0]}: on that "
                     f"Windows syscheck reads the copy in {system32[1]}")
    return notes


def print_version_of(path):
    """--version-of: prints the file version, and its notes on stderr."""
    print(versions.format_version(file_version_of(path)))
    for note in notes_for(path):
        print(f"syscheck_ranges.py: note: {note}", file=sys.stderr)
    return 0
