// The update form through Wine's WMI, which lists KB1234567 as installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/wine_harness.h"

namespace syscheck::e2e {
namespace {

TEST(InstalledUpdateTest, AnswersWhetherTheUpdateIsListed) {
  const Wine wine;
  const ExpectedAnswer cases[] = {
      {{u"KB1234567"}, 0},
      // Forms that become the same number.
      {{u"KB01234567"}, 0},
      {{u"KB0001234567"}, 0},
      {{u"KB+1234567"}, 0},
      {{u"KB 1234567"}, 0},
      {{u"KB\t1234567"}, 0},
      {{u"KB\u00A01234567"}, 0},
      {{u"KB1234567abc"}, 0},
      {{u"KB1234567.1"}, 0},
      {{u"KB1234567", u"npc"}, 0},
      {{u"KB1234567", u"anything"}, 0},
      // Other numbers are not installed.
      {{u"KB1234568"}, 1},
      {{u"KB123456"}, 1},
      {{u"KB12345670"}, 1},
      {{u"KB0"}, 1},
      {{u"KBx"}, 1},
      {{u"KB-1234567"}, 1},
      {{u"KB-1"}, 1},
      {{u"KB99999999999"}, 1},
      {{u"KB- 1234567"}, 1},
  };
  for (const ExpectedAnswer& c : cases) {
    SCOPED_TRACE(Describe(c.arguments));
    ExpectSilentExit(wine.Syscheck(c.arguments), c.exit_code);
  }
}

}  // namespace
}  // namespace syscheck::e2e
