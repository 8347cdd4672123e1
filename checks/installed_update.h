#ifndef SYSCHECK_CHECKS_INSTALLED_UPDATE_H_
#define SYSCHECK_CHECKS_INSTALLED_UPDATE_H_

#include <cstdint>

#include "platform/platform.h"
#include "support/result.h"
#include "support/wide_char.h"

namespace syscheck {

inline constexpr std::uint32_t kQueryTextChars = 256;
inline constexpr std::int32_t kQueryFlags = 0x30;  // forward only, return at once
inline constexpr std::int32_t kFirstInstanceTimeoutMs = 30000;

// Asks WMI for the Win32_QuickFixEngineering instances whose HotFixId is
// `target` and returns the code of the wait for the first: S_OK when one
// arrives, WBEM_S_FALSE when there is none, WBEM_S_TIMEDOUT after 30 s, or
// the failure code of the first platform step that failed. Needs a COM
// apartment on this thread. E_OUTOFMEMORY when a COM string cannot be made,
// before any COM call. Every string and pointer is given back before it
// returns.
HRESULT QueryInstalledUpdate(Platform& platform, const WideChar* target);

}  // namespace syscheck

#endif  // SYSCHECK_CHECKS_INSTALLED_UPDATE_H_
