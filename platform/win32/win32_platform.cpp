// The product's Platform: the real Win32, COM and WMI calls, and the
// process entry. Built only for Windows.

// The core's headers come before Windows' own, whose S_OK, E_FAIL and
// friends are macros; see support/result.h.
#include "app/run_check.h"
#include "platform/platform.h"

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <wbemcli.h>
#include <wincred.h>
#include <winver.h>

namespace syscheck {
namespace {

static_assert(sizeof(wchar_t) == sizeof(WideChar));
static_assert(sizeof(OSVERSIONINFOW) == 276);
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);
static_assert(offsetof(VS_FIXEDFILEINFO, dwFileVersionMS) == 8);
static_assert(offsetof(VS_FIXEDFILEINFO, dwFileVersionLS) == 12);

const wchar_t* Wide(const WideChar* text) {
  return reinterpret_cast<const wchar_t*>(text);
}

// {4590F811-1D3A-11D0-891F-00AA004B2E24}
constexpr CLSID kClsidWbemLocator = {
    0x4590F811, 0x1D3A, 0x11D0, {0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
// {DC12A687-737F-11CF-884D-00AA004B2E24}
constexpr IID kIidWbemLocator = {
    0xDC12A687, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};

HRESULT LastErrorAsResult() {
  const DWORD error = ::GetLastError();
  return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

// A library loaded from the system directory and never from the
// application's folder or the current directory, where an installer's
// download folder could have planted one.
class SystemLibrary {
 public:
  explicit SystemLibrary(const wchar_t* name) : name_(name) {}
  SystemLibrary(const SystemLibrary&) = delete;
  SystemLibrary& operator=(const SystemLibrary&) = delete;
  ~SystemLibrary() {
    if (module_ != nullptr) {
      ::FreeLibrary(module_);
    }
  }

  // Loads the library once; false, with the thread's last error set, when
  // it cannot be loaded.
  bool Load() {
    if (module_ == nullptr) {
      module_ = ::LoadLibraryExW(name_, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    return module_ != nullptr;
  }

  // The export `name` as a function of the type of `slot`; false when the
  // library or the export is missing.
  template <typename Function>
  bool Bind(const char* name, Function*& slot) {
    slot = nullptr;
    if (!Load()) {
      return false;
    }
    const FARPROC export_address = ::GetProcAddress(module_, name);
    if (export_address == nullptr) {
      return false;
    }
    // Through a generic function pointer type, as the language allows.
    slot = reinterpret_cast<Function*>(
        reinterpret_cast<void (*)()>(export_address));
    return true;
  }

 private:
  const wchar_t* name_;
  HMODULE module_ = nullptr;
};

// The functions the file-version form needs, from version.dll.
struct VersionFunctions {
  decltype(::GetFileVersionInfoSizeW)* get_size = nullptr;
  decltype(::GetFileVersionInfoW)* get_info = nullptr;
  decltype(::VerQueryValueW)* query_value = nullptr;
};

// The functions the update form needs, from ole32.dll and oleaut32.dll.
struct ComFunctions {
  decltype(::CoInitializeEx)* initialize = nullptr;
  decltype(::CoUninitialize)* uninitialize = nullptr;
  decltype(::CoInitializeSecurity)* initialize_security = nullptr;
  decltype(::CoCreateInstance)* create_instance = nullptr;
  decltype(::CoSetProxyBlanket)* set_proxy_blanket = nullptr;
  decltype(::SysAllocString)* alloc_string = nullptr;
  decltype(::SysFreeString)* free_string = nullptr;
};

// The functions the credential removal needs, from advapi32.dll.
struct CredentialFunctions {
  decltype(::CredEnumerateW)* enumerate = nullptr;
  decltype(::CredDeleteW)* remove = nullptr;
  decltype(::CredFree)* free = nullptr;
};

class Win32Platform final : public Platform {
 public:
  Win32Platform() = default;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  // --- COM apartment -------------------------------------------------------

  HRESULT CoInitializeEx() override {
    // The update form binds all of its COM functions here, before the
    // first of them is needed.
    if (!BindComFunctions()) {
      return LastErrorAsResult();
    }
    return com_.initialize(nullptr, COINIT_MULTITHREADED);
  }

  void CoUninitialize() override {
    if (com_.uninitialize != nullptr) {
      com_.uninitialize();
    }
  }

  // --- System-file version -------------------------------------------------

  std::uint32_t GetSystemDirectoryW(WideChar* buffer,
                                    std::uint32_t capacity) override {
    const UINT length =
        ::GetSystemDirectoryW(reinterpret_cast<wchar_t*>(buffer), capacity);
    // A length not below the capacity is the size the path would need.
    return length < capacity ? length : 0;
  }

  std::uint32_t GetFileVersionInfoSizeW(const WideChar* path) override {
    if (!BindVersionFunctions()) {
      return 0;
    }
    DWORD unused_handle = 0;
    return version_.get_size(Wide(path), &unused_handle);
  }

  void* AllocateVersionBuffer(std::size_t bytes) override {
    return ::HeapAlloc(::GetProcessHeap(), 0, bytes);
  }

  void FreeVersionBuffer(void* buffer) override {
    ::HeapFree(::GetProcessHeap(), 0, buffer);
  }

  bool GetFileVersionInfoW(const WideChar* path, std::uint32_t size,
                           void* buffer) override {
    return version_.get_info != nullptr &&
           version_.get_info(Wide(path), 0, size, buffer) != FALSE;
  }

  bool VerQueryValueW(const void* buffer, const void** block,
                      std::uint32_t* length) override {
    void* found = nullptr;
    UINT found_length = 0;
    if (version_.query_value == nullptr ||
        version_.query_value(buffer, L"\\", &found, &found_length) == FALSE) {
      return false;
    }
    *block = found;
    *length = found_length;
    return true;
  }

  // --- Stored credentials --------------------------------------------------

  bool GetVersionExW(std::uint32_t* major) override {
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof info;
    if (::GetVersionExW(&info) == FALSE) {
      *major = 0;
      return false;
    }
    *major = info.dwMajorVersion;
    return true;
  }

  bool CredEnumerateW(std::uint32_t flags, std::uint32_t* count,
                      CredentialArray** credentials) override {
    *count = 0;
    *credentials = nullptr;
    if (!BindCredentialFunctions()) {
      return false;
    }
    DWORD found_count = 0;
    PCREDENTIALW* found = nullptr;
    if (credentials_.enumerate(nullptr, flags, &found_count, &found) == FALSE) {
      return false;
    }
    *count = found_count;
    *credentials = reinterpret_cast<CredentialArray*>(found);
    return true;
  }

  CredentialView CredentialAt(const CredentialArray* credentials,
                              std::uint32_t index) override {
    const CREDENTIALW* credential =
        reinterpret_cast<const PCREDENTIALW*>(credentials)[index];
    return {reinterpret_cast<const WideChar*>(credential->TargetName),
            credential->Type};
  }

  void CredDeleteW(const WideChar* target_name, std::uint32_t type) override {
    if (credentials_.remove != nullptr) {
      credentials_.remove(Wide(target_name), type, 0);
    }
  }

  void CredFree(CredentialArray* credentials) override {
    if (credentials_.free != nullptr) {
      credentials_.free(credentials);
    }
  }

  // --- WMI -----------------------------------------------------------------

  ComString* SysAllocString(const WideChar* text) override {
    if (com_.alloc_string == nullptr) {
      return nullptr;
    }
    return reinterpret_cast<ComString*>(com_.alloc_string(Wide(text)));
  }

  void SysFreeString(ComString* text) override {
    if (com_.free_string != nullptr) {
      com_.free_string(reinterpret_cast<BSTR>(text));
    }
  }

  HRESULT CoInitializeSecurity() override {
    return com_.initialize_security(
        nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
        RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
  }

  HRESULT CoCreateInstance(WbemLocator** locator) override {
    return com_.create_instance(kClsidWbemLocator, nullptr,
                                CLSCTX_INPROC_SERVER, kIidWbemLocator,
                                reinterpret_cast<void**>(locator));
  }

  HRESULT ConnectServer(WbemLocator* locator, ComString* network_resource,
                        WbemServices** services) override {
    return reinterpret_cast<IWbemLocator*>(locator)->ConnectServer(
        reinterpret_cast<BSTR>(network_resource), nullptr, nullptr, nullptr, 0,
        nullptr, nullptr, reinterpret_cast<IWbemServices**>(services));
  }

  HRESULT CoSetProxyBlanket(WbemServices* services) override {
    return com_.set_proxy_blanket(
        reinterpret_cast<IUnknown*>(services), RPC_C_AUTHN_WINNT,
        RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
        RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
  }

  HRESULT ExecQuery(WbemServices* services, ComString* language,
                    ComString* query, std::int32_t flags,
                    WbemEnumerator** enumerator) override {
    return reinterpret_cast<IWbemServices*>(services)->ExecQuery(
        reinterpret_cast<BSTR>(language), reinterpret_cast<BSTR>(query), flags,
        nullptr, reinterpret_cast<IEnumWbemClassObject**>(enumerator));
  }

  HRESULT Next(WbemEnumerator* enumerator, std::int32_t timeout_ms,
               std::uint32_t count, WbemObject** object,
               std::uint32_t* returned) override {
    ULONG returned_count = 0;
    const HRESULT result =
        reinterpret_cast<IEnumWbemClassObject*>(enumerator)->Next(
            timeout_ms, count, reinterpret_cast<IWbemClassObject**>(object),
            &returned_count);
    *returned = returned_count;
    return result;
  }

  void Release(ComInterface* object) override {
    reinterpret_cast<IUnknown*>(object)->Release();
  }

 private:
  bool BindVersionFunctions() {
    return version_library_.Bind("GetFileVersionInfoSizeW", version_.get_size) &&
           version_library_.Bind("GetFileVersionInfoW", version_.get_info) &&
           version_library_.Bind("VerQueryValueW", version_.query_value);
  }

  bool BindComFunctions() {
    return ole32_.Bind("CoInitializeEx", com_.initialize) &&
           ole32_.Bind("CoUninitialize", com_.uninitialize) &&
           ole32_.Bind("CoInitializeSecurity", com_.initialize_security) &&
           ole32_.Bind("CoCreateInstance", com_.create_instance) &&
           ole32_.Bind("CoSetProxyBlanket", com_.set_proxy_blanket) &&
           oleaut32_.Bind("SysAllocString", com_.alloc_string) &&
           oleaut32_.Bind("SysFreeString", com_.free_string);
  }

  bool BindCredentialFunctions() {
    return advapi32_.Bind("CredEnumerateW", credentials_.enumerate) &&
           advapi32_.Bind("CredDeleteW", credentials_.remove) &&
           advapi32_.Bind("CredFree", credentials_.free);
  }

  // Declared before the function tables and so unloaded after every use.
  SystemLibrary version_library_{L"version.dll"};
  SystemLibrary ole32_{L"ole32.dll"};
  SystemLibrary oleaut32_{L"oleaut32.dll"};
  SystemLibrary advapi32_{L"advapi32.dll"};
  VersionFunctions version_;
  ComFunctions com_;
  CredentialFunctions credentials_;
};

}  // namespace
}  // namespace syscheck

int wmain(int argc, wchar_t** argv) {
  syscheck::Win32Platform platform;
  return static_cast<int>(syscheck::RunProcess(
      argc, reinterpret_cast<syscheck::WideChar* const*>(argv), platform));
}
