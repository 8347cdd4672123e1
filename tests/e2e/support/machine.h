#ifndef SYSCHECK_TESTS_E2E_SUPPORT_MACHINE_H_
#define SYSCHECK_TESTS_E2E_SUPPORT_MACHINE_H_

// What the suite learns of the machine it runs on, through code of its own
// that shares nothing with the tool's, so that every expectation holds on
// Windows and under Wine alike.

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace syscheck::e2e {

// True under Wine, which ntdll tells by exporting wine_get_version.
bool IsWine();

// The system directory of this 32-bit process: SysWOW64's contents on
// 64-bit Windows, through the file-system redirection that syscheck.exe
// sees too.
std::wstring SystemDirectory();

// True when this 32-bit process runs on 64-bit Windows, through WOW64.
bool IsWow64();

// The system directory of 64-bit Windows' own programs, "<Windows
// directory>\System32", as this process names it. Under WOW64 the
// file-system redirection maps that name to SysWOW64 for this process and
// for syscheck.exe alike; a RedirectionOff reaches the real one.
std::wstring NativeSystemDirectory();

// For as long as it lives, WOW64's file-system redirection is off on this
// thread, so that NativeSystemDirectory() names the real System32. Without
// WOW64 it does nothing.
class RedirectionOff {
 public:
  RedirectionOff();
  RedirectionOff(const RedirectionOff&) = delete;
  RedirectionOff& operator=(const RedirectionOff&) = delete;
  ~RedirectionOff();
  // False when WOW64 refused to turn the redirection off.
  bool ok() const { return ok_; }

 private:
  void* state_ = nullptr;
  bool active_ = false;
  bool ok_ = true;
};

// The file version of the file at `path`, major to revision; nullopt when
// it has none.
std::optional<std::array<std::uint16_t, 4>> FileVersionOf(const std::wstring& path);

// The HotFixID of every Win32_QuickFixEngineering instance that WMI lists;
// `error` receives the first failing step's code, or S_OK.
std::vector<std::wstring> ListedHotFixIds(HRESULT& error);

// Why `hot_fix_ids` cannot stand for updates that are not installed here:
// the first of them that this machine's WMI lists, or the failure of the
// suite's own query (asked once per run); nullopt when none is listed.
std::optional<std::string> WhyNotAllUnlisted(const std::vector<std::wstring>& hot_fix_ids);

// The libraries that Windows maps from its KnownDLLs list, lower case:
// never searched for beside a program. Empty under Wine.
std::vector<std::wstring> KnownDlls();

// Whether the suite may place its fixture files in the system directory:
// always under Wine, and on Windows only with SYSCHECK_E2E_SYSTEM_FIXTURES=1.
bool SystemFixturesAllowed();

}  // namespace syscheck::e2e

#endif  // SYSCHECK_TESTS_E2E_SUPPORT_MACHINE_H_
