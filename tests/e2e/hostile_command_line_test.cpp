// Command lines no installer should send, passed to the real syscheck.exe
// exactly as written: up to the platform's limit of 32767 units, units
// outside ASCII, embedded quotes, many ranges, empty arguments. Each must
// end with a documented exit code, print nothing and leave the credential
// store alone.
#include <gtest/gtest.h>

#include "support/credentials.h"
#include "support/product.h"

namespace syscheck::e2e {
namespace {

// CreateProcessW takes at most 32767 units, its terminator included.
constexpr std::size_t kLongestCommandLine = 32766;
const std::wstring kAll = L"0.0.0.0,65535.65535.65535.65535";

class HostileCommandLineTest : public CredentialStoreTest {
 protected:
  void SetUp() override {
    // The numbers that the lines below come to ask for.
    SYSCHECK_E2E_REQUIRE_UNLISTED(L"KB0", L"KB2147483647");
    CredentialStoreTest::SetUp();
    if (IsSkipped()) return;
    Store(kKept);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      EXPECT_TRUE(CredentialExists(kKept)) << "the store was changed";
    }
    CredentialStoreTest::TearDown();
  }

  // The tool's own path, quoted, and a blank: what every line starts with.
  std::wstring Program() const { return QuoteArgument(kShipped.Path()) + L" "; }

  // `head` and `tail` around units of `fill`, as long as a command line can be.
  std::wstring Longest(const std::wstring& head, wchar_t fill, const std::wstring& tail) const {
    const std::size_t used = Program().size() + head.size() + tail.size();
    return Program() + head + std::wstring(kLongestCommandLine - used, fill) + tail;
  }

  void Expect(const std::string& name, const std::wstring& line, DWORD exit_code) const {
    SCOPED_TRACE(name);
    ExpectSilentExit(RunCommandLine(line), exit_code);
  }

  const StoredName kKept = {kRemovedTarget, CRED_TYPE_GENERIC};
};

TEST_F(HostileCommandLineTest, LinesAsLongAsThePlatformAllows) {
  ASSERT_EQ(Longest(L"KB", L'9', L"").size(), kLongestCommandLine);
  Expect("a number of 32000 digits saturates", Longest(L"KB", L'9', L""), kNotInstalled);
  Expect("zeros before the number", Longest(L"KB", L'0', L""), kNotInstalled);
  Expect("one long word", Longest(L"", L'A', L""), kInvalidArg);
  Expect("a long trailing argument", Longest(L"KB0 ", L'x', L""), kNotInstalled);
  Expect("a long file name", Longest(L"DLL ", L'f', L" (" + kAll + L")"), kFail);
  Expect("a long range, the tail unread", Longest(L"DLL kernel32.dll (" + kAll + L",", L'9', L")"), kYes);
  Expect("a long component", Longest(L"DLL kernel32.dll (0.0.0.0,65535.65535.65535.", L'9', L")"), kYes);
  Expect("a long run of dots", Longest(L"DLL kernel32.dll (0", L'.', L"0.0.0,65535.65535.65535.65535)"), kYes);
  Expect("an unclosed long range", Longest(L"DLL kernel32.dll (", L'1', L""), kInvalidArg);
}

TEST_F(HostileCommandLineTest, UnitsOutsideAscii) {
  Expect("no-break space before the number", Program() + L"KB\u00A00", kNotInstalled);
  Expect("no-break space in a range", Program() + L"DLL kernel32.dll (\u00A00.0.0.0,65535.65535.65535.65535)", kYes);
  Expect("fullwidth digits are no digits", Program() + L"KB\uFF11\uFF12", kNotInstalled);
  Expect("Arabic-Indic digits are no digits", Program() + L"KB\u0661", kNotInstalled);
  Expect("fullwidth K", Program() + L"\uFF2BB0", kInvalidArg);
  Expect("lone surrogate", Program() + L"KB" + std::wstring(1, wchar_t{0xD800}), kNotInstalled);
  Expect("non-ASCII file name", Program() + L"DLL k\u00E9rnel32.dll (" + kAll + L")", kFail);
  Expect("NPC in fullwidth letters", Program() + L"KB0 \uFF2E\uFF30\uFF23", kNotInstalled);
  Expect("a range in fullwidth parentheses", Program() + L"DLL kernel32.dll \uFF08" + kAll + L"\uFF09", kInvalidArg);
  Expect("byte-order mark before KB", Program() + L"\uFEFFKB0", kInvalidArg);
}

TEST_F(HostileCommandLineTest, EmbeddedQuotes) {
  Expect("a quoted update", Program() + L"\"KB0\"", kNotInstalled);
  Expect("quotes inside an argument", Program() + L"KB\"0\"0", kNotInstalled);
  Expect("a quoted blank", Program() + L"\"KB 0\"", kNotInstalled);
  Expect("an escaped quote first", Program() + L"\\\"KB0", kInvalidArg);
  Expect("an escaped quote inside", Program() + L"KB0\\\"", kNotInstalled);
  Expect("an unclosed quote", Program() + L"\"DLL kernel32.dll (" + kAll + L")", kInvalidArg);
  Expect("a quoted range", Program() + L"DLL kernel32.dll \"(" + kAll + L")\"", kYes);
  Expect("a quote in a range", Program() + L"DLL kernel32.dll (0.0.0.0,\\\"65535.65535.65535.65535)", kFail);
  Expect("a quoted NPC lookalike", Program() + L"KB0 \"NPC \"", kNotInstalled);
  Expect("only quotes", Program() + L"\"\"\"\"\"\"", kInvalidArg);
}

TEST_F(HostileCommandLineTest, ManyRangeArguments) {
  const std::wstring miss = L" (9.9.9.9,9.9.9.9)";
  const std::wstring all = L" (" + kAll + L")";
  std::wstring misses;
  while (Program().size() + 21 + misses.size() + miss.size() + all.size() <= kLongestCommandLine) {
    misses += miss;
  }
  Expect("1700 misses, then a range that holds", Program() + L"DLL kernel32.dll" + misses + all, kYes);
  Expect("1700 misses", Program() + L"DLL kernel32.dll" + misses, kFail);
  Expect("1700 misses and one that is no range", Program() + L"DLL kernel32.dll" + misses + L" x", kInvalidArg);
  Expect("a holding range, then 1700 more", Program() + L"DLL kernel32.dll" + all + misses, kYes);
}

TEST_F(HostileCommandLineTest, EmptyArguments) {
  const std::wstring all = L"(" + kAll + L")";
  Expect("one empty argument", Program() + L"\"\"", kInvalidArg);
  Expect("an empty second argument", Program() + L"KB0 \"\"", kNotInstalled);
  Expect("an empty file name", Program() + L"DLL \"\" " + all, kFail);
  Expect("an empty range", Program() + L"DLL kernel32.dll \"\"", kInvalidArg);
  Expect("empty arguments after a range", Program() + L"DLL kernel32.dll " + all + L" \"\" \"\"", kInvalidArg);
  Expect("an empty first and NPC", Program() + L"\"\" NPC", kInvalidArg);
  Expect("blanks only", Program() + L"   \t  ", kInvalidArg);
}

}  // namespace
}  // namespace syscheck::e2e
