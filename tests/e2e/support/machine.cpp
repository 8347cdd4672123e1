#include "support/machine.h"

#include <objbase.h>
#include <oleauto.h>
#include <wbemcli.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>

namespace syscheck::e2e {
namespace {

// Releases a COM interface once.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  Interface** Put() { return &pointer_; }

 private:
  Interface* pointer_ = nullptr;
};

// Frees a BSTR once.
class Bstr {
 public:
  explicit Bstr(const wchar_t* text) : text_(::SysAllocString(text)) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { ::SysFreeString(text_); }
  BSTR get() const { return text_; }

 private:
  BSTR text_;
};

}  // namespace

bool IsWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool IsWow64() {
  BOOL wow64 = FALSE;
  return ::IsWow64Process(::GetCurrentProcess(), &wow64) != FALSE && wow64 != FALSE;
}

std::wstring NativeSystemDirectory() {
  wchar_t path[MAX_PATH] = {};
  const UINT length = ::GetSystemWindowsDirectoryW(path, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(path, length) + L"\\System32"
                                         : std::wstring();
}

RedirectionOff::RedirectionOff() {
  if (!IsWow64()) return;
  active_ = ::Wow64DisableWow64FsRedirection(&state_) != FALSE;
  ok_ = active_;
}

RedirectionOff::~RedirectionOff() {
  if (active_) ::Wow64RevertWow64FsRedirection(state_);
}

std::wstring SystemDirectory() {
  wchar_t path[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

std::optional<std::array<std::uint16_t, 4>> FileVersionOf(const std::wstring& path) {
  DWORD unused = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &unused);
  if (size == 0) return std::nullopt;
  std::vector<unsigned char> data(size);
  if (!::GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return std::nullopt;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) ||
      length < sizeof *info) {
    return std::nullopt;
  }
  return std::array<std::uint16_t, 4>{
      HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
      HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS)};
}

std::vector<std::wstring> ListedHotFixIds(HRESULT& error) {
  std::vector<std::wstring> listed;
  error = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (FAILED(error)) return listed;
  {
    ::CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                           RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    ComPtr<IWbemLocator> locator;
    ComPtr<IWbemServices> services;
    ComPtr<IEnumWbemClassObject> instances;
    const Bstr name_space(L"ROOT\\CIMV2");
    const Bstr language(L"WQL");
    const Bstr query(L"SELECT HotFixID FROM Win32_QuickFixEngineering");
    error = ::CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IWbemLocator, reinterpret_cast<void**>(locator.Put()));
    if (SUCCEEDED(error)) {
      error = locator->ConnectServer(name_space.get(), nullptr, nullptr, nullptr, 0, nullptr,
                                     nullptr, services.Put());
    }
    if (SUCCEEDED(error)) {
      error = ::CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                                  RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                                  EOAC_NONE);
    }
    if (SUCCEEDED(error)) {
      error = services->ExecQuery(language.get(), query.get(),
                                  WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                  nullptr, instances.Put());
    }
    while (SUCCEEDED(error)) {
      ComPtr<IWbemClassObject> instance;
      ULONG returned = 0;
      const HRESULT next = instances->Next(60000, 1, instance.Put(), &returned);
      if (FAILED(next)) error = next;
      if (next != WBEM_S_NO_ERROR || returned == 0) break;
      VARIANT value;
      ::VariantInit(&value);
      if (SUCCEEDED(instance->Get(L"HotFixID", 0, &value, nullptr, nullptr)) &&
          value.vt == VT_BSTR && value.bstrVal != nullptr) {
        listed.emplace_back(value.bstrVal);
      }
      ::VariantClear(&value);
    }
    if (SUCCEEDED(error)) error = S_OK;
  }
  ::CoUninitialize();
  return listed;
}

std::optional<std::string> WhyNotAllUnlisted(const std::vector<std::wstring>& hot_fix_ids) {
  static HRESULT error = S_OK;
  static const std::vector<std::wstring> listed = ListedHotFixIds(error);
  if (FAILED(error)) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(error));
    return std::string("the suite's own WMI query failed with ") + code;
  }
  for (const std::wstring& id : hot_fix_ids) {
    if (std::find(listed.begin(), listed.end(), id) != listed.end()) {
      std::string narrow;
      for (const wchar_t unit : id) narrow += static_cast<char>(unit);
      return "this machine's WMI lists " + narrow + ", so it cannot stand for an update that is not installed";
    }
  }
  return std::nullopt;
}

std::vector<std::wstring> KnownDlls() {
  std::vector<std::wstring> known;
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                      L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\KnownDLLs", 0,
                      KEY_READ, &key) != ERROR_SUCCESS) {
    return known;
  }
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD name_chars = 256;
    wchar_t data[MAX_PATH];
    DWORD data_bytes = sizeof data - sizeof(wchar_t);
    DWORD type = 0;
    if (::RegEnumValueW(key, index, name, &name_chars, nullptr, &type,
                        reinterpret_cast<BYTE*>(data), &data_bytes) != ERROR_SUCCESS) {
      break;
    }
    if (type != REG_SZ) continue;
    data[data_bytes / sizeof(wchar_t)] = L'\0';
    std::wstring library = data;
    for (wchar_t& unit : library) unit = static_cast<wchar_t>(std::towlower(unit));
    known.push_back(library);
  }
  ::RegCloseKey(key);
  return known;
}

bool SystemFixturesAllowed() {
  if (IsWine()) return true;
  wchar_t value[8] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"SYSCHECK_E2E_SYSTEM_FIXTURES", value, 8);
  return length == 1 && value[0] == L'1';
}

}  // namespace syscheck::e2e
