#ifndef SYSCHECK_TESTS_E2E_SUPPORT_LOADED_LIBRARIES_H_
#define SYSCHECK_TESTS_E2E_SUPPORT_LOADED_LIBRARIES_H_

// Which libraries a run of a program loads, as the debugging API reports
// them to a debugger (LOAD_DLL_DEBUG_EVENT), on Windows and under Wine
// alike: the machine's own answer, not a list kept by hand.

#include <windows.h>

#include <string>
#include <vector>

namespace syscheck::e2e {

struct WatchedRun {
  bool started = false;
  DWORD exit_code = 0;
  // File names, lower case, in the order of their first load.
  std::vector<std::wstring> before_first_instruction;  // mapped with the program, for its own imports
  std::vector<std::wstring> loaded_by_the_run;         // every later one
};

// Runs `command_line` (in `current_directory` when not empty) under the
// debugging API until it exits, and reports what it loaded.
WatchedRun WatchLibraryLoads(const std::wstring& command_line,
                             const std::wstring& current_directory = L"");

}  // namespace syscheck::e2e

#endif  // SYSCHECK_TESTS_E2E_SUPPORT_LOADED_LIBRARIES_H_
