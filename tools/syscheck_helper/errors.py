# SPDX-License-Identifier: MIT
"""The one kind of refusal the helper makes, the refusal of an option
given twice, and how a text that the author typed is shown in a message."""


class UsageError(Exception):
    """A malformed or ambiguous request: reported in one line, exit status 2."""


def given_once(values, option):
    """The single value of an option that may be given once (argparse's
    "append" list), or None when it is not given."""
    if values is None:
        return None
    if len(values) > 1:
        raise UsageError(f"{option} is given {len(values)} times; give it once")
    return values[0]


def shown(text):
    """`text` in quotes, as typed: no backslash doubled (repr would show
    drivers\\etc as drivers\\\\etc)."""
    return f'"{text}"' if "'" in text else f"'{text}'"
