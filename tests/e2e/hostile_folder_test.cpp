// A copy of syscheck.exe in a folder where DLLs named like the libraries it
// loads at run time have been planted, as in a download folder. Wine is told
// to prefer such DLLs; the answers must stay those of the system's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/wine_harness.h"

namespace syscheck::e2e {
namespace {

constexpr std::uint32_t kPlantedDllLoaded = 0x00BADD11;
const std::vector<std::string> kPlanted = {"version", "ole32", "oleaut32", "advapi32"};

class HostileFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = wine_.ScratchDirectory("hostile-folder");
    for (const std::string& name : kPlanted) {
      std::filesystem::copy_file(wine_.windows_build() / "planted" / (name + ".dll"),
                                 folder_ / (name + ".dll"));
    }
    // Named as the tool, so the prefix's settings for syscheck.exe apply.
    std::filesystem::copy_file(wine_.windows_build() / "syscheck.exe", folder_ / "syscheck.exe");
    std::filesystem::copy_file(wine_.windows_build() / "tools" / "plainload.exe",
                               folder_ / "plainload.exe");
    wine_.PreferDllsBesideTheProgram(kPlanted);
  }

  Wine wine_;
  std::filesystem::path folder_;
};

TEST_F(HostileFolderTest, PlantedDllsWouldBeLoadedTheOrdinaryWay) {
  // Without this the other test would prove nothing.
  for (const std::string& name : kPlanted) {
    SCOPED_TRACE(name);
    const RunResult result =
        wine_.Run(Wine::WindowsPath(folder_ / "plainload.exe"), {Utf16(name + ".dll")});
    EXPECT_EQ(Hex(result.exit_code), Hex(kPlantedDllLoaded));
  }
}

TEST_F(HostileFolderTest, AnswersStayRight) {
  const ExpectedAnswer cases[] = {
      {{u"DLL", u"kernel32.dll", u"(0.0.0.0,65535.65535.65535.65535)"}, 0},
      {{u"DLL", u"scfix_mid.dll", u"(1.2.30.4,1.2.30.4)"}, 0},
      {{u"DLL", u"scfix_mid.dll", u"(1.2.30.5,1.2.30.5)"}, 0x80004005},
      {{u"KB1234567"}, 0},
      {{u"KB7654321"}, 1},
      {{u"KB1234567", u"NPC"}, 0},
  };
  for (const ExpectedAnswer& c : cases) {
    SCOPED_TRACE(Describe(c.arguments));
    ExpectSilentExit(wine_.Run(Wine::WindowsPath(folder_ / "syscheck.exe"), c.arguments),
                     c.exit_code);
  }
}

}  // namespace
}  // namespace syscheck::e2e
