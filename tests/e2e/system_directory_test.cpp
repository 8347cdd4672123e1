// Which system directory the file-version form reads: the one that a
// 32-bit process sees. Its name is <Windows>\System32 everywhere. On 32-bit
// Windows that is the folder itself; on 64-bit Windows WOW64 redirects the
// name to SysWOW64, so a file that only the 64-bit System32 holds is
// missing to the tool, and of a file in both the 32-bit copy's version is
// the one read.
#include <gtest/gtest.h>

#include <cwctype>

#include "support/layout.h"
#include "support/machine.h"
#include "support/product.h"
#include "support/system_fixtures.h"

namespace syscheck::e2e {
namespace {

std::wstring Lower(std::wstring text) {
  for (wchar_t& unit : text) unit = static_cast<wchar_t>(std::towlower(unit));
  return text;
}

bool FileExists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The folder that WOW64 keeps 32-bit system files in; empty, with the
// error in `error`, where there is none.
std::wstring Wow64Directory(DWORD& error) {
  wchar_t path[MAX_PATH] = {};
  const UINT length = ::GetSystemWow64DirectoryW(path, MAX_PATH);
  error = length == 0 ? ::GetLastError() : ERROR_SUCCESS;
  return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

// A fixture copied under a name of its own into the 32-bit view of the
// system directory, the native System32, or both, and removed again.
class SystemDirectoryViewTest : public ProductTest {
 protected:
  void TearDown() override {
    for (const std::wstring& path : placed_32_) RemoveFile(path);
    const RedirectionOff off;
    for (const std::wstring& path : placed_native_) RemoveFile(path);
  }

  void PlaceIn32BitView(const std::wstring& fixture, const std::wstring& name) {
    const std::wstring target = SystemDirectory() + L"\\" + name;
    placed_32_.push_back(target);
    ASSERT_TRUE(CopyInto(BuildPath(L"fixtures\\" + fixture), target))
        << Narrow(target) << ": error " << ::GetLastError();
  }

  void PlaceInNativeSystem32(const std::wstring& fixture, const std::wstring& name) {
    const RedirectionOff off;
    ASSERT_TRUE(off.ok()) << "WOW64 refused to turn the file-system redirection off";
    const std::wstring target = NativeSystemDirectory() + L"\\" + name;
    placed_native_.push_back(target);
    ASSERT_TRUE(CopyInto(BuildPath(L"fixtures\\" + fixture), target))
        << Narrow(target) << ": error " << ::GetLastError();
  }

 private:
  std::vector<std::wstring> placed_32_;
  std::vector<std::wstring> placed_native_;
};

TEST_P(SystemDirectoryViewTest, OnWow64TheToolReadsSysWow64) {
  if (!IsWow64()) GTEST_SKIP() << "this is 32-bit Windows, which has no WOW64 redirection";
  SYSCHECK_E2E_REQUIRE_SYSTEM_FIXTURES();
  EXPECT_EQ(Lower(SystemDirectory()), Lower(NativeSystemDirectory()))
      << "a 32-bit process names the system directory System32 on 64-bit Windows too";
  DWORD error = 0;
  const std::wstring wow64_directory = Wow64Directory(error);
  ASSERT_EQ(Lower(LeafOf(wow64_directory)), L"syswow64") << "GetSystemWow64DirectoryW: " << error;

  // Only the 64-bit System32 holds it: missing to the 32-bit tool.
  const std::wstring native_only = L"syscheck_e2e_native_only.dll";
  PlaceInNativeSystem32(kMidFixture, native_only);
  ASSERT_FALSE(FileExists(SystemDirectory() + L"\\" + native_only))
      << "the fixture placed in the native System32 shows in the 32-bit view";
  Expect({L"DLL", native_only, L"(0.0.0.0,65535.65535.65535.65535)"}, kFail);

  // Both hold one: 0.0.0.0 in SysWOW64, 65535.65535.65535.65535 in System32.
  const std::wstring both = L"syscheck_e2e_both_views.dll";
  PlaceIn32BitView(kZeroFixture, both);
  PlaceInNativeSystem32(kMaxFixture, both);
  {
    const RedirectionOff off;
    ASSERT_TRUE(FileExists(wow64_directory + L"\\" + both))
        << "the copy placed through the 32-bit view did not land in SysWOW64";
  }
  Expect({L"DLL", both, L"(0.0.0.0,0.0.0.0)"}, kYes);
  Expect({L"DLL", both, L"(65535.65535.65535.65535,65535.65535.65535.65535)"}, kFail);
}

TEST_P(SystemDirectoryViewTest, OnA32BitSystemTheToolReadsSystem32) {
  if (IsWow64()) GTEST_SKIP() << "this is 64-bit Windows, where the tool runs through WOW64";
  SYSCHECK_E2E_REQUIRE_SYSTEM_FIXTURES();
  EXPECT_EQ(Lower(SystemDirectory()), Lower(NativeSystemDirectory()));
  DWORD error = 0;
  EXPECT_EQ(Wow64Directory(error), L"") << "32-bit Windows has no SysWOW64";
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
  const std::wstring name = L"syscheck_e2e_plain_view.dll";
  PlaceInNativeSystem32(kMaxFixture, name);
  Expect({L"DLL", name, L"(65535.65535.65535.65535,65535.65535.65535.65535)"}, kYes);
  Expect({L"DLL", name, L"(0.0.0.0,65535.65535.65535.65534)"}, kFail);
}

SYSCHECK_E2E_FOR_EACH_PRODUCT(SystemDirectoryViewTest);

}  // namespace
}  // namespace syscheck::e2e
