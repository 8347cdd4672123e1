#include "app/parse_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/fake_platform.h"
#include "tests/unit/test_support.h"
#include "tests/unit/documented_results.h"

namespace syscheck {
using namespace ::syscheck::testing;  // the documented result codes
namespace {

using testing::ArgumentVector;
using testing::FakePlatform;
using testing::Narrow;

std::string Describe(const std::vector<std::u16string>& arguments) {
  std::string out;
  for (const std::u16string& argument : arguments) out += "[" + Narrow(argument) + "]";
  return out.empty() ? "(none)" : out;
}

int RemovalsIn(const FakePlatform& platform) {
  return static_cast<int>(platform.CallsStartingWith("GetVersionExW").size());
}

TEST(ParseCommandLineTest, AcceptsTheUpdateForm) {
  struct Case {
    std::vector<std::u16string> arguments;
    std::u16string target;
    int removals;
  };
  const Case cases[] = {
      {{u"KB5"}, u"KB5", 0},
      {{u"KB123"}, u"KB123", 0},
      {{u"KBx"}, u"KB0", 0},
      {{u"KB-"}, u"KB0", 0},
      {{u"KB+"}, u"KB0", 0},
      {{u"KB "}, u"KB0", 0},
      {{u"KB0012345"}, u"KB12345", 0},
      {{u"KB+7"}, u"KB7", 0},
      {{u"KB-7"}, u"KB-7", 0},
      {{u"KB12abc"}, u"KB12", 0},
      {{u"KB 42"}, u"KB42", 0},
      {{u"KB\u00A042"}, u"KB42", 0},
      {{u"KB- 42"}, u"KB0", 0},
      {{u"KB99999999999"}, u"KB2147483647", 0},
      {{u"KB4294967296"}, u"KB2147483647", 0},
      {{u"KB-99999999999"}, u"KB-2147483648", 0},
      {{u"KB-4294967296"}, u"KB-2147483648", 0},
      {{u"KB-2147483648"}, u"KB-2147483648", 0},
      {{u"KB2147483647"}, u"KB2147483647", 0},
      {{u"KB123", u"NPC"}, u"KB123", 1},
      {{u"KB123", u"npc"}, u"KB123", 0},
      {{u"KB123", u"NPCX"}, u"KB123", 0},
      {{u"KB123", u"NP"}, u"KB123", 0},
      {{u"KB123", u"NPX"}, u"KB123", 0},
      {{u"KB123", u"NPc"}, u"KB123", 0},
      {{u"KB123", u"NXC"}, u"KB123", 0},
      {{u"KB123", u"XPC"}, u"KB123", 0},
      {{u"KB123", u" NPC"}, u"KB123", 0},
      {{u"KB123", u""}, u"KB123", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.arguments));
    ArgumentVector arguments(c.arguments);
    FakePlatform platform;
    CheckTarget target;
    ASSERT_EQ(ParseCommandLine(arguments.count(), arguments.data(), target, platform),
              kS_OK);
    EXPECT_EQ(Narrow(target.text), Narrow(c.target));
    EXPECT_EQ(RemovalsIn(platform), c.removals);
    for (std::size_t i = 1; i <= c.arguments.size(); ++i) {
      EXPECT_EQ(arguments.Text(i), c.arguments[i - 1]) << "argument " << i << " changed";
    }
    EXPECT_TRUE(arguments.GuardsIntact());
  }
}

TEST(ParseCommandLineTest, AcceptsTheFileVersionFormAndUnwrapsRanges) {
  struct Case {
    std::vector<std::u16string> arguments;
    std::vector<std::u16string> ranges_after;
  };
  const Case cases[] = {
      {{u"DLL", u"kernel32.dll", u"(1.0.0.0,2.0.0.0)"}, {u"1.0.0.0,2.0.0.0"}},
      {{u"DLL", u"", u"()"}, {u""}},
      {{u"DLL", u"x", u"((1.0.0.0,2.0.0.0))"}, {u"(1.0.0.0,2.0.0.0)"}},
      {{u"DLL", u"x", u"(a)", u"(b)", u"()"}, {u"a", u"b", u""}},
      {{u"DLL", u"(not a range)", u"(1)"}, {u"1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.arguments));
    ArgumentVector arguments(c.arguments);
    FakePlatform platform;
    CheckTarget target;
    ASSERT_EQ(ParseCommandLine(arguments.count(), arguments.data(), target, platform),
              kS_OK);
    EXPECT_EQ(Narrow(target.text), "DLL");
    EXPECT_EQ(arguments.Text(1), c.arguments[0]);
    EXPECT_EQ(arguments.Text(2), c.arguments[1]) << "the file name is not the parser's";
    for (std::size_t i = 0; i < c.ranges_after.size(); ++i) {
      EXPECT_EQ(Narrow(arguments.Text(3 + i)), Narrow(c.ranges_after[i])) << "range " << i;
    }
    EXPECT_TRUE(arguments.GuardsIntact());
    EXPECT_TRUE(platform.calls.empty());
  }
}

TEST(ParseCommandLineTest, RejectsNearMisses) {
  const std::vector<std::u16string> cases[] = {
      {},
      {u"KB"},
      {u"kb123"},
      {u"Kb123"},
      {u"kB123"},
      {u" KB123"},
      {u"K"},
      {u""},
      {u"KB", u"NPC"},
      {u"DLL"},
      {u"DLL", u"kernel32.dll"},
      {u"KB123", u"NPC", u"extra"},
      {u"dll", u"x", u"(1.0.0.0,2.0.0.0)"},
      {u"DLLX", u"x", u"(1.0.0.0,2.0.0.0)"},
      {u"DL", u"x", u"(1.0.0.0,2.0.0.0)"},
      {u"DLx", u"x", u"(1.0.0.0,2.0.0.0)"},
      {u"DLl", u"x", u"(1.0.0.0,2.0.0.0)"},
      {u"DxL", u"x", u"(1.0.0.0,2.0.0.0)"},
      {u"xLL", u"x", u"(1.0.0.0,2.0.0.0)"},
      {u"DLL ", u"x", u"(1.0.0.0,2.0.0.0)"},
      {u"DLL", u"x", u"("},
      {u"DLL", u"x", u")"},
      {u"DLL", u"x", u""},
      {u"DLL", u"x", u"(1.0.0.0,2.0.0.0"},
      {u"DLL", u"x", u"1.0.0.0,2.0.0.0)"},
      {u"DLL", u"x", u" (1.0.0.0,2.0.0.0)"},
      {u"DLL", u"x", u"(1.0.0.0,2.0.0.0) "},
  };
  for (const std::vector<std::u16string>& c : cases) {
    SCOPED_TRACE(Describe(c));
    ArgumentVector arguments(c);
    FakePlatform platform;
    CheckTarget target;
    EXPECT_EQ(ParseCommandLine(arguments.count(), arguments.data(), target, platform),
              kE_INVALIDARG);
    EXPECT_TRUE(platform.calls.empty()) << "nothing may happen for a rejected line";
    EXPECT_TRUE(arguments.GuardsIntact());
  }
}

TEST(ParseCommandLineTest, RejectedRangeLeavesEarlierRangesRewrittenOnly) {
  ArgumentVector arguments({u"DLL", u"x", u"(1.0.0.0,2.0.0.0)", u"3.0.0.0", u"(4)"});
  FakePlatform platform;
  CheckTarget target;
  EXPECT_EQ(ParseCommandLine(arguments.count(), arguments.data(), target, platform),
            kE_INVALIDARG);
  EXPECT_EQ(Narrow(arguments.Text(3)), "1.0.0.0,2.0.0.0");
  EXPECT_EQ(Narrow(arguments.Text(4)), "3.0.0.0");
  EXPECT_EQ(Narrow(arguments.Text(5)), "(4)");
}

TEST(ParseCommandLineTest, CountBelowTwoIsRejectedWhateverTheVector) {
  FakePlatform platform;
  CheckTarget target;
  EXPECT_EQ(ParseCommandLine(0, nullptr, target, platform), kE_INVALIDARG);
  EXPECT_EQ(ParseCommandLine(-1, nullptr, target, platform), kE_INVALIDARG);
}

TEST(ParseCommandLineTest, CredentialRemovalComesBeforeTheTargetIsWritten) {
  ArgumentVector arguments({u"KB123", u"NPC"});
  FakePlatform platform;
  platform.credentials = {{u"Ombrevale\\*", 1}};
  CheckTarget target;
  target.text[0] = u'?';
  target.text[1] = u'\0';
  platform.watched_text = target.text;
  ASSERT_EQ(ParseCommandLine(arguments.count(), arguments.data(), target, platform), kS_OK);
  EXPECT_EQ(platform.CallsStartingWith("CredDeleteW").size(), 1u);
  // The target was still unwritten when the credential was deleted.
  ASSERT_TRUE(platform.watched_text_at_deletion.has_value());
  EXPECT_EQ(Narrow(*platform.watched_text_at_deletion), "?");
  EXPECT_EQ(Narrow(target.text), "KB123");
}

}  // namespace
}  // namespace syscheck
