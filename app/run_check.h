#ifndef SYSCHECK_APP_RUN_CHECK_H_
#define SYSCHECK_APP_RUN_CHECK_H_

#include <cstdint>

#include "platform/platform.h"
#include "support/result.h"
#include "support/wide_char.h"

namespace syscheck {

// The tool's entry: parses the command line and runs exactly one check, the
// file-version check or, inside a multithreaded COM apartment, the update
// query. Its result is the process exit status. An out-of-memory failure of
// the update query leaves it as ComStringAllocationFailure, after the
// apartment has been left.
HRESULT RunCheck(std::int32_t count, WideChar* const* arguments,
                 Platform& platform);

// RunCheck for the process entry: the one place that turns an exception of
// a check into its exit status.
HRESULT RunProcess(std::int32_t count, WideChar* const* arguments,
                   Platform& platform) noexcept;

}  // namespace syscheck

#endif  // SYSCHECK_APP_RUN_CHECK_H_
