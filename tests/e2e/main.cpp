// syscheck_e2e.exe: the end-to-end tests of the real syscheck.exe, which
// lies beside it. Runs on Windows (elevated) and under Wine.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/layout.h"
#include "support/machine.h"
#include "support/system_fixtures.h"
#include "support/wine_overrides.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new syscheck::e2e::WineSettings);
  ::testing::AddGlobalTestEnvironment(new syscheck::e2e::SystemFixtures);
  std::printf("syscheck_e2e: %s, on %s, system fixtures %s\n",
              syscheck::e2e::IsWine() ? "under Wine" : "on Windows",
              syscheck::e2e::IsWow64() ? "64-bit Windows (WOW64)" : "32-bit Windows",
              syscheck::e2e::SystemFixturesAllowed() ? "allowed" : "not allowed");
  const int status = RUN_ALL_TESTS();
  syscheck::e2e::RemoveScratchDirectories();
  return status;
}
