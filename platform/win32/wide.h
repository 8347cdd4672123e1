#ifndef SYSCHECK_PLATFORM_WIN32_WIDE_H_
#define SYSCHECK_PLATFORM_WIN32_WIDE_H_

// The core's 16-bit code units as Windows' wchar_t, which has the same size
// and representation on Windows.

#include "support/wide_char.h"

namespace syscheck::win32 {

static_assert(sizeof(wchar_t) == sizeof(WideChar));

inline const wchar_t* Wide(const WideChar* text) {
  return reinterpret_cast<const wchar_t*>(text);
}

inline wchar_t* Wide(WideChar* text) { return reinterpret_cast<wchar_t*>(text); }

}  // namespace syscheck::win32

#endif  // SYSCHECK_PLATFORM_WIN32_WIDE_H_
