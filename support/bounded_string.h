#ifndef SYSCHECK_SUPPORT_BOUNDED_STRING_H_
#define SYSCHECK_SUPPORT_BOUNDED_STRING_H_

#include <cstdint>
#include <initializer_list>

#include "support/result.h"
#include "support/wide_char.h"

// Bounded operations on NUL-terminated wide strings. Capacities count code
// units and include the NUL. No operation reads or writes past the capacity
// it is given, allocates, or keeps state; every refusal or truncation is
// answered with a result code.
namespace syscheck {

// The largest capacity any operation accepts.
inline constexpr std::uint32_t MaxStringChars = 0x7FFFFFFF;

// Sets *length (when given) to the number of units before the first NUL of
// `text`. E_INVALIDARG, with *length 0, for a null text, a capacity of 0 or
// above MaxStringChars, or no NUL among the first `capacity` units.
HRESULT BoundedLength(const WideChar* text, std::uint32_t capacity,
                      std::uint32_t* length);

// Copies at most `count_limit` units of `source` into `destination` and
// terminates it. E_INVALIDARG for a count limit above MaxStringChars - 1
// (leaving the empty string) or an invalid capacity (writing nothing);
// E_INSUFFICIENT_BUFFER when the copy needs more than capacity - 1 units,
// leaving what fits and a NUL in the last slot. Copies strictly front to
// back, so `source` may lie in `destination` ahead of it.
HRESULT BoundedCopyN(WideChar* destination, std::uint32_t capacity,
                     const WideChar* source, std::uint32_t count_limit);

// Appends `source` to the string in `destination`. E_INVALIDARG, writing
// nothing, when `destination` holds no NUL within `capacity`;
// E_INSUFFICIENT_BUFFER when the result needs more than capacity - 1 units,
// leaving the old text, as much of `source` as fits and a NUL in the last
// slot.
HRESULT BoundedAppend(WideChar* destination, std::uint32_t capacity,
                      const WideChar* source);

// One value for a directive of BoundedFormat: "%d" takes a number, "%s" a
// NUL-terminated wide text.
struct FormatValue {
  enum class Kind { kNumber, kText };
  // Implicit, so that callers write BoundedFormat(..., {number}) or {text}.
  FormatValue(std::int32_t value) : kind(Kind::kNumber), number(value) {}  // NOLINT
  FormatValue(const WideChar* value) : kind(Kind::kText), text(value) {}   // NOLINT
  Kind kind;
  std::int32_t number = 0;
  const WideChar* text = nullptr;
};

// Writes `format` with its "%d" and "%s" directives replaced by `values`, in
// order. E_INVALIDARG, writing nothing, for a capacity of 0 or above
// MaxStringChars; E_INSUFFICIENT_BUFFER when the text needs more than
// capacity - 1 units or the format does not match the values, leaving what
// was written and a NUL in the last slot.
HRESULT BoundedFormat(WideChar* destination, std::uint32_t capacity,
                      const WideChar* format,
                      std::initializer_list<FormatValue> values = {});

}  // namespace syscheck

#endif  // SYSCHECK_SUPPORT_BOUNDED_STRING_H_
