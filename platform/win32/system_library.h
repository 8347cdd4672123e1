#ifndef SYSCHECK_PLATFORM_WIN32_SYSTEM_LIBRARY_H_
#define SYSCHECK_PLATFORM_WIN32_SYSTEM_LIBRARY_H_

// Loading the libraries that the tool binds at run time, from the system
// directory only. Every Windows from XP SP3 on is served: the loader's
// search flags are used where the loader has them, and full paths where it
// does not. Every call goes through the Kernel32 table it is given.

#include "support/result.h"
#include "support/wide_char.h"

#include "platform/win32/kernel32.h"

namespace syscheck::win32 {

// True when the loader knows the LOAD_LIBRARY_SEARCH_* flags, which is what
// kernel32 exporting AddDllDirectory documents: Windows 8 and later, and
// Vista, 7, 2008 and 2008 R2 with the 2011 loader update (KB2533623).
bool LoaderHasSearchFlags(const Kernel32& kernel32);

// Narrows the library search of the whole process, first thing in the run,
// so that libraries that COM, WMI and the credential functions load by name
// come from the system directory too: with SetDefaultDllDirectories where
// the loader has the search flags, else with SetDllDirectoryW(""), which
// takes the current directory out of the search (XP SP1 and later). A call
// that is missing or fails leaves the search as it was.
void NarrowProcessLibrarySearch(const Kernel32& kernel32);

// Loads `name` (a bare file name) from the system directory: with
// LOAD_LIBRARY_SEARCH_SYSTEM32 where the loader has the search flags, else
// by its full path with LOAD_WITH_ALTERED_SEARCH_PATH, so that its own
// dependencies are searched from there too. Null on failure, with the
// thread's last error set; ERROR_FILENAME_EXCED_RANGE when the full path
// does not fit in MAX_PATH.
HMODULE LoadSystemLibrary(const Kernel32& kernel32, const WideChar* name);

// The thread's last error as a result code, for a library or export that
// could not be had; ERROR_MOD_NOT_FOUND when the loader left no error.
HRESULT LoadFailureAsResult(const Kernel32& kernel32);

// One library of the system directory, loaded on first use and kept until
// the process ends: unloading it just before the exit gains nothing and,
// after COM has run, risks a crash before the exit status is set.
class SystemLibrary {
 public:
  SystemLibrary(const Kernel32& kernel32, const WideChar* name)
      : kernel32_(kernel32), name_(name) {}
  SystemLibrary(const SystemLibrary&) = delete;
  SystemLibrary& operator=(const SystemLibrary&) = delete;

  // Sets `slot` to the export `name` as a function of the slot's type;
  // false, with `slot` null and the thread's last error set, when the
  // library or the export is missing.
  template <typename Function>
  bool Bind(const char* name, Function*& slot) {
    slot = reinterpret_cast<Function*>(Export(name));
    return slot != nullptr;
  }

 private:
  // The export as a generic function pointer, as the language allows
  // converting from; null on failure.
  void (*Export(const char* name))();

  const Kernel32& kernel32_;
  const WideChar* name_;
  HMODULE module_ = nullptr;
};

}  // namespace syscheck::win32

#endif  // SYSCHECK_PLATFORM_WIN32_SYSTEM_LIBRARY_H_
