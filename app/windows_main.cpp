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
  if (module == ::GetModuleHandleW(L"kernel32.dll") &&
      (lstrcmpA(name, "AddDllDirectory") == 0 || lstrcmpA(name, "SetDefaultDllDirectories") == 0)) {
    return nullptr;
  }
  return ::GetProcAddress(module, name);
}

syscheck::win32::Kernel32 TheKernel32() {
  syscheck::win32::Kernel32 kernel32 = syscheck::win32::ProcessKernel32();
  kernel32.get_proc_address = GetProcAddressOfAnOldLoader;
  return kernel32;
}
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
