// Arbitrary argument vectors through ParseCommandLine. The input's 16-bit
// units are split at NUL into arguments; each lives in a heap block of its
// exact size, so AddressSanitizer reports any write beyond it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/parse_command_line.h"
#include "fuzz/fuzz_input.h"
#include "support/bounded_string.h"
#include "tests/unit/fake_platform.h"
#include "tests/unit/documented_results.h"

using namespace syscheck;
using namespace ::syscheck::testing;  // the documented result codes

namespace {

bool IsCanonicalUpdateTarget(const std::u16string& target) {
  if (target.size() < 3 || target[0] != u'K' || target[1] != u'B') return false;
  // Reads the number back and prints it again: only the canonical decimal
  // form of a 32-bit integer survives that unchanged.
  std::string digits(target.begin() + 2, target.end());
  char* end = nullptr;
  const long long value = std::strtoll(digits.c_str(), &end, 10);
  if (*end != '\0' || value < INT32_MIN || value > INT32_MAX) return false;
  return std::to_string(value) == digits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  std::vector<std::u16string> originals = {u"syscheck.exe"};
  std::u16string current;
  for (const char16_t unit : input.RestAsUnits()) {
    if (unit == u'\0') {
      originals.push_back(current);
      current.clear();
    } else {
      current.push_back(unit);
    }
  }
  if (!current.empty()) originals.push_back(current);

  std::vector<std::unique_ptr<WideChar[]>> storage;
  std::vector<WideChar*> arguments;
  for (const std::u16string& original : originals) {
    storage.emplace_back(new WideChar[original.size() + 1]);
    std::copy(original.begin(), original.end(), storage.back().get());
    storage.back()[original.size()] = u'\0';
    arguments.push_back(storage.back().get());
  }
  arguments.push_back(nullptr);
  const auto count = static_cast<std::int32_t>(originals.size());

  testing::FakePlatform platform;
  CheckTarget target;
  const HRESULT result = ParseCommandLine(count, arguments.data(), target, platform);
  FUZZ_CHECK(result == kS_OK || result == kE_INVALIDARG);

  const bool file_version_form = count >= 4;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::u16string now(storage[static_cast<std::size_t>(i)].get());
    const std::u16string& before = originals[static_cast<std::size_t>(i)];
    if (file_version_form && i >= 3) {
      // A range argument reads as itself or, once accepted, without its
      // two parentheses.
      const bool unwrapped = before.size() >= 2 && before.front() == u'(' &&
                             before.back() == u')' &&
                             now == before.substr(1, before.size() - 2);
      FUZZ_CHECK(now == before || unwrapped);
      if (result == kS_OK) FUZZ_CHECK(unwrapped);
    } else {
      FUZZ_CHECK(now == before);
    }
  }
  if (result == kS_OK) {
    std::uint32_t length = 0;
    FUZZ_CHECK(BoundedLength(target.text, kCheckTargetChars, &length) == kS_OK);
    const std::u16string text(target.text, length);
    FUZZ_CHECK(file_version_form ? text == u"DLL" : IsCanonicalUpdateTarget(text));
  }
  // The store is touched only for an accepted "KB... NPC".
  const bool asked_for_removal = result == kS_OK && count == 3 && originals[2] == u"NPC";
  FUZZ_CHECK(platform.CallsStartingWith("CredEnumerateW").size() == (asked_for_removal ? 1u : 0u));
  return 0;
}
