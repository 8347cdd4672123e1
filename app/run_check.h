#ifndef SYSCHECK_APP_RUN_CHECK_H_
#define SYSCHECK_APP_RUN_CHECK_H_

#include <cstdint>

#include "platform/platform.h"
#include "support/result.h"
#include "support/wide_char.h"

namespace syscheck {

// The tool's entry: parses the command line and runs exactly one check, the
// file-version check or, inside a multithreaded COM apartment, the update
// query. Its result is the process exit status.
HRESULT RunCheck(std::int32_t count, WideChar* const* arguments,
                 Platform& platform);

}  // namespace syscheck

#endif  // SYSCHECK_APP_RUN_CHECK_H_
