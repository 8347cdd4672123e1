// Libraries planted where a setup program's download folder could hold
// them: beside syscheck.exe and in the current directory, under the name of
// every library that a run of either form loads. Wine is told to prefer
// such copies to its own, as Windows prefers a copy beside the program for
// any library not on its KnownDLLs list. Each
// planted copy ends any process that loads it with kPlantedDllLoaded, so
// an answer that stays right shows that none was loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "support/credentials.h"
#include "support/layout.h"
#include "support/machine.h"
#include "support/product.h"
#include "support/system_fixtures.h"
#include "support/wine_overrides.h"

namespace syscheck::e2e {
namespace {

// What Wine's loader trace (WINEDEBUG=+loaddll) shows a run of
// "KB<number> NPC" loading, less what it loads for the program's own
// imports before any code of the tool runs (kernel32, kernelbase, msvcrt
// and Wine's ucrtbase, which Windows maps from KnownDLLs). The file-version
// form loads version.dll alone, which is among them.
const std::vector<std::wstring> kLoadedByARun = {
    L"advapi32.dll", L"combase.dll",  L"comctl32.dll", L"compstui.dll", L"dnsapi.dll",
    L"dxgi.dll",     L"gdi32.dll",    L"imm32.dll",    L"iphlpapi.dll", L"nsi.dll",
    L"ole32.dll",    L"oleaut32.dll", L"opengl32.dll", L"rpcrt4.dll",   L"sechost.dll",
    L"setupapi.dll", L"user32.dll",   L"version.dll",  L"wbemprox.dll", L"win32u.dll",
    L"wined3d.dll",  L"winspool.drv", L"ws2_32.dll",   L"zlib1.dll",
};
// The four that the tool loads itself.
const std::vector<std::wstring> kLoadedByTheTool = {L"version.dll", L"ole32.dll",
                                                    L"oleaut32.dll", L"advapi32.dll"};

// Every library of `libraries` preferred from beside the program.
std::map<std::wstring, std::wstring> PreferPlanted(const std::vector<std::wstring>& libraries) {
  std::map<std::wstring, std::wstring> orders;
  for (const std::wstring& library : libraries) {
    orders[library.substr(0, library.find_last_of(L'.'))] = L"native,builtin";
  }
  return orders;
}

class PlantedLibraryTest : public CredentialStoreTest {
 protected:
  // A copy of `product` named syscheck.exe in a folder of planted
  // libraries, run with the current directory in a second such folder.
  void Plant(const Product& product, const std::vector<std::wstring>& libraries) {
    program_folder_ = ScratchDirectory(L"planted-beside");
    current_folder_ = ScratchDirectory(L"planted-current");
    for (const std::wstring& library : libraries) {
      for (const std::wstring* folder : {&program_folder_, &current_folder_}) {
        ASSERT_TRUE(CopyInto(BuildPath(L"planted\\planted.dll"), *folder + L"\\" + library));
      }
    }
    ASSERT_TRUE(CopyInto(product.Path(), program_folder_ + L"\\syscheck.exe"));
    ASSERT_TRUE(CopyInto(BuildPath(L"tools\\plainload.exe"), program_folder_ + L"\\plainload.exe"));
    for (const wchar_t* program : {L"syscheck.exe", L"plainload.exe"}) {
      overrides_.push_back(std::make_unique<WineDllOverrides>(program, PreferPlanted(libraries)));
    }
    options_.current_directory = current_folder_;
  }

  void Expect(const std::vector<std::wstring>& arguments, DWORD exit_code) const {
    SCOPED_TRACE(Describe(arguments));
    ExpectSilentExit(
        RunCommandLine(CommandLine(program_folder_ + L"\\syscheck.exe", arguments), options_),
        exit_code);
  }

  // Every form's answers, NPC's removal included.
  void ExpectEveryAnswerRight() {
    Expect({L"DLL", L"kernel32.dll", L"(0.0.0.0,65535.65535.65535.65535)"}, kYes);
    Expect({L"DLL", L"kernel32.dll", L"(0.0.0.0,0.0.0.0)"}, kFail);
    if (SystemFixtures::Placed()) {
      Expect({L"DLL", kMidFixture, L"(1.2.30.4,1.2.30.4)"}, kYes);
      Expect({L"DLL", kMidFixture, L"(1.2.30.5,1.2.30.5)"}, kFail);
    }
    Expect({L"KB0"}, kNotInstalled);
    const StoredName removed = {kRemovedTarget, CRED_TYPE_GENERIC};
    Store(removed);
    Expect({L"KB0", L"NPC"}, kNotInstalled);
    EXPECT_FALSE(CredentialExists(removed)) << "NPC removed nothing";
  }

  std::wstring program_folder_;
  std::wstring current_folder_;
  RunOptions options_;
  std::vector<std::unique_ptr<WineDllOverrides>> overrides_;
};

TEST_F(PlantedLibraryTest, AnOrdinaryLoadWouldTakeThePlantedCopy) {
  // The control: without it the other tests would prove nothing. Windows
  // never loads a library of its KnownDLLs list from beside a program.
  Plant(kShipped, kLoadedByARun);
  const std::vector<std::wstring> known = KnownDlls();
  for (const std::wstring& library : kLoadedByARun) {
    if (std::find(known.begin(), known.end(), library) != known.end()) continue;
    SCOPED_TRACE(Narrow(library));
    const RunResult result =
        RunCommandLine(CommandLine(program_folder_ + L"\\plainload.exe", {library}), options_);
    EXPECT_EQ(Hex(result.exit_code), Hex(kPlantedDllLoaded));
  }
}

TEST_F(PlantedLibraryTest, NoneIsLoadedByTheShippedTool) {
  Plant(kShipped, kLoadedByARun);
  ExpectEveryAnswerRight();
}

TEST_F(PlantedLibraryTest, TheOldLoadersPathTakesItsLibrariesFromTheSystemDirectory) {
  // Without the loader's search flags, the tool loads its four libraries by
  // full path. What those load in turn is protected only by the process's
  // narrowed search, which on such a loader takes out the current
  // directory alone: the other planted names are the shipped tool's test.
  Plant(kOldLoader, kLoadedByTheTool);
  ExpectEveryAnswerRight();
}

class UnloadableLibraryTest : public ProductTest {};

TEST_P(UnloadableLibraryTest, IsAPlatformFailureOfTheUpdateForm) {
  if (!IsWine()) GTEST_SKIP() << "only Wine can be told that a system library is missing";
  const ExpectedAnswer any_version = {
      {L"DLL", L"kernel32.dll", L"(0.0.0.0,65535.65535.65535.65535)"}, kFail};
  const struct {
    const wchar_t* library;
    ExpectedAnswer answer;
  } cases[] = {
      // The loader's own code, which the README gives no other meaning.
      {L"oleaut32", {{L"KB0"}, kModNotFound}},
      {L"ole32", {{L"KB0"}, kModNotFound}},
      // The file-version form cannot read the version.
      {L"version", any_version},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.library));
    const WineDllOverrides missing(L"syscheck.exe", {{c.library, L""}});
    ExpectAnswer(product(), c.answer.arguments, c.answer.exit_code);
  }
}

SYSCHECK_E2E_FOR_EACH_PRODUCT(UnloadableLibraryTest);

}  // namespace
}  // namespace syscheck::e2e
