// The update form against what this machine's WMI lists, as the suite's own
// query reads it: an update that is listed is installed in every spelling
// that names its number, and numbers that are listed nowhere are not.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cwctype>
#include <optional>

#include "support/machine.h"
#include "support/product.h"

namespace syscheck::e2e {
namespace {

class InstalledUpdateTest : public ProductTest {
 protected:
  static void SetUpTestSuite() {
    HRESULT error = S_OK;
    listed_ = new std::vector<std::wstring>(ListedHotFixIds(error));
    query_error_ = error;
  }
  static void TearDownTestSuite() {
    delete listed_;
    listed_ = nullptr;
  }

  void SetUp() override {
    ASSERT_EQ(Hex(static_cast<DWORD>(query_error_)), Hex(S_OK)) << "the suite's own WMI query failed";
  }

  static bool Listed(const std::wstring& hot_fix_id) {
    return std::find(listed_->begin(), listed_->end(), hot_fix_id) != listed_->end();
  }

  // The number of the first listed update whose HotFixID is "KB" and a
  // number as the tool writes it: no sign, no leading zero, within 32 bits.
  static std::optional<std::wstring> ListedNumber() {
    for (const std::wstring& id : *listed_) {
      const std::wstring digits = id.size() > 2 && id.compare(0, 2, L"KB") == 0 ? id.substr(2) : L"";
      if (digits.empty() || digits.size() > 10 || digits[0] == L'0' ||
          !std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }) ||
          std::stoll(digits) > INT_MAX) {
        continue;
      }
      return digits;
    }
    return std::nullopt;
  }

  static std::vector<std::wstring>* listed_;
  static HRESULT query_error_;
};

std::vector<std::wstring>* InstalledUpdateTest::listed_ = nullptr;
HRESULT InstalledUpdateTest::query_error_ = S_OK;

TEST_P(InstalledUpdateTest, AListedUpdateIsInstalledInEverySpellingOfItsNumber) {
  const std::optional<std::wstring> number = ListedNumber();
  if (!number) {
    GTEST_SKIP() << "WMI lists no update of the form KB<number> on this machine ("
                 << listed_->size() << " listed)";
  }
  const std::wstring& n = *number;
  std::printf("listed update used: KB%s\n", Narrow(n).c_str());
  const std::vector<std::wstring> cases[] = {
      {L"KB" + n},
      {L"KB0" + n},
      {L"KB000" + n},
      {L"KB+" + n},
      {L"KB " + n},
      {L"KB\t" + n},
      {L"KB\u00A0" + n},
      {L"KB" + n + L"abc"},
      {L"KB" + n + L".1"},
      {L"KB" + n, L"npc"},
      {L"KB" + n, L"anything"},
  };
  for (const std::vector<std::wstring>& arguments : cases) Expect(arguments, kYes);
}

TEST_P(InstalledUpdateTest, NumbersListedNowhereAreNotInstalled) {
  const std::wstring n = ListedNumber().value_or(L"1234567");
  std::wstring unlisted;
  for (long long candidate = 7654321;; ++candidate) {
    unlisted = std::to_wstring(candidate);
    if (!Listed(L"KB" + unlisted)) break;
  }
  struct Case {
    std::wstring argument;
    std::wstring asks_for;  // the HotFixID that the tool asks WMI for
  };
  const Case cases[] = {
      {L"KB" + unlisted, L"KB" + unlisted},
      {L"KB0", L"KB0"},
      {L"KBx", L"KB0"},
      {L"KB-" + n, L"KB-" + n},
      {L"KB- " + n, L"KB0"},
      {L"KB99999999999", L"KB2147483647"},
      {L"KB-99999999999", L"KB-2147483648"},
  };
  for (const Case& c : cases) {
    if (Listed(c.asks_for)) {
      std::printf("row [%s] left out: this machine's WMI lists %s\n", Narrow(c.argument).c_str(),
                  Narrow(c.asks_for).c_str());
      continue;
    }
    Expect({c.argument}, kNotInstalled);
  }
}

SYSCHECK_E2E_FOR_EACH_PRODUCT(InstalledUpdateTest);

}  // namespace
}  // namespace syscheck::e2e
