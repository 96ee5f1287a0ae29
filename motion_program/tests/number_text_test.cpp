/*
 * Pins down how numbers become text and how text becomes numbers, with tables of cases and no
 * shared state. Formatting is checked against the expected text and then parsed back. Text that is
 * no number, or a whole number too large for its type, must give an empty optional, not 0 or a
 * clamped value.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "movanta/settings.h"
#include "number_text.h"

namespace {

using movanta::FormatNumber;
using movanta::ParseNumber;
using movanta::ParseWhole;

TEST(NumberText, RealsCarryAtMost15SignificantDigitsAndNoTrailingZeros) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {50000, "50000"},
      {-100000, "-100000"},
      {1234567890, "1234567890"},
      {0.5, "0.5"},
      {123456.789, "123456.789"},
      {0.1 + 0.2, "0.3"},                  // 0.30000000000000004 beyond 15 digits
      {2.0 / 3.0, "0.666666666666667"},
      {123456789012345.0, "123456789012345"},
      {0, "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatNumber(c.value), c.text);
    // The parsed value is compared with the expected text, not with the original number, because
    // formatting may round: 0.1 + 0.2 becomes "0.3" and comes back as 0.3.
    EXPECT_EQ(ParseNumber(FormatNumber(c.value)), std::stod(c.text)) << c.text;
  }
  EXPECT_EQ(FormatNumber(std::int32_t{-32768}), "-32768");
  EXPECT_EQ(FormatNumber(std::int32_t{200}), "200");
}

TEST(NumberText, OnlyAWholeFiniteNumberIsANumber) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"50000", 50000},  {" 7 \t", 7},       {"+5", 5},           {"-1.5", -1.5},     {".25", 0.25},
      {"1e3", 1000},     {"", std::nullopt}, {" ", std::nullopt}, {"abc", std::nullopt}, {"12abc", std::nullopt},
      {"1 2", std::nullopt}, {"inf", std::nullopt}, {"-inf", std::nullopt}, {"nan", std::nullopt},
      {"1e400", std::nullopt}, {"0x10", std::nullopt}, {"--1", std::nullopt}, {"+-1", std::nullopt},
      {"24\r", 24},      {"24 \r\r", 24},  {"\v\f24\n", 24},   {"2\r4", std::nullopt},
  };
  // White space is accepted around a number but not inside it. 1e400 is well formed but too large
  // for a double, so it is refused like "inf".
  for (const auto& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << "'" << c.text << "'";
}

TEST(NumberText, IntegersAreTakenToTheNearestWholeNumberWhenTheyFit) {
  const struct {
    const char* text;
    std::optional<std::int16_t> i16;
    std::optional<std::int32_t> i32;
  } cases[] = {
      {"24", 24, 24},
      {"2.5", 2, 2},  // halves go to the even neighbour
      {"3.5", 4, 4},
      {"-0.4", 0, 0},
      {"32767", 32767, 32767},
      {"32768", std::nullopt, 32768},
      {"-32769", std::nullopt, -32769},
      {"2147483648", std::nullopt, std::nullopt},
      {"x", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // Each text is tried at both widths because the range belongs to the target type: 32768 is one
    // past the top of an i16, yet fits an i32.
    EXPECT_EQ(ParseWhole<std::int16_t>(c.text), c.i16) << c.text;
    EXPECT_EQ(ParseWhole<std::int32_t>(c.text), c.i32) << c.text;
  }
}

}  // namespace
