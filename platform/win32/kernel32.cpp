#include "platform/win32/kernel32.h"

namespace syscheck::win32 {

const Kernel32& ProcessKernel32() {
  static constexpr Kernel32 kernel32 = {
      ::GetModuleHandleW,  ::GetProcAddress, ::LoadLibraryExW, ::GetSystemDirectoryW,
      ::GetVersionExW,     ::GetLastError,   ::SetLastError,   ::GetProcessHeap,
      ::HeapAlloc,         ::HeapFree,
  };
  return kernel32;
}

}  // namespace syscheck::win32
