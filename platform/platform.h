#ifndef SYSCHECK_PLATFORM_PLATFORM_H_
#define SYSCHECK_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>

#include "support/result.h"
#include "support/wide_char.h"

namespace syscheck {

// Opaque handles for what the platform lends the core. The core never looks
// inside them; it only hands them back to the Platform that made them.
struct ComString;       // a BSTR
struct ComInterface {}; // any COM interface pointer
struct WbemLocator : ComInterface {};
struct WbemServices : ComInterface {};
struct WbemEnumerator : ComInterface {};
struct WbemObject : ComInterface {};
struct CredentialArray;  // the array CredEnumerateW returns

// The two fields of a stored credential that the core reads.
struct CredentialView {
  const WideChar* target_name;
  std::uint32_t type;
};

// Everything the core needs of Windows. Exactly one implementation is built
// into the product; the tests use a recording fake. Every method stands for
// one platform call; values that the core passes are the call's own values,
// and values fixed by the tool's design are filled in by the implementation.
class Platform {
 public:
  virtual ~Platform() = default;

  // --- COM apartment -------------------------------------------------------

  // Joins a multithreaded COM apartment on this thread; S_OK or S_FALSE on
  // success, the platform's failure code otherwise.
  virtual HRESULT CoInitializeEx() = 0;

  // Leaves the apartment that a successful CoInitializeEx joined.
  virtual void CoUninitialize() = 0;

  // --- System-file version -------------------------------------------------

  // Writes the system directory, terminated and without a trailing
  // backslash, into `buffer` and returns its length; returns 0 on failure or
  // when it does not fit, and then `buffer` holds nothing usable.
  virtual std::uint32_t GetSystemDirectoryW(WideChar* buffer,
                                            std::uint32_t capacity) = 0;

  // Returns the byte size of the version information of the file at `path`,
  // or 0 when the file is missing or has none.
  virtual std::uint32_t GetFileVersionInfoSizeW(const WideChar* path) = 0;

  // Returns a heap block of `bytes` bytes, or null when it cannot be had.
  virtual void* AllocateVersionBuffer(std::size_t bytes) = 0;

  // Gives back a block from AllocateVersionBuffer.
  virtual void FreeVersionBuffer(void* buffer) = 0;

  // Fills `buffer` (`size` bytes) with the version information of the file
  // at `path`; false on failure, and then `buffer` holds nothing usable.
  virtual bool GetFileVersionInfoW(const WideChar* path, std::uint32_t size,
                                   void* buffer) = 0;

  // Sets *block and *length to the root block ("\") inside `buffer`; false
  // on failure, and then neither output is meaningful.
  virtual bool VerQueryValueW(const void* buffer, const void** block,
                              std::uint32_t* length) = 0;

  // --- Stored credentials --------------------------------------------------

  // Sets *major to the platform's major version; false on failure, and then
  // *major is 0.
  virtual bool GetVersionExW(std::uint32_t* major) = 0;

  // Enumerates the user's credentials with `flags`; true with *count and
  // *credentials filled on success, false with *count 0 and *credentials
  // null on failure.
  virtual bool CredEnumerateW(std::uint32_t flags, std::uint32_t* count,
                              CredentialArray** credentials) = 0;

  // Reads element `index` (below the enumerated count) of `credentials`.
  virtual CredentialView CredentialAt(const CredentialArray* credentials,
                                      std::uint32_t index) = 0;

  // Deletes the credential with exactly this target name and type; its
  // outcome is not reported, since no caller acts on it.
  virtual void CredDeleteW(const WideChar* target_name, std::uint32_t type) = 0;

  // Releases the whole result of one successful CredEnumerateW.
  virtual void CredFree(CredentialArray* credentials) = 0;

  // --- WMI -----------------------------------------------------------------

  // Returns a new COM string holding a copy of `text`, or null when memory
  // runs out.
  virtual ComString* SysAllocString(const WideChar* text) = 0;

  // Frees a string from SysAllocString.
  virtual void SysFreeString(ComString* text) = 0;

  // Sets the process-wide COM security to default authentication and
  // impersonation; the platform's code, success or failure.
  virtual HRESULT CoInitializeSecurity() = 0;

  // Creates the in-process WbemLocator and fills *locator with its
  // IWbemLocator; on failure *locator stays null.
  virtual HRESULT CoCreateInstance(WbemLocator** locator) = 0;

  // Connects to the local namespace `network_resource` with the process's own
  // identity and fills *services; on failure *services stays null.
  virtual HRESULT ConnectServer(WbemLocator* locator,
                                ComString* network_resource,
                                WbemServices** services) = 0;

  // Sets NTLM authentication at call level with impersonation on the proxy
  // of `services`; the platform's code.
  virtual HRESULT CoSetProxyBlanket(WbemServices* services) = 0;

  // Runs `query` in `language` with `flags` and fills *enumerator; on
  // failure *enumerator stays null.
  virtual HRESULT ExecQuery(WbemServices* services, ComString* language,
                            ComString* query, std::int32_t flags,
                            WbemEnumerator** enumerator) = 0;

  // Waits at most `timeout_ms` for up to `count` objects; fills *object and
  // *returned as far as objects arrived, and returns the wait's code.
  virtual HRESULT Next(WbemEnumerator* enumerator, std::int32_t timeout_ms,
                       std::uint32_t count, WbemObject** object,
                       std::uint32_t* returned) = 0;

  // Releases one reference to a non-null interface pointer.
  virtual void Release(ComInterface* object) = 0;
};

}  // namespace syscheck

#endif  // SYSCHECK_PLATFORM_PLATFORM_H_
