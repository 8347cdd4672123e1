#include "support/system_fixtures.h"

#include <windows.h>

#include "support/layout.h"
#include "support/machine.h"
#include "support/process.h"

namespace syscheck::e2e {
namespace {

bool placed = false;

const std::wstring* const kFixtures[] = {&kMidFixture, &kZeroFixture, &kMaxFixture,
                                         &kUnversionedFixture};

void RemoveAll() {
  for (const std::wstring* name : kFixtures) {
    EXPECT_TRUE(RemoveFile(SystemDirectory() + L"\\" + *name)) << Narrow(*name);
  }
}

}  // namespace

void SystemFixtures::SetUp() {
  if (!SystemFixturesAllowed()) return;
  for (const std::wstring* name : kFixtures) {
    const std::wstring target = SystemDirectory() + L"\\" + *name;
    if (!CopyInto(BuildPath(L"fixtures\\" + *name), target)) {
      ADD_FAILURE() << "cannot place " << Narrow(target) << ": error " << ::GetLastError()
                    << " (the suite needs administrator rights)";
      RemoveAll();
      return;
    }
  }
  placed = true;
}

void SystemFixtures::TearDown() {
  if (!placed) return;
  RemoveAll();
  placed = false;
}

bool SystemFixtures::Placed() { return placed; }

}  // namespace syscheck::e2e
