// The process entry of syscheck.exe.

// The core's headers come before Windows' own; see support/result.h.
#include "app/run_check.h"
#include "platform/win32/kernel32.h"
#ifdef SYSCHECK_TEST_LOADER_WITHOUT_SEARCH_FLAGS
#include "platform/win32/old_loader_kernel32.h"
#endif
#include "platform/win32/system_library.h"
#include "platform/win32/win32_platform.h"

namespace {

#ifdef SYSCHECK_TEST_LOADER_WITHOUT_SEARCH_FLAGS
// The test build that takes an old loader's path on any Windows.
syscheck::win32::Kernel32 TheKernel32() { return syscheck::win32::OldLoaderKernel32(); }
#else
syscheck::win32::Kernel32 TheKernel32() { return syscheck::win32::ProcessKernel32(); }
#endif

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Lives until the exit: the platform below keeps a reference to it.
  const syscheck::win32::Kernel32 kernel32 = TheKernel32();
  // Before anything in the process loads a library by name.
  syscheck::win32::NarrowProcessLibrarySearch(kernel32);
  syscheck::win32::Win32Platform platform(kernel32);
  // The result code's 32 bits are the exit status; on Windows the core's
  // 32-bit result type is int itself, so no conversion is made.
  static_assert(sizeof(syscheck::HRESULT) == sizeof(int));
  return syscheck::RunCheck(argc, reinterpret_cast<syscheck::WideChar* const*>(argv), platform);
}
