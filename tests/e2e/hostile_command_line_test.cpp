// Command lines no installer should send, passed to the real syscheck.exe
// exactly as written: up to the platform's limit of 32767 units, units
// outside ASCII, embedded quotes, many ranges, empty arguments. Each must
// end with a documented exit code, print nothing and leave the credential
// store alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/wine_harness.h"

namespace syscheck::e2e {
namespace {

constexpr std::uint32_t kFail = 0x80004005;
constexpr std::uint32_t kInvalidArg = 0x80070057;
// CreateProcessW takes at most 32767 units, its terminator included.
constexpr std::size_t kLongestCommandLine = 32766;

class HostileCommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wine_.ClearCredentials();
    wine_.StoreCredential("Ombrevale\\*");
    before_ = wine_.StoredCredentials();
  }
  void TearDown() override {
    EXPECT_EQ(wine_.StoredCredentials(), before_);
    wine_.ClearCredentials();
  }

  // The tool's own path, quoted, and a blank: what every line starts with.
  std::u16string Program() const { return QuoteArgument(wine_.SyscheckPath()) + u" "; }

  // `head` and `tail` around `filler` units of `fill`, as long as a command
  // line can be.
  std::u16string Longest(const std::u16string& head, char16_t fill, const std::u16string& tail) const {
    const std::size_t used = Program().size() + head.size() + tail.size();
    return Program() + head + std::u16string(kLongestCommandLine - used, fill) + tail;
  }

  void Expect(const std::string& name, const std::u16string& line, std::uint32_t exit_code) const {
    SCOPED_TRACE(name);
    ExpectSilentExit(wine_.RunCommandLine(line), exit_code);
  }

  Wine wine_;
  std::vector<std::string> before_;
};

TEST_F(HostileCommandLineTest, LinesAsLongAsThePlatformAllows) {
  const std::u16string all = u"0.0.0.0,65535.65535.65535.65535";
  ASSERT_EQ(Longest(u"KB", u'9', u"").size(), kLongestCommandLine);
  Expect("a number of 32000 digits saturates", Longest(u"KB", u'9', u""), 1);
  Expect("zeros before the number", Longest(u"KB", u'0', u"1234567"), 0);
  Expect("one long word", Longest(u"", u'A', u""), kInvalidArg);
  Expect("a long trailing argument", Longest(u"KB1234567 ", u'x', u""), 0);
  Expect("a long file name", Longest(u"DLL ", u'f', u" (" + all + u")"), kFail);
  Expect("a long range, the tail unread", Longest(u"DLL kernel32.dll (" + all + u",", u'9', u")"), 0);
  Expect("a long component", Longest(u"DLL kernel32.dll (0.0.0.0,65535.65535.65535.", u'9', u")"), 0);
  Expect("a long run of dots", Longest(u"DLL kernel32.dll (0", u'.', u"0.0.0,65535.65535.65535.65535)"), 0);
  Expect("an unclosed long range", Longest(u"DLL kernel32.dll (", u'1', u""), kInvalidArg);
}

TEST_F(HostileCommandLineTest, UnitsOutsideAscii) {
  const std::u16string all = u"0.0.0.0,65535.65535.65535.65535";
  Expect("no-break space before the number", Program() + u"KB\u00A01234567", 0);
  Expect("no-break space in a range", Program() + u"DLL kernel32.dll (\u00A00.0.0.0,65535.65535.65535.65535)", 0);
  Expect("fullwidth digits are no digits", Program() + u"KB\uFF11\uFF12", 1);
  Expect("Arabic-Indic digits are no digits", Program() + u"KB\u0661", 1);
  Expect("fullwidth K", Program() + u"\uFF2BB1234567", kInvalidArg);
  Expect("lone surrogate", Program() + u"KB" + std::u16string(1, char16_t{0xD800}), 1);
  Expect("non-ASCII file name", Program() + u"DLL k\u00E9rnel32.dll (" + all + u")", kFail);
  Expect("NPC in fullwidth letters", Program() + u"KB1234567 \uFF2E\uFF30\uFF23", 0);
  Expect("a range in fullwidth parentheses", Program() + u"DLL kernel32.dll \uFF08" + all + u"\uFF09", kInvalidArg);
  Expect("byte-order mark before KB", Program() + u"\uFEFFKB1234567", kInvalidArg);
}

TEST_F(HostileCommandLineTest, EmbeddedQuotes) {
  const std::u16string all = u"0.0.0.0,65535.65535.65535.65535";
  Expect("a quoted update", Program() + u"\"KB1234567\"", 0);
  Expect("quotes inside an argument", Program() + u"KB\"1234\"567", 0);
  Expect("a quoted blank", Program() + u"\"KB 1234567\"", 0);
  Expect("an escaped quote first", Program() + u"\\\"KB1234567", kInvalidArg);
  Expect("an escaped quote inside", Program() + u"KB1234567\\\"", 0);
  Expect("an unclosed quote", Program() + u"\"DLL kernel32.dll (" + all + u")", kInvalidArg);
  Expect("a quoted range", Program() + u"DLL kernel32.dll \"(" + all + u")\"", 0);
  Expect("a quote in a range", Program() + u"DLL kernel32.dll (0.0.0.0,\\\"65535.65535.65535.65535)", kFail);
  Expect("a quoted NPC lookalike", Program() + u"KB1234567 \"NPC \"", 0);
  Expect("only quotes", Program() + u"\"\"\"\"\"\"", kInvalidArg);
}

TEST_F(HostileCommandLineTest, ManyRangeArguments) {
  const std::u16string miss = u" (9.9.9.9,9.9.9.9)";
  const std::u16string all = u" (0.0.0.0,65535.65535.65535.65535)";
  std::u16string misses;
  while (Program().size() + 21 + misses.size() + miss.size() + all.size() <= kLongestCommandLine) {
    misses += miss;
  }
  Expect("1700 misses, then a range that holds", Program() + u"DLL kernel32.dll" + misses + all, 0);
  Expect("1700 misses", Program() + u"DLL kernel32.dll" + misses, kFail);
  Expect("1700 misses and one that is no range", Program() + u"DLL kernel32.dll" + misses + u" x", kInvalidArg);
  Expect("a holding range, then 1700 more", Program() + u"DLL kernel32.dll" + all + misses, 0);
}

TEST_F(HostileCommandLineTest, EmptyArguments) {
  const std::u16string all = u"(0.0.0.0,65535.65535.65535.65535)";
  Expect("one empty argument", Program() + u"\"\"", kInvalidArg);
  Expect("an empty second argument", Program() + u"KB1234567 \"\"", 0);
  Expect("an empty file name", Program() + u"DLL \"\" " + all, kFail);
  Expect("an empty range", Program() + u"DLL kernel32.dll \"\"", kInvalidArg);
  Expect("empty arguments after a range", Program() + u"DLL kernel32.dll " + all + u" \"\" \"\"", kInvalidArg);
  Expect("an empty first and NPC", Program() + u"\"\" NPC", kInvalidArg);
  Expect("blanks only", Program() + u"   \t  ", kInvalidArg);
}

}  // namespace
}  // namespace syscheck::e2e
