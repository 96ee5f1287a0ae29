/*
 * Tests the conversions between numbers and text, and decimal rounding, mostly through tables of
 * inputs with exact expected results.
 */
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace platform {
namespace {

TEST(LeadingNumber, TableOfTypedTexts) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // Blanks, tabs and line ends are skipped even between digits, so " 7 5" is 75. An exponent
  // without digits is ignored ("3e" is 3), overflow gives no value, and underflow gives 0.
  const Case cases[] = {
      {"12abc", 12},   {"1e3", 1000},  {" 7 5", 75},     {"&H10", 16},   {"&O17", 15},
      {"1e999", {}},   {"", {}},       {"abc", {}},      {"-2.5", -2.5}, {"+.5", 0.5},
      {"1.2.3", 1.2},  {"3e", 3},      {"2e-x", 2},      {"\t4\n2", 42}, {"&H", {}},
      {"&O9", {}},     {"-", {}},      {".", {}},        {"1d2", 100},   {"1e-999", 0},
      {"&hff", 255},   {"640.0", 640}, {"- 3", -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LeadingNumber(c.text), c.value);
    // The plain variant turns "no number" into 0.
    EXPECT_EQ(LeadingNumberValue(c.text), c.value.value_or(0.0));
  }
}

TEST(IsNumberText, WholeTextMustBeOneNumber) {
  EXPECT_TRUE(IsNumberText(" 12 "));
  EXPECT_TRUE(IsNumberText("-1.5e2"));
  EXPECT_FALSE(IsNumberText("12abc"));
  EXPECT_FALSE(IsNumberText(""));
  EXPECT_FALSE(IsNumberText("  "));
  EXPECT_FALSE(IsNumberText("1e999"));
}

TEST(DecimalText, PlainTextOfDoublesAndSingles) {
  EXPECT_EQ(DecimalText(0.001), "0.001");
  EXPECT_EQ(DecimalText(250.0), "250");
  EXPECT_EQ(DecimalText(-0.0), "0");
  EXPECT_EQ(DecimalText(1e-5), "1E-05");
  EXPECT_EQ(DecimalText(1e15), "1E+15");
  EXPECT_EQ(DecimalText(123456789012345.0), "123456789012345");
  EXPECT_EQ(DecimalText(0.1 + 0.2), "0.3");
  EXPECT_EQ(DecimalText(-12.5), "-12.5");
  EXPECT_EQ(DecimalText(0.1f), "0.1");
  EXPECT_EQ(DecimalText(1234567.0f), "1234567");
  EXPECT_EQ(DecimalText(12345678.0f), "1.234568E+07");
}

TEST(RoundHalfEven, PlacesAndHalves) {
  struct Case {
    double value;
    int places;
    double rounded;
  };
  // Ties are judged on the decimal value: 0.000125 at 5 places is 12.5 units and goes to the even
  // 12, while 0.000135 is 13.5 and goes to 14.
  const Case cases[] = {
      {0.00025, 5, 0.00025}, {0.002, 5, 0.002},     {0.000125, 5, 0.00012}, {0.000135, 5, 0.00014},
      {2.5, 0, 2},           {3.5, 0, 4},           {-2.5, 0, -2},          {0.0012345, 5, 0.00123},
      {1e300, 5, 1e300},     {-0.000001, 5, 0},     {7999.5, 0, 8000},      {0.001, 5, 0.001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RoundHalfEven(c.value, c.places), c.rounded);
  }
  // NaN equals nothing, itself included, so it cannot be a table row.
  EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""), 5)));
}

TEST(SignBlankText, BlankBeforeNumbersNotNegative) {
  EXPECT_EQ(SignBlankText(2), " 2");
  EXPECT_EQ(SignBlankText(0), " 0");
  EXPECT_EQ(SignBlankText(-1), "-1");
  EXPECT_EQ(SignBlankText(12), " 12");
}

}  // namespace
}  // namespace platform
