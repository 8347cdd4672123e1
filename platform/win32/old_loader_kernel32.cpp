#include "platform/win32/old_loader_kernel32.h"

namespace syscheck::win32 {
namespace {

FARPROC WINAPI GetProcAddressOfAnOldLoader(HMODULE module, LPCSTR name) {
  if (module == ::GetModuleHandleW(L"kernel32.dll") &&
      (lstrcmpA(name, "AddDllDirectory") == 0 || lstrcmpA(name, "SetDefaultDllDirectories") == 0)) {
    return nullptr;
  }
  return ::GetProcAddress(module, name);
}

}  // namespace

Kernel32 OldLoaderKernel32() {
  Kernel32 kernel32 = ProcessKernel32();
  kernel32.get_proc_address = GetProcAddressOfAnOldLoader;
  return kernel32;
}

}  // namespace syscheck::win32
