#include "checks/version_range.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/unit/test_support.h"

namespace syscheck {
namespace {

using testing::Narrow;

using Bound = std::array<std::int32_t, 4>;

TEST(ReadVersionRangeTest, ReadsRangeTexts) {
  struct Case {
    std::u16string text;
    Bound low;
    Bound high;
  };
  const Case cases[] = {
      {u"1.2.3.4,5.6.7.8", {1, 2, 3, 4}, {5, 6, 7, 8}},
      // Runs of delimiters count as one, leading ones are skipped.
      {u"1..2.3.4,,5.6.7.8", {1, 2, 3, 4}, {5, 6, 7, 8}},
      {u",1.2.3.4,5.6.7.8", {1, 2, 3, 4}, {5, 6, 7, 8}},
      {u".1.2.3.4.,.5.6.7.8.", {1, 2, 3, 4}, {5, 6, 7, 8}},
      {u"1...2.3.4,5.6.7.8", {1, 2, 3, 4}, {5, 6, 7, 8}},
      {u"1.2.3.4,,,5.6.7.8", {1, 2, 3, 4}, {5, 6, 7, 8}},
      {u"..1.2.3.4,5.6.7.8", {1, 2, 3, 4}, {5, 6, 7, 8}},
      {u"...1.2.3.4,...5.6.7.8", {1, 2, 3, 4}, {5, 6, 7, 8}},
      {u",,,1.2.3.4,5.6.7.8", {1, 2, 3, 4}, {5, 6, 7, 8}},
      {u",,1...2...3...4,,,5...6...7...8", {1, 2, 3, 4}, {5, 6, 7, 8}},
      {u"...1.2.3.4...5.6.7.8", {1, 2, 3, 4}, {5, 6, 7, 8}},
      // What follows the comma that ends the high text is never read.
      {u"1.2.3.4,5.6.7.8,9.9.9.9", {1, 2, 3, 4}, {5, 6, 7, 8}},
      {u"1.2.3.4,5.6.7.8,", {1, 2, 3, 4}, {5, 6, 7, 8}},
      // Fifth components are ignored when there is a high text.
      {u"1.2.3.4.9,5.6.7.8.9", {1, 2, 3, 4}, {5, 6, 7, 8}},
      // Without a high text, the high bound is components five to eight.
      {u"1.2.3.4.5.6.7.8", {1, 2, 3, 4}, {5, 6, 7, 8}},
      {u"1.2.3.4.5.6.7.8.9", {1, 2, 3, 4}, {5, 6, 7, 8}},
      {u"1.2.3.4.5.6.7.8,", {1, 2, 3, 4}, {5, 6, 7, 8}},
      // Components convert as decimal numbers do.
      {u"07.+7. 7.7b,b.-1.2147483648.-4294967296", {7, 7, 7, 7}, {0, -1, INT32_MAX, INT32_MIN}},
      {u"-5.-5.-5.-5,70000.70000.70000.70000", {-5, -5, -5, -5}, {70000, 70000, 70000, 70000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    std::u16string text = c.text;
    VersionRange range{};
    ASSERT_TRUE(ReadVersionRange(text.data(), range));
    EXPECT_EQ(range.low, c.low);
    EXPECT_EQ(range.high, c.high);
  }
}

TEST(ReadVersionRangeTest, TextsWithAMissingComponentHoldNoRange) {
  const std::u16string cases[] = {
      u"",
      u",",
      u",,,",
      u"...,...",
      u"1.2.3,4.5.6",
      u"1.2.3.4",
      u"1.2.3.4,",
      u"1.2.3.4.5.6.7",
      u"1.2.3,4.5.6.7",      // the low text alone gives the low components
      u"1.2.3.4,5.6.7",
      u"1.2.3.4,5.6.7,8",    // nothing after the high text is read
  };
  for (const std::u16string& c : cases) {
    SCOPED_TRACE(Narrow(c));
    std::u16string text = c;
    VersionRange range{};
    EXPECT_FALSE(ReadVersionRange(text.data(), range));
  }
}

TEST(RangeHoldsTest, TestsEachPartAgainstItsOwnBounds) {
  struct Case {
    const char* name;
    Bound low;
    Bound high;
    FileVersion version;
    bool holds;
  };
  const Case cases[] = {
      {"equal to low", {1, 2, 3, 4}, {5, 6, 7, 8}, {{1, 2, 3, 4}}, true},
      {"equal to high", {1, 2, 3, 4}, {5, 6, 7, 8}, {{5, 6, 7, 8}}, true},
      {"minor outside, no carry", {1, 0, 0, 0}, {2, 0, 0, 0}, {{1, 5, 0, 0}}, false},
      {"minor inside", {1, 0, 0, 0}, {2, 9, 0, 0}, {{1, 5, 0, 0}}, true},
      {"revision above", {1, 2, 0, 0}, {1, 2, 99, 999}, {{1, 2, 30, 1000}}, false},
      {"build below", {1, 2, 31, 0}, {1, 2, 99, 999}, {{1, 2, 30, 4}}, false},
      {"low above high", {1, 3, 0, 0}, {1, 2, 99, 999}, {{1, 2, 30, 4}}, false},
      {"whole space", {0, 0, 0, 0}, {65535, 65535, 65535, 65535}, {{65535, 0, 65535, 0}}, true},
      {"wider than the parts", {-1, INT32_MIN, -7, 0}, {70000, INT32_MAX, 65536, 65535},
       {{0, 65535, 65535, 65535}}, true},
      {"negative high", {INT32_MIN, 0, 0, 0}, {-1, 9, 9, 9}, {{0, 0, 0, 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RangeHolds(VersionRange{c.low, c.high}, c.version), c.holds);
  }
}

}  // namespace
}  // namespace syscheck
