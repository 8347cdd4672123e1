// The core's headers come before Windows' own, whose S_OK, E_FAIL and
// friends are macros; see support/result.h.
#include "platform/win32/system_library.h"

#include "support/bounded_string.h"

namespace syscheck::win32 {
namespace {

// From the 2011 loader update on; declared here because the build is held
// to XP's declarations.
constexpr DWORD kLoadLibrarySearchSystem32 = 0x00000800;
using SetDefaultDllDirectoriesFunction = BOOL WINAPI(DWORD directory_flags);
using SetDllDirectoryWFunction = BOOL WINAPI(LPCWSTR path);

// Room for the system directory, "\" and a library name.
constexpr std::uint32_t kLibraryPathChars = MAX_PATH;

// An export of kernel32, which every process has loaded; null when this
// Windows lacks it.
template <typename Function>
Function* Kernel32Function(const char* name) {
  const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
  if (kernel32 == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<Function*>(
      reinterpret_cast<void (*)()>(::GetProcAddress(kernel32, name)));
}

const wchar_t* Wide(const WideChar* text) {
  return reinterpret_cast<const wchar_t*>(text);
}

}  // namespace

bool LoaderHasSearchFlags() {
#ifdef SYSCHECK_TEST_LOADER_WITHOUT_SEARCH_FLAGS
  // A test build that takes the path of an old loader on any Windows.
  return false;
#else
  return Kernel32Function<void()>("AddDllDirectory") != nullptr;
#endif
}

void NarrowProcessLibrarySearch() {
  if (LoaderHasSearchFlags()) {
    auto* const set_default_directories =
        Kernel32Function<SetDefaultDllDirectoriesFunction>("SetDefaultDllDirectories");
    if (set_default_directories != nullptr &&
        set_default_directories(kLoadLibrarySearchSystem32) != FALSE) {
      return;
    }
  }
  auto* const set_dll_directory =
      Kernel32Function<SetDllDirectoryWFunction>("SetDllDirectoryW");
  if (set_dll_directory != nullptr) {
    set_dll_directory(L"");
  }
}

HMODULE LoadSystemLibrary(const WideChar* name) {
  if (LoaderHasSearchFlags()) {
    return ::LoadLibraryExW(Wide(name), nullptr, kLoadLibrarySearchSystem32);
  }
  // An old loader may ignore a flag that it does not know and search the
  // program's folder, so it is never offered one: it gets a full path.
  WideChar path[kLibraryPathChars] = {};
  const UINT length = ::GetSystemDirectoryW(reinterpret_cast<wchar_t*>(path),
                                            kLibraryPathChars);
  if (length == 0) {
    return nullptr;
  }
  if (length >= kLibraryPathChars ||
      BoundedAppend(path, kLibraryPathChars, u"\\") != S_OK ||
      BoundedAppend(path, kLibraryPathChars, name) != S_OK) {
    // A cut path would name another file.
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  return ::LoadLibraryExW(Wide(path), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HRESULT LoadFailureAsResult() {
  const DWORD error = ::GetLastError();
  return HRESULT_FROM_WIN32(error == ERROR_SUCCESS ? ERROR_MOD_NOT_FOUND : error);
}

void (*SystemLibrary::Export(const char* name))() {
  if (module_ == nullptr) {
    module_ = LoadSystemLibrary(name_);
    if (module_ == nullptr) {
      return nullptr;
    }
  }
  return reinterpret_cast<void (*)()>(::GetProcAddress(module_, name));
}

}  // namespace syscheck::win32
