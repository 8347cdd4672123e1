#include "platform/win32/win32_platform.h"

#include <wbemcli.h>

#include "platform/win32/wide.h"

namespace syscheck::win32 {
namespace {

static_assert(sizeof(OSVERSIONINFOW) == 276);
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);
static_assert(offsetof(VS_FIXEDFILEINFO, dwFileVersionMS) == 8);
static_assert(offsetof(VS_FIXEDFILEINFO, dwFileVersionLS) == 12);

// {4590F811-1D3A-11D0-891F-00AA004B2E24}
constexpr CLSID kClsidWbemLocator = {
    0x4590F811, 0x1D3A, 0x11D0, {0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
// {DC12A687-737F-11CF-884D-00AA004B2E24}
constexpr IID kIidWbemLocator = {
    0xDC12A687, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};

}  // namespace

// --- COM apartment ---------------------------------------------------------

HRESULT Win32Platform::CoInitializeEx() {
  // The update form binds all of its COM functions here, before the first
  // of them is needed; a library that cannot be had ends the run with the
  // loader's own code.
  if (!com_.Bind()) {
    return LoadFailureAsResult(kernel32_);
  }
  return com_.initialize(nullptr, COINIT_MULTITHREADED);
}

// The calls below that use a table without binding it come only after the
// call that bound it succeeded: the core leaves the apartment, makes and
// frees COM strings only after CoInitializeEx succeeded; queries the root
// block only after GetFileVersionInfoW succeeded; deletes and frees
// credentials only from a successful enumeration. So they check nothing.
void Win32Platform::CoUninitialize() { com_.uninitialize(); }

// --- System-file version ---------------------------------------------------

std::uint32_t Win32Platform::GetSystemDirectoryW(WideChar* buffer,
                                                 std::uint32_t capacity) {
  const UINT length = kernel32_.get_system_directory(Wide(buffer), capacity);
  // A length not below the capacity is the size the path would need.
  return length < capacity ? length : 0;
}

std::uint32_t Win32Platform::GetFileVersionInfoSizeW(const WideChar* path) {
  // A version.dll that cannot be had leaves the version unreadable, which
  // the check answers with E_FAIL.
  if (!version_.Bind()) {
    return 0;
  }
  DWORD unused_handle = 0;
  return version_.get_size(Wide(path), &unused_handle);
}

void* Win32Platform::AllocateVersionBuffer(std::size_t bytes) {
  return kernel32_.heap_alloc(kernel32_.get_process_heap(), 0, bytes);
}

void Win32Platform::FreeVersionBuffer(void* buffer) {
  kernel32_.heap_free(kernel32_.get_process_heap(), 0, buffer);
}

bool Win32Platform::GetFileVersionInfoW(const WideChar* path,
                                        std::uint32_t size, void* buffer) {
  return version_.bound() && version_.get_info(Wide(path), 0, size, buffer) != FALSE;
}

bool Win32Platform::VerQueryValueW(const void* buffer, const void** block,
                                   std::uint32_t* length) {
  void* found = nullptr;
  UINT found_length = 0;
  if (version_.query_value(buffer, L"\\", &found, &found_length) == FALSE) {
    return false;
  }
  *block = found;
  *length = found_length;
  return true;
}

// --- Stored credentials ----------------------------------------------------

bool Win32Platform::GetVersionExW(std::uint32_t* major) {
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof info;
  if (kernel32_.get_version_ex(&info) == FALSE) {
    *major = 0;
    return false;
  }
  *major = info.dwMajorVersion;
  return true;
}

bool Win32Platform::CredEnumerateW(std::uint32_t flags, std::uint32_t* count,
                                   CredentialArray** credentials) {
  *count = 0;
  *credentials = nullptr;
  if (!credentials_.Bind()) {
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

CredentialView Win32Platform::CredentialAt(const CredentialArray* credentials,
                                           std::uint32_t index) {
  const CREDENTIALW* credential =
      reinterpret_cast<const PCREDENTIALW*>(credentials)[index];
  return {reinterpret_cast<const WideChar*>(credential->TargetName),
          credential->Type};
}

void Win32Platform::CredDeleteW(const WideChar* target_name, std::uint32_t type) {
  credentials_.remove(Wide(target_name), type, 0);
}

void Win32Platform::CredFree(CredentialArray* credentials) { credentials_.free(credentials); }

// --- WMI -------------------------------------------------------------------

ComString* Win32Platform::SysAllocString(const WideChar* text) {
  return reinterpret_cast<ComString*>(com_.alloc_string(Wide(text)));
}

void Win32Platform::SysFreeString(ComString* text) {
  com_.free_string(reinterpret_cast<BSTR>(text));
}

HRESULT Win32Platform::CoInitializeSecurity() {
  return com_.initialize_security(
      nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
      RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
}

HRESULT Win32Platform::CoCreateInstance(WbemLocator** locator) {
  return com_.create_instance(kClsidWbemLocator, nullptr, CLSCTX_INPROC_SERVER,
                              kIidWbemLocator, reinterpret_cast<void**>(locator));
}

HRESULT Win32Platform::ConnectServer(WbemLocator* locator,
                                     ComString* network_resource,
                                     WbemServices** services) {
  return reinterpret_cast<IWbemLocator*>(locator)->ConnectServer(
      reinterpret_cast<BSTR>(network_resource), nullptr, nullptr, nullptr, 0,
      nullptr, nullptr, reinterpret_cast<IWbemServices**>(services));
}

HRESULT Win32Platform::CoSetProxyBlanket(WbemServices* services) {
  return com_.set_proxy_blanket(reinterpret_cast<IUnknown*>(services),
                                RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                                RPC_C_AUTHN_LEVEL_CALL,
                                RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
}

HRESULT Win32Platform::ExecQuery(WbemServices* services, ComString* language,
                                 ComString* query, std::int32_t flags,
                                 WbemEnumerator** enumerator) {
  return reinterpret_cast<IWbemServices*>(services)->ExecQuery(
      reinterpret_cast<BSTR>(language), reinterpret_cast<BSTR>(query), flags,
      nullptr, reinterpret_cast<IEnumWbemClassObject**>(enumerator));
}

HRESULT Win32Platform::Next(WbemEnumerator* enumerator, std::int32_t timeout_ms,
                            std::uint32_t count, WbemObject** object,
                            std::uint32_t* returned) {
  ULONG returned_count = 0;
  const HRESULT result =
      reinterpret_cast<IEnumWbemClassObject*>(enumerator)->Next(
          timeout_ms, count, reinterpret_cast<IWbemClassObject**>(object),
          &returned_count);
  *returned = returned_count;
  return result;
}

void Win32Platform::Release(ComInterface* object) {
  reinterpret_cast<IUnknown*>(object)->Release();
}

}  // namespace syscheck::win32
