#ifndef SYSCHECK_PLATFORM_WIN32_OLD_LOADER_KERNEL32_H_
#define SYSCHECK_PLATFORM_WIN32_OLD_LOADER_KERNEL32_H_

// For the test build that takes an old loader's path on any Windows (the
// loader of XP, 2003, and Vista to 2008 R2 without KB2533623): the
// program's own kernel32 imports, with a GetProcAddress that shows no
// export of the 2011 loader update. Not in the shipped program.

#include "platform/win32/kernel32.h"

namespace syscheck::win32 {

// ProcessKernel32(), but AddDllDirectory and SetDefaultDllDirectories
// cannot be found in kernel32.
Kernel32 OldLoaderKernel32();

}  // namespace syscheck::win32

#endif  // SYSCHECK_PLATFORM_WIN32_OLD_LOADER_KERNEL32_H_
