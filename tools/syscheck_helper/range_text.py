# SPDX-License-Identifier: MIT
"""A range text read exactly as the tool reads it: components read like a
C number (white space, one sign, digits up to the first other unit,
saturated), runs of separators, a fifth component, a range without a
comma, and the per-part range test. Proved against the tool's own core."""

INT_MIN, INT_MAX = -2**31, 2**31 - 1
WHITE_SPACE = {"\t", "\n", "\v", "\f", "\r", " ", "\u00a0"}


def parse_decimal(text):
    """The tool's ParseDecimal: white space skipped, one sign, digits up to
    the first other unit, 0 without digits, saturated at the 32-bit bounds."""
    i = 0
    while i < len(text) and text[i] in WHITE_SPACE:
        i += 1
    negative = False
    if i < len(text) and text[i] in "+-":
        negative = text[i] == "-"
        i += 1
    magnitude, overflow = 0, False
    while i < len(text) and "0" <= text[i] <= "9":
        digit = ord(text[i]) - ord("0")
        if magnitude < 429496729 or (magnitude == 429496729 and digit <= 5):
            magnitude = magnitude * 10 + digit
        else:
            overflow = True
            break
        i += 1
    if overflow or (negative and magnitude > 2**31) or (not negative and magnitude > INT_MAX):
        return INT_MIN if negative else INT_MAX
    return -magnitude if negative else magnitude


class _Scanner:
    """The tool's one-cursor scanner over a range text: a step skips its
    delimiters, takes the run up to the next delimiter or terminator, and
    writes a terminator over the delimiter that ends it."""

    def __init__(self, text):
        self.units = list(text) + ["\0"]
        self.cursor = 0

    def step(self, delimiter, start=None):
        i = self.cursor if start is None else start
        while self.units[i] == delimiter:
            i += 1
        if self.units[i] == "\0":
            self.cursor = i
            return None
        begin = i
        while self.units[i] not in (delimiter, "\0"):
            i += 1
        token = "".join(self.units[begin:i])
        if self.units[i] == delimiter:
            self.units[i] = "\0"
            self.cursor = i + 1
        else:
            self.cursor = i
        return token, begin


def read_range(text):
    """(low, high), each four signed 32-bit components, as the tool reads the
    range text (without its parentheses); None when one of the eight
    components is missing: such a range holds nothing."""
    scanner = _Scanner(text)
    low_text = scanner.step(",", 0)
    high_text = scanner.step(",")
    bounds = []
    for found in (low_text, high_text):
        components = []
        start = found[1] if found is not None else None
        for k in range(4):
            token = scanner.step(".", start if k == 0 else None)
            if token is None:
                return None
            components.append(parse_decimal(token[0]))
        bounds.append(tuple(components))
    return bounds[0], bounds[1]


def range_holds(bounds, version):
    low, high = bounds
    return all(lo <= part <= hi for lo, part, hi in zip(low, version, high))
