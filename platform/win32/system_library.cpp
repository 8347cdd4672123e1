// The core's headers come before Windows' own, whose S_OK, E_FAIL and
// friends are macros; see support/result.h.
#include "platform/win32/system_library.h"

#include "platform/win32/wide.h"
#include "support/path.h"

namespace syscheck::win32 {
namespace {

// Room for the system directory, "\" and a library name.
constexpr std::uint32_t kLibraryPathChars = MAX_PATH;

// An export of kernel32, which every process has loaded; null when this
// Windows lacks it.
template <typename Function>
Function* Kernel32Function(const Kernel32& kernel32, const char* name) {
  const HMODULE module = kernel32.get_module_handle(L"kernel32.dll");
  if (module == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<Function*>(
      reinterpret_cast<void (*)()>(kernel32.get_proc_address(module, name)));
}

}  // namespace

bool LoaderHasSearchFlags(const Kernel32& kernel32) {
  return Kernel32Function<void()>(kernel32, "AddDllDirectory") != nullptr;
}

void NarrowProcessLibrarySearch(const Kernel32& kernel32) {
  if (LoaderHasSearchFlags(kernel32)) {
    auto* const set_default_directories =
        Kernel32Function<SetDefaultDllDirectoriesFunction>(kernel32, "SetDefaultDllDirectories");
    if (set_default_directories != nullptr &&
        set_default_directories(kLoadLibrarySearchSystem32) != FALSE) {
      return;
    }
  }
  auto* const set_dll_directory =
      Kernel32Function<SetDllDirectoryWFunction>(kernel32, "SetDllDirectoryW");
  if (set_dll_directory != nullptr) {
    set_dll_directory(L"");
  }
}

HMODULE LoadSystemLibrary(const Kernel32& kernel32, const WideChar* name) {
  if (LoaderHasSearchFlags(kernel32)) {
    return kernel32.load_library_ex(Wide(name), nullptr, kLoadLibrarySearchSystem32);
  }
  // An old loader may ignore a flag that it does not know and search the
  // program's folder, so it is never offered one: it gets a full path.
  WideChar path[kLibraryPathChars] = {};
  const UINT length = kernel32.get_system_directory(Wide(path), kLibraryPathChars);
  if (length == 0) {
    return nullptr;
  }
  if (length >= kLibraryPathChars || !AppendPathComponent(path, kLibraryPathChars, name)) {
    kernel32.set_last_error(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  return kernel32.load_library_ex(Wide(path), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HRESULT LoadFailureAsResult(const Kernel32& kernel32) {
  const DWORD error = kernel32.get_last_error();
  return HRESULT_FROM_WIN32(error == ERROR_SUCCESS ? ERROR_MOD_NOT_FOUND : error);
}

void (*SystemLibrary::Export(const char* name))() {
  if (module_ == nullptr) {
    module_ = LoadSystemLibrary(kernel32_, name_);
    if (module_ == nullptr) {
      return nullptr;
    }
  }
  return reinterpret_cast<void (*)()>(kernel32_.get_proc_address(module_, name));
}

}  // namespace syscheck::win32
