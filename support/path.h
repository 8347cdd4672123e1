#ifndef SYSCHECK_SUPPORT_PATH_H_
#define SYSCHECK_SUPPORT_PATH_H_

#include <cstdint>

#include "support/wide_char.h"

namespace syscheck {

// Appends "\" and `name` to the directory that `path` holds. False when the
// whole path does not fit in `capacity` units with its NUL: a cut path
// would name another file, so the caller must not use it.
bool AppendPathComponent(WideChar* path, std::uint32_t capacity, const WideChar* name);

}  // namespace syscheck

#endif  // SYSCHECK_SUPPORT_PATH_H_
