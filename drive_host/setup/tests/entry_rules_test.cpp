// The entry rules of the setup pages' boxes, one table per rule kind.
#include <gtest/gtest.h>

#include "drive_setup/entry_rules.h"

namespace drivara2::setup {
namespace {

using enum RangeCondition;

struct NumericCase {
  const char* what;
  const char* entry;
  const char* table;
  std::vector<RangeCondition> ranges;
  const char* shown;
};

TEST(EntryRules, NumericFallsBackToTheTableInTheListedOrder) {
  const NumericCase cases[] = {
      {"letters give the table's text exactly", "abc", "12.50", {kNotBelowZero}, "12.50"},
      {"a number with letters after it is no number", "12abc", "7", {}, "7"},
      {"below 0 gives the table's number plainly", "-3", "12.50", {kNotBelowZero}, "12.5"},
      {"no range keeps a clean number", "0.50", "9", {}, "0.5"},
      {"leading zeros and exponent", "007.50", "9", {}, "7.5"},
      {"exponent form", "1e3", "9", {}, "1000"},
      {"above 1 against 0..1", "1.5", "0.25", {kNotBelowZero, kNotAboveOne}, "0.25"},
      {"inside 0..1 kept", "0.25", "0.7", {kNotBelowZero, kNotAboveOne}, "0.25"},
      {"0 and 1 are inside 0..1", "1", "0.7", {kNotBelowZero, kNotAboveOne}, "1"},
      {"stop force 1.2 gives the table's value", "1.2", "0.5", {kNotBelowZero, kNotAboveOne}, "0.5"},
      {"a fallback is tested by the later condition", "-1", "3", {kNotBelowZero, kNotAboveOne}, "3"},
      {"not above 0 refuses 5", "5", "-1000", {kNotAboveZero}, "-1000"},
      {"not above 0 keeps 0", "0", "-1000", {kNotAboveZero}, "0"},
      {"above 0 refuses 0", "0", "1000", {kAboveZero}, "1000"},
      {"above 0 keeps 0.5", "0.5", "1000", {kAboveZero}, "0.5"},
      {"blanks around a number", " 4 ", "1", {kNotBelowZero}, "4"},
  };
  for (const NumericCase& c : cases) EXPECT_EQ(CheckNumeric(c.entry, c.table, c.ranges), c.shown) << c.what;
}

struct FocusCase {
  const char* what;
  const char* entry;
  double focus;
  const char* partner;
  EntryRule rule;
  const char* shown;
};

TEST(EntryRules, FocusValueAndPartnerOrder) {
  const EntryRule p1{EntryKind::kFocusOrder, {kNotBelowZero}, "txtLT_P2", PartnerOrder::kBelowPartner, Clamp::kNone};
  const EntryRule p2{EntryKind::kFocusOrder, {kNotBelowZero}, "txtLT_P1", PartnerOrder::kAbovePartner, Clamp::kNone};
  const EntryRule p3{EntryKind::kFocusOrder, {kNotBelowZero, kNotAboveOne}, "txtLT_P4", PartnerOrder::kAbovePartner, Clamp::kNone};
  const EntryRule p4{EntryKind::kFocusOrder, {kNotBelowZero, kNotAboveOne}, "txtLT_P3", PartnerOrder::kBelowPartner, Clamp::kNone};
  const FocusCase cases[] = {
      {"starting velocity above the final one", "250", 100, "200", p1, "100"},
      {"starting velocity below the final one", "150", 100, "200", p1, "150"},
      {"negative starting velocity", "-5", 100, "200", p1, "100"},
      {"letters", "abc", 100, "200", p1, "100"},
      {"starting velocity equal to the final one", "200", 100, "200", p1, "100"},
      {"final velocity equal to the starting one", "100", 200, "100", p2, "200"},
      {"final velocity above the starting one", "300", 200, "100", p2, "300"},
      {"partner with letters reads its leading number", "30", 200, "20abc", p2, "30"},
      {"starting current above 1", "1.5", 0.8, "0.5", p3, "0.8"},
      {"starting current below 0", "-0.1", 0.8, "0.5", p3, "0.8"},
      {"starting current 1 above the final current", "1", 0.8, "0.5", p3, "1"},
      {"final current equal to the starting current", "0.8", 0.5, "0.8", p4, "0.5"},
      {"final current 0", "0", 0.5, "0.8", p4, "0"},
  };
  for (const FocusCase& c : cases) EXPECT_EQ(CheckFocusOrder(c.entry, c.focus, c.partner, c.rule), c.shown) << c.what;
}

TEST(EntryRules, CalibrationClampsWithoutFallback) {
  const struct {
    const char* entry;
    Clamp clamp;
    const char* shown;
  } cases[] = {
      {"abc", Clamp::kNone, "0"},           {"12abc", Clamp::kNone, "12"},
      {"-5", Clamp::kNone, "-5"},           {"0012.500", Clamp::kNone, "12.5"},
      {"1.5", Clamp::kZeroToOne, "1"},      {"-0.2", Clamp::kZeroToOne, "0"},
      {"0.25", Clamp::kZeroToOne, "0.25"},  {"-3", Clamp::kNegativeToOne, "1"},
      {"0", Clamp::kNegativeToOne, "0"},    {"2.50", Clamp::kNegativeToOne, "2.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckClamp(c.entry, c.clamp), c.shown) << c.entry;
}

}  // namespace
}  // namespace drivara2::setup
