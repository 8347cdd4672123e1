// Arbitrary argument vectors through ParseCommandLine. The input's 16-bit
// units are split at NUL into arguments; each lives in a heap block of its
// exact size, so AddressSanitizer reports any write beyond it.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/parse_command_line.h"
#include "fuzz/fuzz_input.h"
#include "support/bounded_string.h"
#include "platform/platform.h"
#include "tests/unit/documented_results.h"

using namespace syscheck;
using namespace ::syscheck::testing;  // the documented result codes

namespace {

// The parser reaches the platform only for the credential removal. This
// Platform answers those calls with an empty store and counts the
// enumerations, recording nothing else: the recording fake of the unit
// tests writes every call as text, which costs the fuzzer a third of its
// speed. Any other call is a fault of the parser and ends the run.
class CountingPlatform final : public Platform {
 public:
  int enumerations = 0;

  bool GetVersionExW(std::uint32_t* major) override {
    *major = 10;
    return true;
  }
  bool CredEnumerateW(std::uint32_t, std::uint32_t* count, CredentialArray** credentials) override {
    ++enumerations;
    *count = 0;
    *credentials = nullptr;
    return false;  // an empty store, as Windows answers it: ERROR_NOT_FOUND
  }
  CredentialView CredentialAt(const CredentialArray*, std::uint32_t) override { Unreachable(); }
  void CredDeleteW(const WideChar*, std::uint32_t) override { Unreachable(); }
  void CredFree(CredentialArray*) override { Unreachable(); }

  HRESULT CoInitializeEx() override { Unreachable(); }
  void CoUninitialize() override { Unreachable(); }
  std::uint32_t GetSystemDirectoryW(WideChar*, std::uint32_t) override { Unreachable(); }
  std::uint32_t GetFileVersionInfoSizeW(const WideChar*) override { Unreachable(); }
  void* AllocateVersionBuffer(std::size_t) override { Unreachable(); }
  void FreeVersionBuffer(void*) override { Unreachable(); }
  bool GetFileVersionInfoW(const WideChar*, std::uint32_t, void*) override { Unreachable(); }
  bool VerQueryValueW(const void*, const void**, std::uint32_t*) override { Unreachable(); }
  ComString* SysAllocString(const WideChar*) override { Unreachable(); }
  void SysFreeString(ComString*) override { Unreachable(); }
  HRESULT CoInitializeSecurity() override { Unreachable(); }
  HRESULT CoCreateInstance(WbemLocator**) override { Unreachable(); }
  HRESULT ConnectServer(WbemLocator*, ComString*, WbemServices**) override { Unreachable(); }
  HRESULT CoSetProxyBlanket(WbemServices*) override { Unreachable(); }
  HRESULT ExecQuery(WbemServices*, ComString*, ComString*, std::int32_t, WbemEnumerator**) override {
    Unreachable();
  }
  HRESULT Next(WbemEnumerator*, std::int32_t, std::uint32_t, WbemObject**, std::uint32_t*) override {
    Unreachable();
  }
  void Release(ComInterface*) override { Unreachable(); }

 private:
  [[noreturn]] static void Unreachable() { std::abort(); }
};

bool IsCanonicalUpdateTarget(std::u16string_view target) {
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
  const std::u16string units = input.RestAsUnits();
  // The arguments, as views into the input: each NUL ends one (so two NULs
  // in a row make an empty one); what follows the last NUL is one more when
  // it is not empty. Element 0 is the program's name.
  static constexpr std::u16string_view kProgram = u"syscheck.exe";
  std::vector<std::u16string_view> originals = {kProgram};
  std::size_t begin = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i] == u'\0') {
      originals.emplace_back(units.data() + begin, i - begin);
      begin = i + 1;
    }
  }
  if (begin < units.size()) originals.emplace_back(units.data() + begin, units.size() - begin);

  // Each argument in a heap block of its exact size, so that
  // AddressSanitizer reports any write beyond it.
  std::vector<std::unique_ptr<WideChar[]>> storage;
  std::vector<WideChar*> arguments;
  storage.reserve(originals.size());
  arguments.reserve(originals.size() + 1);
  for (const std::u16string_view original : originals) {
    storage.emplace_back(new WideChar[original.size() + 1]);
    std::copy(original.begin(), original.end(), storage.back().get());
    storage.back()[original.size()] = u'\0';
    arguments.push_back(storage.back().get());
  }
  arguments.push_back(nullptr);
  const auto count = static_cast<std::int32_t>(originals.size());

  CountingPlatform platform;
  CheckTarget target;
  const HRESULT result = ParseCommandLine(count, arguments.data(), target, platform);
  FUZZ_CHECK(result == kS_OK || result == kE_INVALIDARG);

  const bool file_version_form = count >= 4;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::u16string_view now(storage[static_cast<std::size_t>(i)].get());
    const std::u16string_view before = originals[static_cast<std::size_t>(i)];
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
    const std::u16string_view text(target.text, length);
    FUZZ_CHECK(file_version_form ? text == u"DLL" : IsCanonicalUpdateTarget(text));
  }
  // The store is touched only for an accepted "KB... NPC".
  const bool asked_for_removal = result == kS_OK && count == 3 && originals[2] == std::u16string_view(u"NPC");
  FUZZ_CHECK(platform.enumerations == (asked_for_removal ? 1 : 0));
  return 0;
}
