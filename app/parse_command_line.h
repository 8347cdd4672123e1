#ifndef SYSCHECK_APP_PARSE_COMMAND_LINE_H_
#define SYSCHECK_APP_PARSE_COMMAND_LINE_H_

#include <cstdint>

#include "app/check_target.h"
#include "platform/platform.h"
#include "support/result.h"
#include "support/wide_char.h"

namespace syscheck {

// Accepts one of the two command-line forms and prepares its check:
//   update:       KB<number> [NPC]          (count 2 or 3)
//   file-version: DLL <file> (<range>)...   (count 4 or more)
// Writes `target`, strips the parentheses of every range argument in place,
// and for "NPC" has the stored credential removed before `target` is
// written. E_INVALIDARG for a rejected command line; `arguments[0]` is never
// looked at and no argument is written past its own length.
HRESULT ParseCommandLine(std::int32_t count, WideChar* const* arguments,
                         CheckTarget& target, Platform& platform);

}  // namespace syscheck

#endif  // SYSCHECK_APP_PARSE_COMMAND_LINE_H_
