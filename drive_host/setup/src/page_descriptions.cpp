// The fourteen setup pages as data.
#include <algorithm>

#include "drive_setup/page_description.h"

namespace drivara2::setup {
namespace {

using enum RangeCondition;

// For a box that falls back to the table's value when the entry is not a number or breaks a range.
// Without ranges any number passes. The order and clamp given here are only fillers.
EntryRule Numeric(std::vector<RangeCondition> ranges = {}) {
  return {EntryKind::kNumeric, std::move(ranges), {}, PartnerOrder::kBelowPartner, Clamp::kNone};
}
EntryRule DisplayOnly() { return {EntryKind::kDisplayOnly, {}, {}, PartnerOrder::kBelowPartner, Clamp::kNone}; }
// The partner is the control name of the second box. The ranges are tested first, then the order
// against the partner's text.
EntryRule FocusOrder(std::string partner, PartnerOrder order, std::vector<RangeCondition> ranges) {
  return {EntryKind::kFocusOrder, std::move(ranges), std::move(partner), order, Clamp::kNone};
}
EntryRule Clamped(Clamp clamp) { return {EntryKind::kClamp, {}, {}, PartnerOrder::kBelowPartner, clamp}; }

PageDescription Page(std::string name, std::string caption) {
  PageDescription p;
  p.name = std::move(name);
  p.caption = std::move(caption);
  return p;
}

PageDescription Homing() {
  PageDescription p = Page("frmSettings_Homing", "Homing settings");
  // Element 5 of GSS is edited here and the others on the advanced page, so the two pages share
  // one group. Without a range, a negative velocity passes too.
  p.boxes = {{"txtGSS_P5", "GSS", 5, Numeric(), {"Homing velocity", 0, "(mm/s)"}}};
  p.writes = {{"GSS", 5}};
  p.ok_button = "cmdGSS";
  p.advanced_page = "frmSettings_Homing_Adv";
  p.tab_order = {"cmdCancel", "txtGSS_P5", "cmdGSS", "cmdAdv"};
  return p;
}

PageDescription HomingAdvanced() {
  PageDescription p = Page("frmSettings_Homing_Adv", "Homing advanced settings");
  p.column_headers = {"X Axis", "Y Axis"};
  // Both ends are allowed: 0 and 1 pass, while 1.2 brings back the table's value.
  const std::vector<RangeCondition> force = {kNotBelowZero, kNotAboveOne};
  // An empty label with column 1 puts a box beside the one before it, under Y Axis. Elements 3 and
  // 4 of GP thus share a row, as do 5 and 6, and 9 and 10.
  p.boxes = {
      {"txtGSS_P1", "GSS", 1, Numeric(force), {"Stop force", 0, ""}},
      {"txtGSS_P2", "GSS", 2, Numeric(force), {"Free force", 0, ""}},
      {"txtGSS_P3", "GSS", 3, Numeric({kNotBelowZero}), {"Stop error", 0, "um"}},
      {"txtGSS_P4", "GSS", 4, Numeric({kNotBelowZero}), {"Free error", 0, "um"}},
      {"txtGSS_P6", "GSS", 6, Numeric({kNotBelowZero}), {"Stop noise time", 0, "ms"}},
      {"txtGSS_P7", "GSS", 7, Numeric({kNotBelowZero}), {"Free noise time", 0, "ms"}},
      {"txtGP_P3", "GP", 3, Numeric({kNotBelowZero}), {"Back distance after wall is found", 0, "per 640um"}},
      {"txtGP_P4", "GP", 4, Numeric({kNotBelowZero}), {"", 1, "per 640um"}},
      {"txtGP_P5", "GP", 5, Numeric({kNotBelowZero}), {"Coordinate at home", 0, "um"}},
      {"txtGP_P6", "GP", 6, Numeric({kNotBelowZero}), {"", 1, "um"}},
      {"txtGP_P9", "GP", 9, DisplayOnly(), {"Display of sub-period of previous wall finding process", 0, ""}},
      {"txtGP_P10", "GP", 10, DisplayOnly(), {"", 1, ""}},
  };
  // Each option carries the text that stands for it in the element: 1 and -1 for the directions, 1
  // and 0 for the homing modes. Y frames sit in column 1, beside their X frames.
  p.option_groups = {
      {"Frame1", "X Axis", "GP", 1, {{"optX_P", "Positive", "1"}, {"optX_N", "Negative", "-1"}},
       {"Homing direction", 0, ""}},
      {"Frame3", "Y Axis", "GP", 2, {{"optY_P", "Positive", "1"}, {"optY_N", "Negative", "-1"}}, {"", 1, ""}},
      {"Frame2", "X Axis", "GP", 7,
       {{"optX_OriginMode_L", "The nearest grid zero", "1"}, {"optX_OriginMode_R", "Grid zero in negative direction", "0"}},
       {"Homing mode", 0, ""}},
      {"Frame4", "Y Axis", "GP", 8,
       {{"optY_OriginMode_L", "The nearest grid zero", "1"}, {"optY_OriginMode_R", "Grid zero in negative direction", "0"}},
       {"", 1, ""}},
  };
  p.writes = {{"GSS", 7}, {"GP", 10}};
  p.ok_button = "cmdGP";
  p.success_text = kAdvancedSuccess;
  return p;
}

PageDescription InPosition() {
  PageDescription p = Page("frmSettings_InPosition", "In-Position settings");
  p.boxes = {{"txtINP_P1", "INP", 1, Numeric({kNotBelowZero}), {"In Position window", 0, "um"}},
             {"txtINP_P2", "INP", 2, Numeric({kNotBelowZero}), {"In Position delay time", 0, "ms"}}};
  p.writes = {{"INP", 2}};
  p.ok_button = "cmdINP";
  return p;
}

PageDescription SoftLimit() {
  PageDescription p = Page("frmSettings_SoftLimit", "Software limits settings");
  p.column_headers = {"Positive direction", "Negative direction"};
  // Elements 1 and 3 are the positive limits and must not be below zero; 2 and 4 are the negative
  // ones and must not be above it. Zero passes in all four, but -5 in txtLMT_P1 does not.
  p.boxes = {{"txtLMT_P1", "LMT", 1, Numeric({kNotBelowZero}), {"X Axis", 0, "um"}},
             {"txtLMT_P2", "LMT", 2, Numeric({kNotAboveZero}), {"", 1, "um"}},
             {"txtLMT_P3", "LMT", 3, Numeric({kNotBelowZero}), {"Y Axis", 0, "um"}},
             {"txtLMT_P4", "LMT", 4, Numeric({kNotAboveZero}), {"", 1, "um"}}};
  p.writes = {{"LMT", 4}};
  p.ok_button = "cmdLMT";
  p.hooks = {PageHook::kSoftLimitZeroCheck};
  return p;
}

PageDescription TrackingError() {
  PageDescription p = Page("frmSettings_ER", "Tracking error window settings");
  p.boxes = {
      {"txtError_XY", "ER", 1, Numeric({kAboveZero}), {"Permissible error for close loop in XY direction", 0, "um"}},
      {"txtError_R", "ER", 2, Numeric({kAboveZero}), {"Permissible rotational error", 0, "um"}},
      {"txtError_RMax", "ER", 3, Numeric({kAboveZero}), {"Fatal rotational error", 0, "um"}}};
  p.writes = {{"ER", 3}};
  p.ok_button = "cmdER";
  return p;
}

PageDescription Pulse() {
  PageDescription p = Page("frmSettings_Pulse", "Pulse / Stand-alone settings");
  // Element 1 of SD holds the mode. Elements 2 and 3 are edited on the advanced page, which is why
  // the boxes here bind 4 and 5.
  p.option_groups = {{"Frame1", "Mode selection", "SD", 1,
                      {{"optSD_P1_Pulse", "Pulse mode", "1"}, {"optSD_P1_Stand", "Stand-alone mode", "0"}},
                      {"", 0, ""}}};
  p.boxes = {{"txtSD_P4", "SD", 4, Numeric(), {"Pulse weight of X-axis", 0, "um/pulse"}},
             {"txtSD_P5", "SD", 5, Numeric(), {"Pulse weight of Y-axis", 0, "um/pulse"}}};
  p.writes = {{"SD", 5}};
  p.ok_button = "cmdSD";
  p.advanced_page = "frmSettings_Pulse_Adv";
  p.hooks = {PageHook::kPulseMode};
  return p;
}

PageDescription PulseAdvanced() {
  PageDescription p = Page("frmSettings_Pulse_Adv", "Pulse mode command advanced settings");
  p.boxes = {
      {"txtSD_P2", "SD", 2, Numeric({kAboveZero}),
       {"Speed for moving to the nearest grid zero, when Reset signal of ID4 interface is engaged.", 0, "mm/s"}},
      {"txtSD_P3", "SD", 3, Numeric({kNotBelowZero}),
       {"Delay this time after the reset signal of ID4 interface is engaged, then Ready signal becomes high.", 0,
        "sec"}}};
  p.writes = {{"SD", 3}};
  p.ok_button = "cmdSD_2";
  p.success_text = kAdvancedSuccess;
  return p;
}

PageDescription Boot() {
  PageDescription p = Page("frmSettings_Boot", "Power on settings");
  // All six boxes share element 1 of RP as a bit mask. Each weight is its own power of two, so
  // sums stay distinct: close loop with automatic homing is 1 + 8 = 9, and all six give 63.
  p.check_bits = {{"RP", 1,
                   {{"chkRP_P1_bit0", "Close loop mode", 1},
                    {"chkRP_P1_bit1", "Open loop mode", 2},
                    {"chkRP_P1_bit2", "Position sensor signals auto-calibration", 4},
                    {"chkRP_P1_bit3", "Automatic homing", 8},
                    {"chkRP_P1_bit4", "Automatic alignment with grids", 16},
                    {"chkRP_P1_bit5", "Automatic execution of motion program", 32}}}};
  p.writes = {{"RP", 1}};
  p.ok_button = "cmdRP";
  p.hooks = {PageHook::kPowerOnMask};
  return p;
}

PageDescription Pid() {
  PageDescription p = Page("frmSettings_PID", "PID gains settings");
  p.column_headers = {"X Axis", "Y Axis", "Rotary Axis"};
  const char* rows[] = {"P gain", "I gain", "D gain"};
  // The first text goes into the control names, the second is the table group: the rotary axis is
  // R in the one and KF in the other.
  const char* axes[][2] = {{"X", "KX"}, {"Y", "KY"}, {"R", "KF"}};
  // Elements are rows and axes are columns, so the boxes come as txtK_X_P1, txtK_Y_P1, txtK_R_P1,
  // then txtK_X_P2. Only column 0 carries the row's label, and e - 1 is needed because elements
  // count from 1.
  for (int e = 1; e <= 3; ++e)
    for (int a = 0; a < 3; ++a)
      p.boxes.push_back({std::string("txtK_") + axes[a][0] + "_P" + std::to_string(e), axes[a][1], e,
                         Numeric({kNotBelowZero}), {a == 0 ? rows[e - 1] : "", a, ""}});
  p.writes = {{"KX", 3}, {"KY", 3}, {"KF", 3}};
  p.hooks = {PageHook::kCopyGains};
  p.tab_order = {"cmdCancel"};
  // Tabbing runs through one axis before the next, txtK_X_P1 to txtK_X_P3 and then txtK_Y_P1,
  // unlike the row order of the boxes.
  for (const char* axis : {"X", "Y", "R"})
    for (int e = 1; e <= 3; ++e) p.tab_order.push_back(std::string("txtK_") + axis + "_P" + std::to_string(e));
  p.tab_order.push_back("cmdOK");
  return p;
}

PageDescription Filter() {
  PageDescription p = Page("frmSettings_Filter", "Filter settings");
  // These are element 5 of the same groups whose elements 1 to 3 the PID page edits, so a change
  // to KX, KY or KF concerns both pages.
  p.boxes = {{"txtK_X_P5", "KX", 5, Numeric({kNotBelowZero, kNotAboveOne}), {"X Axis", 0, ""}},
             {"txtK_Y_P5", "KY", 5, Numeric({kNotBelowZero, kNotAboveOne}), {"Y Axis", 0, ""}},
             {"txtK_R_P5", "KF", 5, Numeric({kNotBelowZero, kNotAboveOne}), {"Rotary Axis", 0, ""}}};
  p.writes = {{"KX", 5}, {"KY", 5}, {"KF", 5}};
  p.tab_order = {"cmdCancel", "txtK_X_P5", "txtK_Y_P5", "txtK_R_P5", "cmdOK"};
  return p;
}

PageDescription FieldWeakening() {
  PageDescription p = Page("frmSettings_LT", "Field weakening settings");
  // The velocity boxes name each other with opposite orders, which holds element 1 strictly below
  // element 2 whichever is edited. With 300 in txtLT_P2, an entry of 300 or 400 in txtLT_P1 is
  // replaced by its focus value. Labels are empty because the diagram supplies them.
  p.boxes = {
      {"txtLT_P1", "LT", 1, FocusOrder("txtLT_P2", PartnerOrder::kBelowPartner, {kNotBelowZero}), {}},
      {"txtLT_P2", "LT", 2, FocusOrder("txtLT_P1", PartnerOrder::kAbovePartner, {kNotBelowZero}), {}},
      {"txtLT_P5", "LT", 5, Numeric({kNotBelowZero}), {}}};
  p.writes = {{"LT", 5}};
  p.ok_button = "cmdLT";
  p.advanced_page = "frmSettings_LT_Adv";
  p.tab_order = {"cmdCancel", "txtLT_P5", "txtLT_P1", "txtLT_P2", "cmdLT", "cmdAdv"};
  p.client_width = 6975;
  p.client_height = 3435;
  // Each line has a name and two end points, with y growing downwards. Line1 and Line4 are the
  // axes, the short lines their arrowheads. The LineRed lines draw the curve: level up to x 3000,
  // rising until x 4000, then level again.
  p.diagram.lines = {{"Line1", 1200, 2500, 5200, 2500},    {"Line2", 5200, 2500, 5100, 2400},
                     {"Line3", 5200, 2500, 5100, 2600},    {"Line4", 1500, 2800, 1500, 500},
                     {"Line5", 1500, 500, 1400, 600},      {"Line6", 1500, 500, 1600, 600},
                     {"LineRed1", 1500, 2500, 3000, 2500}, {"LineRed2", 3000, 2500, 4000, 1500},
                     {"LineRed3", 4000, 1500, 5200, 1500}, {"LineBlue1", 4000, 2500, 4000, 1500},
                     {"LineBlue2", 1500, 1500, 4000, 1500}};
  // The numbers are left, top, width and height. labTitle_LT1 starts at 3000 - 800 = 2200, and
  // txtLT_P1 lies right under it at 2600 + 270 = 2870. labTitle_LT5 comes to 300, 1030 with its
  // box at 1300, so a title and its box must be moved together.
  p.diagram.placed = {{"labTitle_LT1", "Starting velocity", 3000 - 1200 * 2 / 3, 2600, 1200, 270, false},
                      {"txtLT_P1", "", 2200, 2600 + 270, 1000, 270, false},
                      {"labTitle_LT2", "Final velocity", 4000 - 1200 / 3, 2600, 1200, 270, false},
                      {"txtLT_P2", "", 3600, 2870, 1000, 270, false},
                      {"labTitle_LT5", "Final angle", 1500 - 1200, 1500 - 200 - 270, 1200, 270, false},
                      {"txtLT_P5", "", 300, 1300, 1000, 270, false},
                      {"labV", "Velocity", 5200, 2300, 960, 240, false},
                      {"labV_Tani", "(mm/sec)", 5200, 2540, 705, 240, false},
                      {"labP", "Phase", 1500 - 100 - 495, 300, 495, 240, false},
                      {"labP_Tani", "(degree)", 805, 540, 585, 240, false}};
  return p;
}

PageDescription FieldWeakeningAdvanced() {
  PageDescription p = Page("frmSettings_LT_Adv", "Field weakening advanced settings");
  // The starting current must be above the final one, the reverse of the velocity pair, and both
  // lie from 0 to 1. The velocities are only displayed, as the main page edits them.
  p.boxes = {
      {"txtLT_P3", "LT", 3, FocusOrder("txtLT_P4", PartnerOrder::kAbovePartner, {kNotBelowZero, kNotAboveOne}), {}},
      {"txtLT_P4", "LT", 4, FocusOrder("txtLT_P3", PartnerOrder::kBelowPartner, {kNotBelowZero, kNotAboveOne}), {}},
      {"labLT_P1", "LT", 1, DisplayOnly(), {}},
      {"labLT_P2", "LT", 2, DisplayOnly(), {}}};
  p.writes = {{"LT", 5}};
  p.ok_button = "cmdLT_2";
  p.success_text = kAdvancedSuccess;
  p.tab_order = {"cmdCancel", "txtLT_P3", "txtLT_P4", "cmdLT_2"};
  p.client_width = 8325;
  p.client_height = 5085;
  // This curve falls: level at y 2000 up to x 3000, down to y 3000 at x 4000, then level. The
  // LineBlue lines lead from its bends to the axes.
  p.diagram.lines = {{"Line1", 1000, 4000, 6000, 4000},    {"Line2", 6000, 4000, 5900, 3900},
                     {"Line3", 6000, 4000, 5900, 4100},    {"Line4", 1500, 4500, 1500, 1000},
                     {"Line5", 1500, 1000, 1400, 1100},    {"Line6", 1500, 1000, 1600, 1100},
                     {"LineRed1", 1500, 2000, 3000, 2000}, {"LineRed2", 3000, 2000, 4000, 3000},
                     {"LineRed3", 4000, 3000, 6000, 3000}, {"LineBlue1", 3000, 4000, 3000, 2000},
                     {"LineBlue2", 4000, 4000, 4000, 3000}, {"LineBlue3", 1500, 3000, 4000, 3000}};
  p.diagram.placed = {{"labTitle_LT1", "Starting velocity", 3000 - 1200 * 2 / 3, 4100, 1200, 270, false},
                      {"labLT_P1", "", 2200, 4370, 1005, 270, true},
                      {"labTitle_LT2", "Final velocity", 4000 - 1200 / 3, 4100, 1200, 270, false},
                      {"labLT_P2", "", 3600, 4370, 1005, 270, true},
                      {"labTitle_LT3", "Starting current", 1500 - 1200, 2000 - 100, 1200, 270, false},
                      {"txtLT_P3", "", 300, 2170, 1005, 270, false},
                      {"labTitle_LT4", "Final current", 300, 3000 - 100, 1200, 270, false},
                      {"txtLT_P4", "", 300, 3170, 1005, 270, false},
                      {"labV", "Velocity", 6100, 3800, 960, 240, false},
                      {"labV_Tani", "(mm/sec)", 6100, 4040, 705, 240, false},
                      {"labC", "Current", 1500 - 600, 800, 600, 240, false},
                      {"labC_Tani", "(A)", 1100, 1040, 300, 240, false}};
  return p;
}

PageDescription Calibration() {
  PageDescription p = Page("frmInitinalize_1_CLS", "Calibration settings");
  // These entries are corrected, not refused. kZeroToOne turns 1.4 into 1 and -0.2 into 0;
  // kNegativeToOne turns -5 into 1 but leaves 0 and 20; kNone keeps the number. Element 2 is
  // absent because the check box below binds it.
  p.boxes = {
      {"txtCLS_P1", "CLS", 1, Clamped(Clamp::kNone), {"Calibration velocity", 0, "mm/s"}},
      {"txtCLS_P3", "CLS", 3, Clamped(Clamp::kZeroToOne), {"Filter factor", 0, ""}},
      {"txtCLS_P4", "CLS", 4, Clamped(Clamp::kNegativeToOne), {"Time interval for calibration", 0, "ms"}},
      {"txtCLS_P5", "CLS", 5, Clamped(Clamp::kNegativeToOne),
       {"Minimum distance to travel for every calibration", 0, "um"}},
      {"txtCLS_P6", "CLS", 6, Clamped(Clamp::kNone), {"Maximum amplitude ratio", 0, ""}},
      {"txtCLS_P7", "CLS", 7, Clamped(Clamp::kNegativeToOne),
       {"Time delay before reading sensors for calibration", 0, "ms"}},
      {"txtCLS_P8", "CLS", 8, Clamped(Clamp::kNegativeToOne), {"Delay time for current rise", 0, "ms"}}};
  p.check_flags = {{"chkCLS_P2", "Whether calibration is to be performed during motion", "CLS", 2}};
  p.writes = {{"CLS", 8}};
  p.ok_button = "cmdCLS";
  p.tab_order = {"cmdCancel", "txtCLS_P1", "txtCLS_P3", "txtCLS_P4", "txtCLS_P5", "txtCLS_P6",
                 "txtCLS_P7", "txtCLS_P8", "chkCLS_P2", "cmdCLS"};
  return p;
}

PageDescription MotorType() {
  PageDescription p = Page("frmMotor_Parameters", "VOLQ motor type");
  // The page binds no boxes, options or checks of its own; the kMotorType hook marks it for
  // separate handling.
  p.writes = {{"RF", 5}};
  p.ok_button = "cmdRF";
  p.success_text = "Saving the motor fundamental parameters to KERV has finished successfully!";
  p.hooks = {PageHook::kMotorType};
  return p;
}

}  // namespace

bool PageDescription::Has(PageHook hook) const {
  return std::find(hooks.begin(), hooks.end(), hook) != hooks.end();
}

// Looks for an exact control name among the boxes only, not among options or check boxes. Null
// when none matches; the pointer is into this description and lives no longer than it.
const BoundBox* PageDescription::Box(std::string_view control) const {
  for (const BoundBox& b : boxes)
    if (b.control == control) return &b;
  return nullptr;
}

// Built on the first call and never changed afterwards, so pointers into the list stay valid. A
// new page must be added here, or FindPage will not find it.
const std::vector<PageDescription>& AllPages() {
  static const std::vector<PageDescription> pages = {
      Homing(), HomingAdvanced(), InPosition(), SoftLimit(), TrackingError(), Pulse(),       PulseAdvanced(),
      Boot(),   Pid(),            Filter(),     FieldWeakening(), FieldWeakeningAdvanced(), Calibration(), MotorType()};
  return pages;
}

// Returns null for an unknown name. Advanced pages are found by their own names, like the others.
const PageDescription* FindPage(std::string_view name) {
  for (const PageDescription& p : AllPages())
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace drivara2::setup
