"""Runs many syscheck command lines under Wine through one cmd batch file,
so that Wine starts once, and reads back each line's %ERRORLEVEL%."""

import contextlib
import os
import shutil
import subprocess
import tempfile



def errorlevel(code):
    """A 32-bit exit status as cmd's %ERRORLEVEL% prints it: signed."""
    return str(code - (1 << 32) if code >= 1 << 31 else code)


S_OK, E_FAIL = errorlevel(0), errorlevel(0x80004005)


@contextlib.contextmanager
def fixture_folders(name):
    """(C:\\NAME in $WINEPREFIX, made empty, for fixture files that the tool
    names relative to its system directory as ..\\..\\NAME\\FILE, and a
    temporary folder for the batch file), both removed afterwards."""
    folder = os.path.join(os.environ["WINEPREFIX"], "drive_c", name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    work = tempfile.mkdtemp(prefix=name + "-")
    try:
        yield folder, work
    finally:
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(folder, ignore_errors=True)


def windows_path(path):
    """The path as Wine's Z: drive names it."""
    return "Z:" + os.path.realpath(path).replace("/", "\\")


def answers_of(command_lines, folder, folder_as_windows_names_it):
    """The %ERRORLEVEL% of each of COMMAND_LINES, run in order by one batch
    file that is written, with the answers, into FOLDER (a folder Wine names
    FOLDER_AS_WINDOWS_NAMES_IT). Fewer answers than lines mean the batch
    stopped early; the caller counts them."""
    answers = folder_as_windows_names_it + "\\answers.txt"
    batch = ["@echo off"]
    for line in command_lines:
        batch += [line, f">>{answers} echo %ERRORLEVEL%"]
    with open(os.path.join(folder, "cases.bat"), "w", newline="\r\n") as f:
        f.write("\n".join(batch) + "\n")
    # Named before it runs: a case that times out in it shows this line.
    print(f"wine_batch: running {len(command_lines)} command lines under Wine in one batch file",
          flush=True)
    subprocess.run(["wine", "cmd", "/c", folder_as_windows_names_it + "\\cases.bat"],
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=False)
    try:
        with open(os.path.join(folder, "answers.txt")) as f:
            return f.read().split()
    except FileNotFoundError:
        return []
