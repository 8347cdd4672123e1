#include "support/bounded_string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/unit/test_support.h"
#include "tests/unit/documented_results.h"

namespace syscheck {
using namespace ::syscheck::testing;  // the documented result codes
namespace {

using testing::Narrow;

constexpr WideChar kFill = u'#';

// A destination with `capacity` usable units and guard units on both sides.
class GuardedBuffer {
 public:
  explicit GuardedBuffer(std::uint32_t capacity, std::u16string initial = u"")
      : units_(capacity + 2 * kGuard, kFill), capacity_(capacity) {
    initial.resize(std::min<std::size_t>(initial.size(), capacity));
    for (std::size_t i = 0; i < initial.size(); ++i) data()[i] = initial[i];
    if (initial.size() < capacity) data()[initial.size()] = u'\0';
  }
  WideChar* data() { return units_.data() + kGuard; }
  std::u16string Text() { return std::u16string(data()); }
  std::u16string Raw() { return std::u16string(data(), capacity_); }
  bool GuardsIntact() const {
    for (std::size_t i = 0; i < kGuard; ++i) {
      if (units_[i] != kFill || units_[units_.size() - 1 - i] != kFill) return false;
    }
    return true;
  }

 private:
  static constexpr std::size_t kGuard = 8;
  std::vector<WideChar> units_;
  std::uint32_t capacity_;
};

TEST(BoundedLengthTest, MeasuresWithinTheCapacity) {
  struct Case {
    std::u16string text;
    std::uint32_t capacity;
    HRESULT result;
    std::uint32_t length;
  };
  const Case cases[] = {
      {u"", 1, kS_OK, 0},
      {u"abc", 4, kS_OK, 3},          // capacity - 1 units: fits
      {u"abc", 3, kE_INVALIDARG, 0},  // NUL at index capacity: does not
      {u"abc", MaxStringChars, kS_OK, 3},
      {u"abc", 0, kE_INVALIDARG, 0},
      {u"abc", MaxStringChars + 1u, kE_INVALIDARG, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text) + " capacity " + std::to_string(c.capacity));
    std::uint32_t length = 99;
    EXPECT_EQ(BoundedLength(c.text.c_str(), c.capacity, &length), c.result);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(BoundedLength(c.text.c_str(), c.capacity, nullptr), c.result);
  }
}

TEST(BoundedLengthTest, NullTextIsRefused) {
  std::uint32_t length = 99;
  EXPECT_EQ(BoundedLength(nullptr, 10, &length), kE_INVALIDARG);
  EXPECT_EQ(length, 0u);
}

TEST(BoundedLengthTest, ReadsNoUnitAtOrBeyondTheCapacity) {
  // Three units and no NUL: a read of the fourth would leave the array.
  const WideChar units[3] = {u'a', u'b', u'c'};
  std::uint32_t length = 99;
  EXPECT_EQ(BoundedLength(units, 3, &length), kE_INVALIDARG);
  EXPECT_EQ(length, 0u);
}

TEST(BoundedCopyNTest, CopiesOrTruncates) {
  struct Case {
    const char* name;
    std::u16string source;
    std::uint32_t capacity;
    std::uint32_t count_limit;
    HRESULT result;
    std::u16string text;
  };
  const Case cases[] = {
      {"whole source", u"abc", 10, 100, kS_OK, u"abc"},
      {"count limit shorter", u"abcdef", 10, 2, kS_OK, u"ab"},
      {"count limit zero", u"abc", 10, 0, kS_OK, u""},
      {"exactly capacity - 1", u"abc", 4, 3, kS_OK, u"abc"},
      {"source as long as capacity", u"abcd", 4, 100, kE_INSUFFICIENT_BUFFER, u"abc"},
      {"capacity one", u"abc", 1, 100, kE_INSUFFICIENT_BUFFER, u""},
      {"capacity one, empty", u"", 1, 100, kS_OK, u""},
      {"largest count limit", u"abc", 10, MaxStringChars - 1, kS_OK, u"abc"},
      {"count limit too large", u"abc", 10, MaxStringChars, kE_INVALIDARG, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuardedBuffer buffer(c.capacity, u"zzzzzzzzzz");
    EXPECT_EQ(BoundedCopyN(buffer.data(), c.capacity, c.source.c_str(), c.count_limit),
              c.result);
    EXPECT_EQ(Narrow(buffer.Text()), Narrow(c.text));
    EXPECT_TRUE(buffer.GuardsIntact());
  }
}

TEST(BoundedCopyNTest, InvalidCapacityWritesNothing) {
  for (const std::uint32_t capacity : {0u, MaxStringChars + 1u}) {
    SCOPED_TRACE(capacity);
    GuardedBuffer buffer(4, u"xyz");
    EXPECT_EQ(BoundedCopyN(buffer.data(), capacity, u"abc", 3), kE_INVALIDARG);
    EXPECT_EQ(Narrow(buffer.Text()), "xyz");
  }
}

TEST(BoundedCopyNTest, ShiftsInPlaceOneUnitToTheFront) {
  struct Case {
    std::u16string argument;
    std::u16string text;
  };
  const Case cases[] = {
      {u"(1.0.0.0,2.0.0.0)", u"1.0.0.0,2.0.0.0"},  // 17 units, range of 15
      {u"()", u""},
      {u"((1,2))", u"(1,2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.argument));
    std::u16string storage = c.argument;
    const auto length = static_cast<std::uint32_t>(storage.size());
    EXPECT_EQ(BoundedCopyN(storage.data(), MaxStringChars, storage.data() + 1, length - 2),
              kS_OK);
    EXPECT_EQ(Narrow(storage.c_str()), Narrow(c.text));
    // The old ")" stays behind the new terminator, within the argument.
    EXPECT_EQ(storage.size(), c.argument.size());
  }
}

TEST(BoundedAppendTest, AppendsOrTruncatesWithoutShortening) {
  const std::u16string s258(258, u'p');
  const std::u16string s259(259, u'p');
  struct Case {
    const char* name;
    std::u16string initial;
    std::u16string source;
    HRESULT result;
    std::u16string text;
  };
  const Case cases[] = {
      {"fits exactly", s258, u"a", kS_OK, s258 + u"a"},
      {"one unit over", s258, u"ab", kE_INSUFFICIENT_BUFFER, s258 + u"a"},
      {"full, empty source", s259, u"", kS_OK, s259},
      {"full, any source", s259, u"a", kE_INSUFFICIENT_BUFFER, s259},
      {"empty destination", u"", u"abc", kS_OK, u"abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuardedBuffer buffer(260, c.initial);
    EXPECT_EQ(BoundedAppend(buffer.data(), 260, c.source.c_str()), c.result);
    EXPECT_EQ(buffer.Text(), c.text);
    EXPECT_TRUE(buffer.GuardsIntact());
  }
}

TEST(BoundedAppendTest, UnterminatedDestinationIsLeftUnchanged) {
  GuardedBuffer buffer(4, u"abcd");  // no NUL among the 4 units
  EXPECT_EQ(BoundedAppend(buffer.data(), 4, u"x"), kE_INVALIDARG);
  EXPECT_EQ(Narrow(buffer.Raw()), "abcd");
  EXPECT_TRUE(buffer.GuardsIntact());
}

TEST(BoundedFormatTest, FormatsNumbersAndTexts) {
  struct Case {
    const char* name;
    const WideChar* format;
    std::vector<FormatValue> values;
    std::uint32_t capacity;
    HRESULT result;
    std::u16string text;
  };
  const std::vector<Case> cases = {
      {"most negative", u"KB%d", {INT32_MIN}, 128, kS_OK, u"KB-2147483648"},
      {"most positive", u"KB%d", {INT32_MAX}, 128, kS_OK, u"KB2147483647"},
      {"zero", u"KB%d", {0}, 128, kS_OK, u"KB0"},
      {"negative", u"KB%d", {-7}, 128, kS_OK, u"KB-7"},
      {"no directive", u"DLL", {}, 128, kS_OK, u"DLL"},
      {"text", u"<%s>", {u"abc"}, 128, kS_OK, u"<abc>"},
      {"exactly capacity - 1", u"abcd", {}, 5, kS_OK, u"abcd"},
      {"one unit too long", u"abcde", {}, 5, kE_INSUFFICIENT_BUFFER, u"abcd"},
      {"number cut", u"KB%d", {123456}, 5, kE_INSUFFICIENT_BUFFER, u"KB12"},
      {"capacity one, empty", u"", {}, 1, kS_OK, u""},
      {"capacity one, any text", u"x", {}, 1, kE_INSUFFICIENT_BUFFER, u""},
      {"unknown directive", u"ab%x", {1}, 10, kE_INSUFFICIENT_BUFFER, u"ab"},
      {"missing value", u"ab%d", {}, 10, kE_INSUFFICIENT_BUFFER, u"ab"},
      {"value of the wrong kind", u"ab%d", {u"x"}, 10, kE_INSUFFICIENT_BUFFER, u"ab"},
      {"value left over", u"ab", {1}, 10, kE_INSUFFICIENT_BUFFER, u"ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuardedBuffer buffer(c.capacity, u"zzzzzzzzzz");
    HRESULT result = kE_FAIL;
    switch (c.values.size()) {
      case 0: result = BoundedFormat(buffer.data(), c.capacity, c.format); break;
      case 1:
        result = BoundedFormat(buffer.data(), c.capacity, c.format, {c.values[0]});
        break;
      default: FAIL() << "one value at most";
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Narrow(buffer.Text()), Narrow(c.text));
    EXPECT_TRUE(buffer.GuardsIntact());
  }
}

TEST(BoundedFormatTest, InvalidCapacityWritesNothing) {
  for (const std::uint32_t capacity : {0u, MaxStringChars + 1u}) {
    SCOPED_TRACE(capacity);
    GuardedBuffer buffer(4, u"xyz");
    EXPECT_EQ(BoundedFormat(buffer.data(), capacity, u"KB%d", {5}), kE_INVALIDARG);
    EXPECT_EQ(Narrow(buffer.Raw()), Narrow(std::u16string(u"xyz\0", 4)));
  }
}

}  // namespace
}  // namespace syscheck
