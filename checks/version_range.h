#ifndef SYSCHECK_CHECKS_VERSION_RANGE_H_
#define SYSCHECK_CHECKS_VERSION_RANGE_H_

#include <array>
#include <cstdint>

#include "support/wide_char.h"

namespace syscheck {

// A file version: major, minor, build, revision.
struct FileVersion {
  std::array<std::uint16_t, 4> parts;
};

// Inclusive bounds for each of the four parts, compared one by one. Bounds
// may be negative or above 65535.
struct VersionRange {
  std::array<std::int32_t, 4> low;
  std::array<std::int32_t, 4> high;
};

// Reads a range text such as "1.2.0.0,1.2.99.999" (the argument without its
// parentheses): a low and a high text split at ",", each of four
// components split at "."; runs of delimiters count as one. Without a high
// text, the high bound is the fifth to eighth components of the low text.
// Writes terminators into `text`. False when one of the eight components is
// missing: such a text holds no range.
bool ReadVersionRange(WideChar* text, VersionRange& range);

// True when every part of `version` lies within its own bounds.
bool RangeHolds(const VersionRange& range, const FileVersion& version);

}  // namespace syscheck

#endif  // SYSCHECK_CHECKS_VERSION_RANGE_H_
