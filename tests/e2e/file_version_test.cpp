// The file-version form against real version resources: fixture DLLs that
// prepare_prefix.sh placed in the prefix's 32-bit system directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/wine_harness.h"

namespace syscheck::e2e {
namespace {

constexpr std::uint32_t kFail = 0x80004005;

TEST(FileVersionTest, AnswersFromTheFixturesVersions) {
  const Wine wine;
  struct Case {
    std::u16string file;
    std::vector<std::u16string> ranges;
    std::uint32_t exit_code;
  };
  const Case cases[] = {
      // scfix_mid.dll is 1.2.30.4.
      {u"scfix_mid.dll", {u"(1.2.0.0,1.2.99.999)"}, 0},
      {u"scfix_mid.dll", {u"(1.2.30.4,1.2.30.4)"}, 0},
      {u"scfix_mid.dll", {u"(1.2.31.0,1.2.99.999)"}, kFail},
      {u"scfix_mid.dll", {u"(1.0.0.0,2.0.0.0)"}, kFail},  // minor 2 outside 0 to 0
      {u"scfix_mid.dll", {u"(1.0.0.0,2.9.99.9)"}, 0},
      {u"scfix_mid.dll", {u"(2.0.0.0,3.0.0.0)", u"(0.0.0.0,1.1.0.0)"}, kFail},
      {u"scfix_mid.dll", {u"(2.0.0.0,3.0.0.0)", u"(1.2.30.4,1.2.30.4)"}, 0},
      {u"scfix_mid.dll", {u"(1.2.30.4,1.2.30.4)", u"()"}, 0},
      {u"SCFIX_MID.DLL", {u"(1.2.30.4,1.2.30.4)"}, 0},  // Windows names ignore case
      {u"scfix_mid.dll", {u"(1.2.30.4.1.2.30.4)"}, 0},
      {u"scfix_mid.dll", {u"(-1.-1.-1.-1,70000.70000.70000.70000)"}, 0},
      // Ranges that cannot be read hold nothing, and the next one is tried.
      {u"scfix_mid.dll", {u"()"}, kFail},
      {u"scfix_mid.dll", {u"(1.2.3,4.5.6)"}, kFail},
      {u"scfix_mid.dll", {u"(1.2.3.4)"}, kFail},
      {u"scfix_mid.dll", {u"(1.2.3.4)", u"(1.2.30.4,1.2.30.4)"}, 0},
      // The bounds of the four parts.
      {u"scfix_zero.dll", {u"(0.0.0.0,0.0.0.0)"}, 0},
      {u"scfix_zero.dll", {u"(0.0.0.1,9.9.9.9)"}, kFail},
      {u"scfix_max.dll", {u"(65535.65535.65535.65535,65535.65535.65535.65535)"}, 0},
      {u"scfix_max.dll", {u"(0.0.0.0,65535.65535.65535.65534)"}, kFail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe({c.file}) + Describe(c.ranges));
    std::vector<std::u16string> arguments = {u"DLL", c.file};
    arguments.insert(arguments.end(), c.ranges.begin(), c.ranges.end());
    ExpectSilentExit(wine.Syscheck(arguments), c.exit_code);
  }
}

TEST(FileVersionTest, NoReadableVersionFailsWhateverTheRange) {
  const Wine wine;
  const std::u16string anything = u"(-1.-1.-1.-1,70000.70000.70000.70000)";
  const std::u16string cases[] = {
      u"scfix_unversioned.dll",  // a system file without a version resource
      u"scfix_missing.dll",
      u"",                       // the system directory itself
      u"..\\scfix_mid.dll",      // C:\windows, where no such file is
  };
  for (const std::u16string& file : cases) {
    SCOPED_TRACE(std::string(file.begin(), file.end()));
    ExpectSilentExit(wine.Syscheck({u"DLL", file, anything}), kFail);
  }
}

TEST(FileVersionTest, NamesWithFurtherComponentsAreRelativeToTheSystemDirectory) {
  const Wine wine;
  const std::u16string system_directory = wine.SystemDirectory();
  const std::u16string leaf = system_directory.substr(system_directory.rfind(u'\\') + 1);
  const std::u16string cases[] = {
      u"..\\" + leaf + u"\\scfix_mid.dll",
      u".\\scfix_mid.dll",
      u"..\\..\\windows\\" + leaf + u"\\scfix_mid.dll",
  };
  for (const std::u16string& file : cases) {
    SCOPED_TRACE(std::string(file.begin(), file.end()));
    ExpectSilentExit(wine.Syscheck({u"DLL", file, u"(1.2.30.4,1.2.30.4)"}), 0);
  }
}

TEST(FileVersionTest, PathOfMoreThan259UnitsOpensNoFile) {
  const Wine wine;
  // The longest name that fits: directory, backslash and name make 259.
  const std::size_t longest = 259 - wine.SystemDirectory().size() - 1;
  const std::string fits(longest, 'f');
  // One unit more. Cut to 259 units it would name the file above, which
  // holds the version asked for; it must not be the answer.
  const std::string too_long = fits + "x";
  const std::filesystem::path system_directory = wine.SystemDirectoryOnUnix();
  for (const std::string& name : {fits, too_long}) {
    std::filesystem::copy_file(system_directory / "scfix_mid.dll", system_directory / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  struct Case {
    std::string name;
    std::uint32_t exit_code;
  };
  const Case cases[] = {{fits, 0}, {too_long, kFail}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.name.size()) + "-unit name");
    ExpectSilentExit(wine.Syscheck({u"DLL", Utf16(c.name), u"(1.2.30.4,1.2.30.4)"}), c.exit_code);
  }
  for (const std::string& name : {fits, too_long}) std::filesystem::remove(system_directory / name);
}

}  // namespace
}  // namespace syscheck::e2e
