#ifndef SYSCHECK_APP_CHECK_TARGET_H_
#define SYSCHECK_APP_CHECK_TARGET_H_

#include <cstdint>

#include "support/wide_char.h"

namespace syscheck {

inline constexpr std::uint32_t kCheckTargetChars = 128;

// What the command line asks for: "DLL" for the file-version form, or "KB"
// and a decimal number for the update form. Written by ParseCommandLine and
// left undefined when it fails.
struct CheckTarget {
  WideChar text[kCheckTargetChars];
};

}  // namespace syscheck

#endif  // SYSCHECK_APP_CHECK_TARGET_H_
