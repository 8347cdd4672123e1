#include "checks/version_range.h"

#include "support/parse_decimal.h"

namespace syscheck {
namespace {

// Reads tokens from a range text with one cursor, in the manner of a
// strtok that writes its terminators over the delimiters it stops at.
class RangeScanner {
 public:
  // One scan step from `start`: skips delimiters, then takes the token up
  // to the next delimiter or terminator. Null, with the cursor left on the
  // terminator, when no token remains before it.
  WideChar* Step(WideChar delimiter, WideChar* start) {
    WideChar* p = start;
    while (*p == delimiter) {
      ++p;
    }
    if (*p == u'\0') {
      cursor_ = p;
      return nullptr;
    }
    WideChar* token = p;
    while (*p != delimiter && *p != u'\0') {
      ++p;
    }
    if (*p == delimiter) {
      *p = u'\0';
      cursor_ = p + 1;
    } else {
      cursor_ = p;
    }
    return token;
  }

  // A step that goes on from where the last one stopped.
  WideChar* Next(WideChar delimiter) { return Step(delimiter, cursor_); }

 private:
  WideChar* cursor_ = nullptr;
};

// Reads four "."-separated components, the first from `text` when there is
// one and otherwise from the cursor.
bool ReadBound(RangeScanner& scanner, WideChar* text,
               std::array<std::int32_t, 4>& bound) {
  for (std::size_t i = 0; i < bound.size(); ++i) {
    WideChar* token = (i == 0 && text != nullptr) ? scanner.Step(u'.', text)
                                                  : scanner.Next(u'.');
    if (token == nullptr) {
      return false;
    }
    bound[i] = ParseDecimal(token);
  }
  return true;
}

}  // namespace

bool ReadVersionRange(WideChar* text, VersionRange& range) {
  RangeScanner scanner;
  WideChar* low_text = scanner.Step(u',', text);
  WideChar* high_text = scanner.Next(u',');
  return ReadBound(scanner, low_text, range.low) &&
         ReadBound(scanner, high_text, range.high);
}

bool RangeHolds(const VersionRange& range, const FileVersion& version) {
  for (std::size_t i = 0; i < version.parts.size(); ++i) {
    const std::int32_t part = version.parts[i];
    if (part < range.low[i] || part > range.high[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace syscheck
