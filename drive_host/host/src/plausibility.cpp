/*
 * Tests the groups PX, TI, MX, LMT and RP against fixed rules and writes default values over those
 * that break them, with a box for each finding. When a sender is given, each repaired group also
 * goes out as one command line, and a send that fails ends the run with the later groups untested.
 * The table is changed before the send, so it holds the new values even then.
 */
#include "drivara2_host/plausibility.h"

#include <cmath>
#include <limits>

#include "platform/number_text.h"

namespace drivara2 {
namespace {

using platform::ui::MessageIcon;

// GroupElement returns a reference, so the empty answer must be an object that outlives the call.
const std::string kEmpty;

// The keyword and the elements first..last, each after one blank, then CR.
std::string GroupLine(std::string_view keyword, const ParameterGroup& group, std::size_t first,
                      std::size_t last) {
  std::string line(keyword);
  for (std::size_t i = first; i <= last; ++i) line += " " + GroupElement(&group, i);
  return line + "\r";
}

// True when element `last` itself exists: LMT.4 needs a group of at least five elements, since the
// rules count from 1.
bool HasElements(const ParameterGroup* group, std::size_t last) {
  return group != nullptr && group->size() > last;
}

// One direction element with its two box texts. The confirmation is shown per element only when
// nothing is sent; a send has one confirmation for the whole group.
struct Axis {
  std::size_t element;
  const char* warning;
  const char* confirmation;
};

constexpr Axis kForceDirections[] = {
    {1, "Close loop force control direction in X axis (MX.1) is wrong!!",
     "Close loop force control direction in X axis (MX.1) is set to default value 1."},
    {2, "Close loop force control direction in Y axis (MX.2) is wrong!!",
     "Close loop force control direction in Y axis (MX.2) is set to default value 1."},
    {3, "Close loop force control direction in rotational axis (MX.3) is wrong!!",
     "Close loop force control direction in rotational axis (MX.3) is set to default value 1."},
};

}  // namespace

// A null group or an index past its end reads as empty text, so callers need no check of their
// own. The reference into a group holds only until that group is resized or replaced.
const std::string& GroupElement(const ParameterGroup* group, std::size_t index) {
  return group != nullptr && index < group->size() ? (*group)[index] : kEmpty;
}

// Reads RP.1 as a bit mask and returns -1 after a box, or 0 if it is consistent. 25 has bits 0, 3
// and 4 and passes; 3 has bits 0 and 1 and fails the first rule; 10 has bits 1 and 3 and fails the
// second.
std::int16_t PowerOn_Setting_Check(const ParameterTable& table, const BoxFunction& box) {
  const double value = platform::LeadingNumberValue(GroupElement(table.Find("RP"), 1));
  // Rounded to a whole number, halves to even; held within 32 bits.
  const double rounded = std::nearbyint(value);
  // The limits are compared before the cast because converting a double that does not fit is
  // undefined. A huge value becomes 2147483647, which has bits 0 and 1 set and so is refused.
  const std::int64_t mask = rounded >= std::numeric_limits<std::int32_t>::max()   ? std::numeric_limits<std::int32_t>::max()
                            : rounded <= std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::min()
                                                                                 : static_cast<std::int64_t>(rounded);
  const auto bit = [mask](int i) { return (mask & (std::int64_t{1} << i)) != 0; };
  if (bit(0) && bit(1)) {
    box("Power on settings parameter isn't correct.\r\nClose and open loop mode can't be selected both.",
        MessageIcon::Critical);
    return -1;
  }
  if (bit(1) && (bit(3) || bit(4))) {
    box("Power on settings parameter isn't correct.\r\nAuto homing or alignment can't be selected in open loop mode",
        MessageIcon::Critical);
    return -1;
  }
  return 0;
}

PlausibilityResult CheckPlausibility(ParameterTable& table, const BoxFunction& box,
                                     const RepairSender& send) {
  // Every element a rule tests must be there before anything is repaired.
  if (!HasElements(table.Find("PX"), 4) || !HasElements(table.Find("TI"), 1) ||
      !HasElements(table.Find("MX"), 3) || !HasElements(table.Find("LMT"), 4) ||
      !HasElements(table.Find("RP"), 1))
    return PlausibilityResult::kGroupShort;
  const bool to_drive = static_cast<bool>(send);
  // Sends first and confirms after, so the user is never told of a default that the send reported
  // as failed. Without a sender it only shows the confirmation.
  const auto repaired = [&](const std::string& line, const char* confirmation) {
    if (to_drive && !send(line)) return false;
    box(confirmation, MessageIcon::Information);
    return true;
  };

  ParameterGroup* px = table.Find("PX");
  // Compared as text, not as a number: "640.0" is replaced too.
  if ((*px)[4] != "640") {
    box("VOLQ mechanical pitch (PX.4) is wrong!!", MessageIcon::Exclamation);
    (*px)[4] = "640";
    if (!repaired(GroupLine("PX", *px, 1, 4), "VOLQ mechanical pitch (PX.4) is set to default value 640."))
      return PlausibilityResult::kRepairFailed;
  }

  ParameterGroup* ti = table.Find("TI");
  const double interrupt_time = platform::LeadingNumberValue((*ti)[1]);
  // Both limits are included. Written as a negated range so that a NaN, which fails every
  // comparison, is repaired as well.
  if (!(interrupt_time >= 249.9 && interrupt_time <= 500)) {
    box("Dsp interrupt time (TI.1) is wrong!!", MessageIcon::Exclamation);
    (*ti)[1] = "250";
    if (!repaired(GroupLine("TI", *ti, 1, 1), "Dsp interrupt time (TI.1) is set to default value 250."))
      return PlausibilityResult::kRepairFailed;
  }

  ParameterGroup* mx = table.Find("MX");
  // All three directions are corrected before anything is sent, so one line, "MX 1 1 1", carries
  // them together however many were wrong.
  bool mx_repaired = false;
  for (const Axis& axis : kForceDirections) {
    if ((*mx)[axis.element] == "1") continue;
    box(axis.warning, MessageIcon::Exclamation);
    (*mx)[axis.element] = "1";
    mx_repaired = true;
    if (!to_drive) box(axis.confirmation, MessageIcon::Information);
  }
  if (mx_repaired && to_drive &&
      !repaired(GroupLine("MX", *mx, 1, 3),
                "Close loop force control direction (MX.1~MX.3) is set to default value 1."))
    return PlausibilityResult::kRepairFailed;

  ParameterGroup* lmt = table.Find("LMT");
  // A pair counts as wrong only when both its limits are "0"; one wrong pair resets all four
  // limits, the other axis included.
  if (((*lmt)[1] == "0" && (*lmt)[2] == "0") || ((*lmt)[3] == "0" && (*lmt)[4] == "0")) {
    box("Software limit parameters are wrong!!", MessageIcon::Exclamation);
    (*lmt)[1] = "1000000";
    (*lmt)[2] = "-1000000";
    (*lmt)[3] = "1000000";
    (*lmt)[4] = "-1000000";
    if (!repaired(GroupLine("LMT", *lmt, 1, 4),
                  "Soft limit is set to default value.\r\nX positive = 1000000, X negative = -1000000\r\n"
                  "Y positive = 1000000, Y negative = -1000000"))
      return PlausibilityResult::kRepairFailed;
  }

  ParameterGroup* rp = table.Find("RP");
  // The check shows its own box with the reason, so no warning is added here. The default 25
  // passes the same check.
  if (PowerOn_Setting_Check(table, box) != 0) {
    (*rp)[1] = "25";
    if (!repaired(GroupLine("RP", *rp, 1, 1),
                  "Power on setting parameter is set to default value.\r\nClose loop mode, Auto homing and auto alignment."))
      return PlausibilityResult::kRepairFailed;
  }
  return PlausibilityResult::kAccepted;
}

}  // namespace drivara2
