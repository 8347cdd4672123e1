// The command line of the real syscheck.exe under Wine: rejected lines end
// with E_INVALIDARG and print nothing; accepted ones reach their check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/wine_harness.h"

namespace syscheck::e2e {
namespace {

constexpr std::uint32_t kInvalidArg = 0x80070057;

TEST(CommandLineTest, RejectedLinesEndWithInvalidArgAndPrintNothing) {
  const Wine wine;
  const std::vector<std::u16string> cases[] = {
      {},
      {u"KB"},
      {u"kb1234567"},
      {u"Kb1234567"},
      {u"K"},
      {u""},
      {u"KB", u"NPC"},
      {u"KB1234567", u"NPC", u"extra"},
      {u"DLL"},
      {u"DLL", u"kernel32.dll"},
      {u"dll", u"kernel32.dll", u"(0.0.0.0,65535.65535.65535.65535)"},
      {u"DLLX", u"kernel32.dll", u"(0.0.0.0,65535.65535.65535.65535)"},
      {u"DLL", u"kernel32.dll", u"0.0.0.0,65535.65535.65535.65535"},
      {u"DLL", u"kernel32.dll", u"(0.0.0.0,65535.65535.65535.65535"},
      {u"DLL", u"kernel32.dll", u"("},
      {u"DLL", u"kernel32.dll", u""},
      {u"DLL", u"kernel32.dll", u"(0.0.0.0,65535.65535.65535.65535)", u"1.0.0.0"},
  };
  for (const std::vector<std::u16string>& arguments : cases) {
    SCOPED_TRACE(Describe(arguments));
    ExpectSilentExit(wine.Syscheck(arguments), kInvalidArg);
  }
}

TEST(CommandLineTest, AcceptedFormsReachTheirCheck) {
  const Wine wine;
  const ExpectedAnswer cases[] = {
      {{u"KB1234567"}, 0},
      {{u"KB7654321"}, 1},
      {{u"DLL", u"kernel32.dll", u"(0.0.0.0,65535.65535.65535.65535)"}, 0},
      {{u"DLL", u"kernel32.dll", u"(0.0.0.0,0.0.0.0)"}, 0x80004005},
      {{u"DLL", u"kernel32.dll", u"()"}, 0x80004005},
  };
  for (const ExpectedAnswer& c : cases) {
    SCOPED_TRACE(Describe(c.arguments));
    ExpectSilentExit(wine.Syscheck(c.arguments), c.exit_code);
  }
}

}  // namespace
}  // namespace syscheck::e2e
