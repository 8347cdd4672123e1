#include "platform/win32/kernel32.h"

namespace syscheck::win32 {

// Made at run time, by value: the address of a dllimport function is read
// from the import table when the program runs, so it is no constant
// expression (Clang and MSVC refuse it in a constexpr table; only g++
// quietly takes the import library's jump stub instead). A function-local
// static would be constant-initialised by one compiler and guarded by the
// others, and the guard brings the C++ runtime's terminate handler back
// into the file; a copy on the caller's stack needs neither.
Kernel32 ProcessKernel32() {
  return {
      ::GetModuleHandleW,  ::GetProcAddress, ::LoadLibraryExW, ::GetSystemDirectoryW,
      ::GetVersionExW,     ::GetLastError,   ::SetLastError,   ::GetProcessHeap,
      ::HeapAlloc,         ::HeapFree,
  };
}

}  // namespace syscheck::win32
