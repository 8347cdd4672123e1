// The command line of the real syscheck.exe: rejected lines end with
// E_INVALIDARG and print nothing; accepted ones reach their check.
#include <gtest/gtest.h>

#include "support/product.h"

namespace syscheck::e2e {
namespace {

const std::wstring kAnyVersion = L"(0.0.0.0,65535.65535.65535.65535)";

using CommandLineTest = ProductTest;

TEST_P(CommandLineTest, RejectedLinesEndWithInvalidArg) {
  const std::vector<std::wstring> cases[] = {
      {},
      {L"KB"},
      {L"kb1234567"},
      {L"Kb1234567"},
      {L"K"},
      {L""},
      {L"KB", L"NPC"},
      {L"KB1234567", L"NPC", L"extra"},
      {L"DLL"},
      {L"DLL", L"kernel32.dll"},
      {L"dll", L"kernel32.dll", kAnyVersion},
      {L"DLLX", L"kernel32.dll", kAnyVersion},
      {L"DLx", L"kernel32.dll", kAnyVersion},
      {L"DL", L"kernel32.dll", kAnyVersion},
      {L"DLL", L"kernel32.dll", L"0.0.0.0,65535.65535.65535.65535"},
      {L"DLL", L"kernel32.dll", L"(0.0.0.0,65535.65535.65535.65535"},
      {L"DLL", L"kernel32.dll", L"("},
      {L"DLL", L"kernel32.dll", L""},
      {L"DLL", L"kernel32.dll", kAnyVersion, L"1.0.0.0"},
  };
  for (const std::vector<std::wstring>& arguments : cases) Expect(arguments, kInvalidArg);
}

TEST_P(CommandLineTest, AcceptedFormsReachTheirCheck) {
  // Whether an update is listed is the update tests' matter; here only
  // that the form reaches WMI and answers yes or no.
  SYSCHECK_E2E_REQUIRE_UNLISTED(L"KB0");
  const ExpectedAnswer cases[] = {
      {{L"DLL", L"kernel32.dll", kAnyVersion}, kYes},
      {{L"DLL", L"kernel32.dll", L"(0.0.0.0,0.0.0.0)"}, kFail},
      {{L"DLL", L"kernel32.dll", L"()"}, kFail},
      {{L"KB0"}, kNotInstalled},
  };
  for (const ExpectedAnswer& c : cases) Expect(c.arguments, c.exit_code);
}

SYSCHECK_E2E_FOR_EACH_PRODUCT(CommandLineTest);

}  // namespace
}  // namespace syscheck::e2e
