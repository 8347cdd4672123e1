// The process entry of syscheck.exe.

// The core's headers come before Windows' own; see support/result.h.
#include "app/run_check.h"
#include "platform/win32/system_library.h"
#include "platform/win32/win32_platform.h"

int wmain(int argc, wchar_t** argv) {
  // Before anything in the process loads a library by name.
  syscheck::win32::NarrowProcessLibrarySearch();
  syscheck::win32::Win32Platform platform;
  return static_cast<int>(syscheck::RunCheck(
      argc, reinterpret_cast<syscheck::WideChar* const*>(argv), platform));
}
