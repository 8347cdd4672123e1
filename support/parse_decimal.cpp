#include "support/parse_decimal.h"

namespace syscheck {
namespace {

// Only ASCII white space and the no-break space count: the tool reads its
// own command line, and wider classes would make the accepted forms depend
// on the platform's character tables.
bool IsWhiteSpace(WideChar unit) {
  return (unit >= u'\t' && unit <= u'\r') || unit == u' ' || unit == u'\u00A0';
}

bool IsDigit(WideChar unit) { return unit >= u'0' && unit <= u'9'; }

}  // namespace

std::int32_t ParseDecimal(const WideChar* text) {
  constexpr std::uint32_t kLimitQuotient = 0xFFFFFFFFu / 10u;   // 429496729
  constexpr std::uint32_t kLimitRemainder = 0xFFFFFFFFu % 10u;  // 5
  constexpr std::uint32_t kMostNegativeMagnitude = 0x80000000u;
  constexpr std::uint32_t kMostPositive = 0x7FFFFFFFu;

  while (IsWhiteSpace(*text)) {
    ++text;
  }
  bool negative = false;
  if (*text == u'-') {
    negative = true;
    ++text;
  } else if (*text == u'+') {
    ++text;
  }

  std::uint32_t magnitude = 0;
  bool overflowed = false;
  for (; IsDigit(*text); ++text) {
    const std::uint32_t digit = static_cast<std::uint32_t>(*text - u'0');
    if (magnitude < kLimitQuotient ||
        (magnitude == kLimitQuotient && digit <= kLimitRemainder)) {
      magnitude = magnitude * 10u + digit;
    } else {
      overflowed = true;
      break;
    }
  }

  if (negative) {
    if (overflowed || magnitude > kMostNegativeMagnitude) {
      return INT32_MIN;
    }
    // Unsigned negation then conversion: 0x80000000 maps to INT32_MIN.
    return static_cast<std::int32_t>(0u - magnitude);
  }
  if (overflowed || magnitude > kMostPositive) {
    return INT32_MAX;
  }
  return static_cast<std::int32_t>(magnitude);
}

}  // namespace syscheck
