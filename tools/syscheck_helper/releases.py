# SPDX-License-Identifier: MIT
"""Which Windows release carries which versions of kernel32.dll and ntdll.dll.

One table, RELEASES, serves the helper's release names (--at-least-windows,
--below-windows), its warning on a build that no file carries, and the
table of docs/windows-releases.md; a test holds the doc to this table.

A release's system files carry its OS build as the third part of their file
version (Windows 7 SP1 is 6.1.7601; its kernel32.dll is 6.1.7601.x), except
for two kinds of release:
- Windows XP and Windows Server 2003 kept one build through their service
  packs (5.1.2600, 5.2.3790); a service pack raised the revision, so the
  release begins at a revision of its own.
- From Windows 10 version 1909 on, some releases were made by an enablement
  package: a small update that switches on features already present in the
  files of an earlier release, and raises the OS build that Windows reports,
  but replaces no system file. Their kernel32.dll and ntdll.dll keep the
  file versions of the release they were made from, so no file version
  tells them from it, and a file-version check for the release's own build
  says no on every such machine."""

from . import names, versions
from .errors import UsageError
from .release_table import CORE_FILES, FAMILIES, RELEASES  # noqa: F401  (the table's names, read here)


def first_file_version(release):
    """The lowest four-part version that the release's files carry."""
    return release.files + (release.first_revision or 0,)


def made_from(release):
    """The release whose files an enablement release carries (the one that
    reports the build those files carry); None for any other release."""
    if release.enablement is None:
        return None
    return next(r for r in RELEASES
                if r.family == release.family and r.reports == release.files and r.enablement is None)


def by_name(name):
    """The release of that helper name (case folded), or None; a bare
    family number with versions of its own (10, 11) names its first
    release."""
    first = next((r for r in RELEASES if r.name.lower().startswith(name.lower() + "-")), None)
    if name.isdigit() and first is not None and not any(r.name == name for r in RELEASES):
        return first
    return next((r for r in RELEASES if r.name.lower() == name.lower()), None)


def enablement_warning(file_name, version):
    """A line of warning when `version` (four parts) names a build that only
    an enablement package reports and `file_name`, as Windows reads it, is
    one of CORE_FILES, or is not given (the ranges may be asked of one);
    None otherwise."""
    core = None if file_name is None else names.as_read(file_name).lower()
    if core is not None and core not in CORE_FILES:
        return None
    for release in RELEASES:
        if release.enablement is not None and version[:3] == release.reports:
            files = versions.format_version(release.files)
            return (f"{release.title} reports build {release.reports[2]}, but its "
                    f"{core or ' and '.join(CORE_FILES)} carr{'ies' if core else 'y'} {files}.x file "
                    f"versions (it was made by the enablement package {release.enablement}, which "
                    f"replaces no system file): ask for {files} instead; no file version tells it "
                    f"from {made_from(release).title} or the other releases made from its files")
    return None


def enablement_base(version):
    """The version that the files of the release carry when `version` names
    a build that only an enablement package reports; None otherwise."""
    for release in RELEASES:
        if release.enablement is not None and version[:3] == release.reports:
            return release.files + tuple(version[3:])
    return None


def release_named(name, option):
    """The release that a --*-windows option names; an enablement release,
    which no file version tells from the release it was made from, is
    refused with the name to ask for instead."""
    release = by_name(name)
    if release is None:
        raise UsageError(f"{option} {name}: no such release; the names are "
                         + ", ".join(r.name for r in RELEASES))
    base = made_from(release)
    if base is not None:
        raise UsageError(
            f"{option} {name}: {release.title} carries the files of {base.title} (its enablement "
            f"package {release.enablement} replaces no system file), so no file version tells "
            f"them apart; {option} {base.name} holds {base.title} and every release made from its "
            f"files")
    return release


def release_bounds(at_least_name, below_name, file_name, at_least_given, below_given):
    """(file_name, at_least, below, families) for --at-least-windows and
    --below-windows: the release's first file version as a VersionText for
    each name given (None for one not given), the file the line asks about,
    kernel32.dll unless `file_name` names ntdll.dll, and the families of
    the releases named. The versions are the table's, so any other file is
    refused, and so is a name beside the option it would set
    (`at_least_given`, `below_given`)."""
    if at_least_name is None and below_name is None:
        return file_name, None, None, set()
    if at_least_name is not None and at_least_given:
        raise UsageError("give --at-least/--from or --at-least-windows, not both")
    if below_name is not None and below_given:
        raise UsageError("give --below/--to or --below-windows, not both")
    if file_name is None:
        file_name = CORE_FILES[0]
    elif names.as_read(file_name).lower() not in CORE_FILES:
        raise UsageError(f"--file {file_name}: the release names give the versions of "
                         f"{' and '.join(CORE_FILES)}; ask about {file_name} by its own version")
    bounds, families = [], set()
    for name, option in ((at_least_name, "--at-least-windows"), (below_name, "--below-windows")):
        release = None if name is None else release_named(name, option)
        bounds.append(None if release is None else versions.version_of_parts(first_file_version(release)))
        if release is not None:
            families.add(release.family)
    return (file_name, *bounds, families)


def held_spans(holds, family):
    """The releases of `family` whose first file version `holds` (a
    predicate over four-part versions), as text: runs of releases next to
    each other in the table as "A to B", single ones by name; None when it
    holds none. A release made by an enablement package carries the files
    of the release it was made from, and is held with them."""
    rows = [r for r in RELEASES if r.family == family]
    runs, current = [], []
    for release in rows:
        if holds(first_file_version(release)):
            current.append(release)
        elif current:
            runs.append(current)
            current = []
    if current:
        runs.append(current)
    if not runs:
        return None
    return ", ".join(run[0].title if len(run) == 1 else f"{run[0].title} to {run[-1].title}"
                     for run in runs)


def also_holds(low, high, families):
    """For a release name's versions, from `low` to `high`: a line for each
    family of releases that no name given was of (`families` holds those
    that were), saying which of its releases those versions hold too; none
    for a line that names no release."""
    if not families:
        return []
    lines = []
    for family in FAMILIES:
        if family in families:
            continue
        spans = held_spans(lambda version: low <= version <= high, family)
        lines.append(f"these versions also hold {spans}" if spans else
                     f"these versions hold no {FAMILIES[family]} release as well")
    return lines
