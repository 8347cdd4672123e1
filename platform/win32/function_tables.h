#ifndef SYSCHECK_PLATFORM_WIN32_FUNCTION_TABLES_H_
#define SYSCHECK_PLATFORM_WIN32_FUNCTION_TABLES_H_

// The functions of the libraries that the tool binds at run time, one table
// per library group, so that each form loads only what it uses and the
// program's load-time imports stay kernel32 and msvcrt.

#include "platform/win32/system_library.h"

#include <objbase.h>
#include <oleauto.h>
#include <wincred.h>
#include <winver.h>

namespace syscheck::win32 {

// What every table shares: its functions are bound once, on the first
// Bind() that finds them all, and the table remembers that they were. Its
// libraries are loaded through the Kernel32 table it is given.
class FunctionTable {
 public:
  // Binds every function of the table; false, with the last error set,
  // while one of them or its library is missing.
  bool Bind() {
    if (!bound_) {
      bound_ = BindAll();
    }
    return bound_;
  }
  // True once Bind() has succeeded, so that every function can be called.
  bool bound() const { return bound_; }

 protected:
  FunctionTable() = default;
  FunctionTable(const FunctionTable&) = delete;
  FunctionTable& operator=(const FunctionTable&) = delete;
  ~FunctionTable() = default;

 private:
  virtual bool BindAll() = 0;

  bool bound_ = false;
};

// From version.dll, for the file-version form.
class VersionFunctions final : public FunctionTable {
 public:
  explicit VersionFunctions(const Kernel32& kernel32) : library_(kernel32, u"version.dll") {}
  decltype(::GetFileVersionInfoSizeW)* get_size = nullptr;
  decltype(::GetFileVersionInfoW)* get_info = nullptr;
  decltype(::VerQueryValueW)* query_value = nullptr;

 private:
  bool BindAll() override {
    return library_.Bind("GetFileVersionInfoSizeW", get_size) &&
           library_.Bind("GetFileVersionInfoW", get_info) &&
           library_.Bind("VerQueryValueW", query_value);
  }

  SystemLibrary library_;
};

// From ole32.dll and oleaut32.dll, for the update form.
class ComFunctions final : public FunctionTable {
 public:
  explicit ComFunctions(const Kernel32& kernel32)
      : ole32_(kernel32, u"ole32.dll"), oleaut32_(kernel32, u"oleaut32.dll") {}
  decltype(::CoInitializeEx)* initialize = nullptr;
  decltype(::CoUninitialize)* uninitialize = nullptr;
  decltype(::CoInitializeSecurity)* initialize_security = nullptr;
  decltype(::CoCreateInstance)* create_instance = nullptr;
  decltype(::CoSetProxyBlanket)* set_proxy_blanket = nullptr;
  decltype(::SysAllocString)* alloc_string = nullptr;
  decltype(::SysFreeString)* free_string = nullptr;

 private:
  bool BindAll() override {
    return ole32_.Bind("CoInitializeEx", initialize) &&
           ole32_.Bind("CoUninitialize", uninitialize) &&
           ole32_.Bind("CoInitializeSecurity", initialize_security) &&
           ole32_.Bind("CoCreateInstance", create_instance) &&
           ole32_.Bind("CoSetProxyBlanket", set_proxy_blanket) &&
           oleaut32_.Bind("SysAllocString", alloc_string) &&
           oleaut32_.Bind("SysFreeString", free_string);
  }

  SystemLibrary ole32_;
  SystemLibrary oleaut32_;
};

// From advapi32.dll, for the credential removal.
class CredentialFunctions final : public FunctionTable {
 public:
  explicit CredentialFunctions(const Kernel32& kernel32) : library_(kernel32, u"advapi32.dll") {}
  decltype(::CredEnumerateW)* enumerate = nullptr;
  decltype(::CredDeleteW)* remove = nullptr;
  decltype(::CredFree)* free = nullptr;

 private:
  bool BindAll() override {
    return library_.Bind("CredEnumerateW", enumerate) &&
           library_.Bind("CredDeleteW", remove) &&
           library_.Bind("CredFree", free);
  }

  SystemLibrary library_;
};

}  // namespace syscheck::win32

#endif  // SYSCHECK_PLATFORM_WIN32_FUNCTION_TABLES_H_
