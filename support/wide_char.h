#ifndef SYSCHECK_SUPPORT_WIDE_CHAR_H_
#define SYSCHECK_SUPPORT_WIDE_CHAR_H_

namespace syscheck {

// One UTF-16 code unit, as Windows' wide strings hold them. wchar_t would be
// 32 bits wide on Linux, where the core is tested, so the core uses char16_t
// everywhere and the Windows layer converts pointers at its boundary.
using WideChar = char16_t;

static_assert(sizeof(WideChar) == 2);

}  // namespace syscheck

#endif  // SYSCHECK_SUPPORT_WIDE_CHAR_H_
