#include "support/parse_decimal.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/unit/test_support.h"

namespace syscheck {
namespace {

TEST(ParseDecimalTest, ReadsTheLeadingNumber) {
  struct Case {
    std::u16string text;
    std::int32_t value;
  };
  const Case cases[] = {
      {u"5", 5},
      {u"0012345", 12345},
      {u"+7", 7},
      {u"-7", -7},
      {u"12abc", 12},
      {u" 42", 42},
      {u"\t\n\v\f\r 42", 42},
      {u"\u00A042", 42},
      {u"7b", 7},
      {u"1 2", 1},
      {u"2147483647", INT32_MAX},
      {u"-2147483648", INT32_MIN},
      {u"0", 0},
      {u"-0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Narrow(c.text));
    EXPECT_EQ(ParseDecimal(c.text.c_str()), c.value);
  }
}

TEST(ParseDecimalTest, NoDigitGivesZero) {
  const std::u16string cases[] = {
      u"", u"x", u"-", u"+", u" ", u"- 42", u"+ 42", u"--1", u"+-1", u"-+1",
      // Only ASCII digits count; other scripts' digits are letters here.
      u"\u0661", u"\uFF11",
      // White space beyond ASCII and U+00A0 is not skipped.
      u"\u20031", u"\u30001",
  };
  for (const std::u16string& text : cases) {
    SCOPED_TRACE(testing::Narrow(text));
    EXPECT_EQ(ParseDecimal(text.c_str()), 0);
  }
}

TEST(ParseDecimalTest, SaturatesAtTheBounds) {
  struct Case {
    std::u16string text;
    std::int32_t value;
  };
  const Case cases[] = {
      {u"2147483648", INT32_MAX},
      {u"4294967295", INT32_MAX},  // the largest magnitude that accumulates
      {u"4294967296", INT32_MAX},  // overflows the magnitude
      {u"99999999999", INT32_MAX},
      {u"-2147483649", INT32_MIN},
      {u"-4294967296", INT32_MIN},
      {u"-99999999999", INT32_MIN},
      {u"000000000000002147483647", INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Narrow(c.text));
    EXPECT_EQ(ParseDecimal(c.text.c_str()), c.value);
  }
}

}  // namespace
}  // namespace syscheck
