// The process entry of syscheck.exe.

// The core's headers come before Windows' own; see support/result.h.
#include "app/run_check.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/system_library.h"
#include "platform/win32/win32_platform.h"

namespace {

#ifdef SYSCHECK_TEST_LOADER_WITHOUT_SEARCH_FLAGS
// A test build that takes the path of an old loader on any Windows: its
// kernel32 shows no export of the 2011 loader update.
FARPROC WINAPI GetProcAddressOfAnOldLoader(HMODULE module, LPCSTR name) {
  const syscheck::win32::Kernel32& kernel32 = syscheck::win32::ProcessKernel32();
  if (module == kernel32.get_module_handle(L"kernel32.dll") &&
      (lstrcmpA(name, "AddDllDirectory") == 0 || lstrcmpA(name, "SetDefaultDllDirectories") == 0)) {
    return nullptr;
  }
  return kernel32.get_proc_address(module, name);
}

syscheck::win32::Kernel32 OldLoaderKernel32() {
  syscheck::win32::Kernel32 kernel32 = syscheck::win32::ProcessKernel32();
  kernel32.get_proc_address = GetProcAddressOfAnOldLoader;
  return kernel32;
}
const syscheck::win32::Kernel32 kKernel32 = OldLoaderKernel32();
#else
const syscheck::win32::Kernel32& kKernel32 = syscheck::win32::ProcessKernel32();
#endif

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Before anything in the process loads a library by name.
  syscheck::win32::NarrowProcessLibrarySearch(kKernel32);
  syscheck::win32::Win32Platform platform(kKernel32);
  return static_cast<int>(syscheck::RunCheck(
      argc, reinterpret_cast<syscheck::WideChar* const*>(argv), platform));
}
