#ifndef SYSCHECK_PLATFORM_WIN32_KERNEL32_H_
#define SYSCHECK_PLATFORM_WIN32_KERNEL32_H_

// The kernel32 functions that the Windows layer calls, as one table that it
// is handed: the product's holds the program's own load-time imports, and
// a test's holds recording fakes. Every other library is reached through
// this table's LoadLibraryExW and GetProcAddress, so a test that hands in
// its own table sees, and answers, every platform call of the layer.
// The core's result codes come before Windows' own macros for them: see
// support/result.h.

#include "support/result.h"

#include <windows.h>

namespace syscheck::win32 {

// From the 2011 loader update on; declared here because the build is held
// to XP's declarations.
inline constexpr DWORD kLoadLibrarySearchSystem32 = 0x00000800;
using SetDefaultDllDirectoriesFunction = BOOL WINAPI(DWORD directory_flags);
// From XP SP1 on.
using SetDllDirectoryWFunction = BOOL WINAPI(LPCWSTR path);

struct Kernel32 {
  decltype(::GetModuleHandleW)* get_module_handle;
  decltype(::GetProcAddress)* get_proc_address;
  decltype(::LoadLibraryExW)* load_library_ex;
  decltype(::GetSystemDirectoryW)* get_system_directory;
  decltype(::GetVersionExW)* get_version_ex;
  decltype(::GetLastError)* get_last_error;
  decltype(::SetLastError)* set_last_error;
  decltype(::GetProcessHeap)* get_process_heap;
  decltype(::HeapAlloc)* heap_alloc;
  decltype(::HeapFree)* heap_free;
};

// The program's own kernel32 imports. The caller keeps the table for as
// long as anything that it was handed to is used.
Kernel32 ProcessKernel32();

}  // namespace syscheck::win32

#endif  // SYSCHECK_PLATFORM_WIN32_KERNEL32_H_
