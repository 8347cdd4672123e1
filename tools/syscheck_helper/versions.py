# SPDX-License-Identifier: MIT
"""Version texts as the helper reads them, and the order of whole versions."""

from .errors import UsageError, shown

PARTS = 4
PART_MAX = 65535


class VersionText:
    """A version as written: its parts, and whether it ends in ".*" (every
    version with that prefix)."""

    def __init__(self, text, parts, wildcard):
        self.text, self.parts, self.wildcard = text, parts, wildcard

    @property
    def written(self):
        return len(self.parts)

    def lowest(self):
        """The first version it names: missing parts 0."""
        return tuple(self.parts + [0] * (PARTS - len(self.parts)))

    def highest(self):
        """The last version it names: with ".*", missing parts 65535;
        without, the version itself (missing parts 0)."""
        fill = PART_MAX if self.wildcard else 0
        return tuple(self.parts + [fill] * (PARTS - len(self.parts)))


def parse_version_text(text, option):
    """Reads "a[.b[.c[.d]]]", or a prefix of one to three parts and ".*"."""
    wildcard = text.endswith(".*")
    body = text[:-2] if wildcard else text
    pieces = body.split(".")
    most = PARTS - 1 if wildcard else PARTS
    if not 1 <= len(pieces) <= most or not all(p.isdigit() and p.isascii() for p in pieces):
        raise UsageError(
            f"{option} {shown(text)}: a version is one to four whole numbers separated by dots, "
            "or one to three and .* for every version that begins so")
    parts = [int(p) for p in pieces]
    if any(p > PART_MAX for p in parts):
        raise UsageError(f"{option} {shown(text)}: each part of a version is at most {PART_MAX}")
    return VersionText(text, parts, wildcard)


def version_of_parts(parts):
    """A whole version (four parts) as a VersionText, as if written so."""
    return VersionText(format_version(parts), list(parts), False)


def exact_bound(version, option):
    """A bound that names versions itself (--exactly, --to): four parts, or a
    prefix and .*; a shorter version could mean either, and is refused with
    both readings."""
    if version.written < PARTS and not version.wildcard:
        raise UsageError(
            f"{option} {version.text}: write {version.text}.* for every version that begins "
            f"{version.text}, or {format_version(version.lowest())} for that version alone")
    return version


def format_version(parts):
    return ".".join(str(p) for p in parts)


def predecessor(version):
    """The version before this one as a whole, or None before the first."""
    parts = list(version)
    for i in reversed(range(len(parts))):
        if parts[i] > 0:
            parts[i] -= 1
            return tuple(parts)
        parts[i] = PART_MAX
    return None
