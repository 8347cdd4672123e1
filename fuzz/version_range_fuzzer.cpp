// Arbitrary range texts and versions through ReadVersionRange and
// RangeHolds, checked against a second, plain reading of the same rules:
// split at commas and dots, dropping empty pieces, with 64-bit arithmetic
// for the components.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "checks/version_range.h"
#include "fuzz/fuzz_input.h"

using namespace syscheck;

namespace {

std::vector<std::u16string> Pieces(const std::u16string& text, char16_t delimiter) {
  std::vector<std::u16string> pieces;
  std::u16string piece;
  for (const char16_t unit : text) {
    if (unit == delimiter) {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else {
      piece.push_back(unit);
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

std::int32_t Component(const std::u16string& text) {
  std::size_t i = 0;
  auto blank = [](char16_t u) { return (u >= 9 && u <= 13) || u == 32 || u == 0xA0; };
  while (i < text.size() && blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  std::int64_t magnitude = 0;
  bool overflow = false;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - u'0');
    if (magnitude > 0xFFFFFFFFll) {
      overflow = true;
      break;
    }
  }
  if (negative) return overflow || magnitude > 0x80000000ll ? INT32_MIN : static_cast<std::int32_t>(-magnitude);
  return overflow || magnitude > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(magnitude);
}

// The low text is the first run between commas and the high text the
// second, where the low one ended at a comma. Each bound is the first four
// dot pieces of its text; without a high text, the low text's fifth to
// eighth pieces.
std::optional<VersionRange> ReferenceReading(const std::u16string& text) {
  const std::vector<std::u16string> texts = Pieces(text, u',');
  if (texts.empty()) return std::nullopt;
  const std::vector<std::u16string> low = Pieces(texts[0], u'.');
  std::vector<std::u16string> high;
  std::size_t high_from = 0;
  if (texts.size() >= 2) {
    high = Pieces(texts[1], u'.');
  } else {
    high = low;
    high_from = 4;
  }
  if (low.size() < 4 || high.size() < high_from + 4) return std::nullopt;
  VersionRange range{};
  for (std::size_t i = 0; i < 4; ++i) {
    range.low[i] = Component(low[i]);
    range.high[i] = Component(high[high_from + i]);
  }
  return range;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  FileVersion version{};
  for (std::uint16_t& part : version.parts) part = input.U16();
  std::u16string text = input.RestAsUnits();
  text = text.substr(0, text.find(u'\0'));

  // Scanned in a block of its exact size, which it writes terminators into.
  std::vector<WideChar> storage(text.begin(), text.end());
  storage.push_back(u'\0');
  VersionRange range{};
  const bool read = ReadVersionRange(storage.data(), range);

  const std::optional<VersionRange> expected = ReferenceReading(text);
  FUZZ_CHECK(read == expected.has_value());
  if (read) {
    FUZZ_CHECK(range.low == expected->low && range.high == expected->high);
    bool holds = true;
    for (std::size_t i = 0; i < 4; ++i) {
      holds = holds && range.low[i] <= version.parts[i] && version.parts[i] <= range.high[i];
    }
    FUZZ_CHECK(RangeHolds(range, version) == holds);
  }
  return 0;
}
