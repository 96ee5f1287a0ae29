/*
 * Turns what was typed into a box into the text to keep. Numeric and focus-order entries that
 * break a rule are replaced by an earlier value, while clamped entries are moved to a fixed one.
 */
#include "drive_setup/entry_rules.h"

#include "platform/number_text.h"

namespace drivara2::setup {
namespace {

// True when the value violates the condition; kAboveZero therefore refuses 0 as well.
bool Breaks(RangeCondition condition, double v) {
  switch (condition) {
    case RangeCondition::kNotBelowZero: return v < 0;
    case RangeCondition::kNotAboveZero: return v > 0;
    case RangeCondition::kAboveZero: return v <= 0;
    case RangeCondition::kNotAboveOne: return v > 1;
  }
  return false;
}

}  // namespace

std::string CheckNumeric(std::string_view entry, std::string_view table_text,
                         const std::vector<RangeCondition>& ranges) {
  if (!platform::IsNumberText(entry)) return std::string(table_text);
  double v = platform::LeadingNumberValue(entry);
  // With a table value of 0.2 and kNotAboveOne, an entry of 1.5 gives 0.2. Later conditions then
  // test the replaced value.
  for (RangeCondition condition : ranges)
    if (Breaks(condition, v)) v = platform::LeadingNumberValue(table_text);
  return platform::DecimalText(v);
}

std::string CheckFocusOrder(std::string_view entry, double focus_value, std::string_view partner_text,
                            const EntryRule& rule) {
  if (!platform::IsNumberText(entry)) return platform::DecimalText(focus_value);
  double v = platform::LeadingNumberValue(entry);
  for (RangeCondition condition : rule.ranges)
    if (Breaks(condition, v)) v = focus_value;
  const double p = platform::LeadingNumberValue(partner_text);
  // The order is strict: an entry equal to its partner goes back to the focus value.
  const bool in_order = rule.order == PartnerOrder::kBelowPartner ? v < p : v > p;
  if (!in_order) v = focus_value;
  return platform::DecimalText(v);
}

std::string CheckClamp(std::string_view entry, Clamp clamp) {
  double v = platform::LeadingNumberValue(entry);
  switch (clamp) {
    case Clamp::kZeroToOne:
      if (v > 1) v = 1;
      if (v < 0) v = 0;
      break;
    case Clamp::kNegativeToOne:
      // Has no upper limit: -3 becomes 1, while 0 and 5 stay.
      if (v < 0) v = 1;
      break;
    case Clamp::kNone: break;
  }
  return platform::DecimalText(v);
}

}  // namespace drivara2::setup
