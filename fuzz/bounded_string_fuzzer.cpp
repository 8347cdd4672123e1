// The bounded operations with arbitrary capacities, count limits and
// sources, each destination inside a block with guard units on both sides.
// Nothing may be written outside the capacity, and every result that
// reports success or truncation must leave a terminated string in it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "support/bounded_string.h"
#include "tests/unit/documented_results.h"

using namespace syscheck;
using namespace ::syscheck::testing;  // the documented result codes

namespace {

constexpr WideChar kGuard = u'\uFEFE';
constexpr std::size_t kGuardUnits = 16;
constexpr std::uint32_t kLargestBuffer = 600;

class GuardedBuffer {
 public:
  GuardedBuffer(std::uint32_t capacity, const std::u16string& fill)
      : units_(capacity + 2 * kGuardUnits, kGuard), capacity_(capacity) {
    for (std::uint32_t i = 0; i < capacity; ++i) {
      data()[i] = fill.empty() ? u'x' : fill[i % fill.size()];
    }
  }
  WideChar* data() { return units_.data() + kGuardUnits; }
  bool GuardsIntact() const {
    return std::all_of(units_.begin(), units_.begin() + kGuardUnits,
                       [](WideChar u) { return u == kGuard; }) &&
           std::all_of(units_.end() - kGuardUnits, units_.end(),
                       [](WideChar u) { return u == kGuard; });
  }
  bool Terminated() {
    return std::find(data(), data() + capacity_, u'\0') != data() + capacity_;
  }
  std::u16string Text() { return std::u16string(data()); }

 private:
  std::vector<WideChar> units_;
  std::uint32_t capacity_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint32_t operation = input.U32() % 4;
  // Capacities from 0 to a little above the buffer's own size would write
  // past it by design, so the buffer is always as large as the capacity;
  // the capacity itself can also be out of range.
  const std::uint32_t raw_capacity = input.U32();
  const std::uint32_t capacity =
      (raw_capacity & 0x80000000u) != 0 ? raw_capacity : raw_capacity % (kLargestBuffer + 1);
  const std::uint32_t buffer_units = std::min(capacity, kLargestBuffer);
  const std::uint32_t count_limit = input.U32();
  const std::uint32_t initial_length = input.U32() % (kLargestBuffer + 1);
  std::u16string source = input.RestAsUnits();
  source = source.substr(0, source.find(u'\0'));

  GuardedBuffer destination(buffer_units, source);
  const bool in_range = capacity >= 1 && capacity <= MaxStringChars;
  HRESULT result = kS_OK;
  switch (operation) {
    case 0: {
      std::uint32_t length = 0;
      if (initial_length < buffer_units) destination.data()[initial_length] = u'\0';
      result = BoundedLength(destination.data(), in_range ? buffer_units : capacity, &length);
      FUZZ_CHECK(result == kS_OK || result == kE_INVALIDARG);
      if (result == kS_OK) FUZZ_CHECK(destination.data()[length] == u'\0');
      else FUZZ_CHECK(length == 0);
      break;
    }
    case 1:
      result = BoundedCopyN(destination.data(), in_range ? buffer_units : capacity,
                            source.c_str(), count_limit);
      if (result == kS_OK) {
        const std::size_t copied = std::min<std::size_t>(count_limit, source.size());
        FUZZ_CHECK(destination.Text() == source.substr(0, copied));
      }
      break;
    case 2: {
      if (initial_length < buffer_units) destination.data()[initial_length] = u'\0';
      const std::u16string before =
          initial_length < buffer_units ? destination.Text() : std::u16string();
      result = BoundedAppend(destination.data(), in_range ? buffer_units : capacity,
                             source.c_str());
      if (result == kS_OK) FUZZ_CHECK(destination.Text() == before + source);
      if (result == kE_INSUFFICIENT_BUFFER) {
        FUZZ_CHECK(destination.Text().size() == buffer_units - 1);
        FUZZ_CHECK(destination.Text().compare(0, before.size(), before) == 0);
      }
      break;
    }
    case 3:
      result = BoundedFormat(destination.data(), in_range ? buffer_units : capacity,
                             u"KB%d <%s>", {static_cast<std::int32_t>(count_limit), source.c_str()});
      if (result == kS_OK) {
        const std::u16string number = [&] {
          const std::string digits = std::to_string(static_cast<std::int32_t>(count_limit));
          return std::u16string(digits.begin(), digits.end());
        }();
        FUZZ_CHECK(destination.Text() == u"KB" + number + u" <" + source + u">");
      }
      break;
  }
  FUZZ_CHECK(destination.GuardsIntact());
  if (buffer_units >= 1 && in_range && result != kE_INVALIDARG) FUZZ_CHECK(destination.Terminated());
  return 0;
}
