#ifndef SYSCHECK_PLATFORM_WIN32_WIN32_PLATFORM_H_
#define SYSCHECK_PLATFORM_WIN32_WIN32_PLATFORM_H_

// The product's Platform: the real Win32, COM and WMI calls. Built only for
// Windows. Every call goes through the Kernel32 table it is given, or
// through a function or COM object that that table led to, so a test can
// watch and answer each one. Include the core's headers before this one:
// see support/result.h.

#include "platform/platform.h"
#include "platform/win32/function_tables.h"

namespace syscheck::win32 {

class Win32Platform final : public Platform {
 public:
  explicit Win32Platform(const Kernel32& kernel32)
      : kernel32_(kernel32), version_(kernel32), com_(kernel32), credentials_(kernel32) {}
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  HRESULT CoInitializeEx() override;
  void CoUninitialize() override;

  std::uint32_t GetSystemDirectoryW(WideChar* buffer,
                                    std::uint32_t capacity) override;
  std::uint32_t GetFileVersionInfoSizeW(const WideChar* path) override;
  void* AllocateVersionBuffer(std::size_t bytes) override;
  void FreeVersionBuffer(void* buffer) override;
  bool GetFileVersionInfoW(const WideChar* path, std::uint32_t size,
                           void* buffer) override;
  bool VerQueryValueW(const void* buffer, const void** block,
                      std::uint32_t* length) override;

  bool GetVersionExW(std::uint32_t* major) override;
  bool CredEnumerateW(std::uint32_t flags, std::uint32_t* count,
                      CredentialArray** credentials) override;
  CredentialView CredentialAt(const CredentialArray* credentials,
                              std::uint32_t index) override;
  void CredDeleteW(const WideChar* target_name, std::uint32_t type) override;
  void CredFree(CredentialArray* credentials) override;

  ComString* SysAllocString(const WideChar* text) override;
  void SysFreeString(ComString* text) override;
  HRESULT CoInitializeSecurity() override;
  HRESULT CoCreateInstance(WbemLocator** locator) override;
  HRESULT ConnectServer(WbemLocator* locator, ComString* network_resource,
                        WbemServices** services) override;
  HRESULT CoSetProxyBlanket(WbemServices* services) override;
  HRESULT ExecQuery(WbemServices* services, ComString* language,
                    ComString* query, std::int32_t flags,
                    WbemEnumerator** enumerator) override;
  HRESULT Next(WbemEnumerator* enumerator, std::int32_t timeout_ms,
               std::uint32_t count, WbemObject** object,
               std::uint32_t* returned) override;
  void Release(ComInterface* object) override;

 private:
  const Kernel32& kernel32_;
  // Each table is bound by the first call of the form that needs it.
  VersionFunctions version_;
  ComFunctions com_;
  CredentialFunctions credentials_;
};

}  // namespace syscheck::win32

#endif  // SYSCHECK_PLATFORM_WIN32_WIN32_PLATFORM_H_
