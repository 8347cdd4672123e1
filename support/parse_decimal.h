#ifndef SYSCHECK_SUPPORT_PARSE_DECIMAL_H_
#define SYSCHECK_SUPPORT_PARSE_DECIMAL_H_

#include <cstdint>

#include "support/wide_char.h"

namespace syscheck {

// Reads a signed decimal number from the front of a NUL-terminated text:
// leading white space (U+0009 to U+000D, U+0020, U+00A0), at most one sign,
// then the digits "0" to "9" up to the first other unit. No digit gives 0; a
// value beyond the 32-bit range saturates at its nearer bound. Never fails.
std::int32_t ParseDecimal(const WideChar* text);

}  // namespace syscheck

#endif  // SYSCHECK_SUPPORT_PARSE_DECIMAL_H_
