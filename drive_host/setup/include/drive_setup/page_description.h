#pragma once
// A setup page as data: its caption, the controls bound to parameter-table
// elements with their entry rules, the groups its OK writes and in which
// order, its success text and the few steps a page adds to the common ones.
// One page model runs every page from such a description; one view draws it.
#include <string>
#include <string_view>
#include <vector>

namespace drivara2::setup {

// Range conditions of a numeric box, tested in the order listed.
enum class RangeCondition { kNotBelowZero, kNotAboveZero, kAboveZero, kNotAboveOne };

enum class EntryKind {
  kNumeric,      // must read as a number; range conditions fall back to the table
  kDisplayOnly,  // shows the element; any entry snaps back to it
  kFocusOrder,   // falls back to the number held at focus; order against a partner box
  kClamp,        // read as a number whatever it is; clamps without fallback
};

// The order a focus-value box keeps against its partner box.
enum class PartnerOrder { kBelowPartner, kAbovePartner };

// Clamps of the calibration page.
enum class Clamp { kNone, kZeroToOne, kNegativeToOne };

struct EntryRule {
  EntryKind kind = EntryKind::kNumeric;
  std::vector<RangeCondition> ranges;  // kNumeric; kFocusOrder: only kNotBelowZero / kNotAboveOne
  std::string partner;                 // kFocusOrder
  PartnerOrder order = PartnerOrder::kBelowPartner;
  Clamp clamp = Clamp::kNone;          // kClamp
};

// Where a control stands in the page's grid: a labelled row and a column.
struct GridPlace {
  std::string row_label;  // empty: continues the row above
  int column = 0;
  std::string unit;       // shown right of the control; empty for none
};

struct BoundBox {
  std::string control;  // "txtINP_P1"
  std::string group;    // "INP"
  int element = 1;
  EntryRule rule;
  GridPlace place;
};

struct BoundOption {
  std::string control;  // "optX_P"
  std::string caption;  // "Positive"
  std::string text;     // element text it stands for: "1"
};

// Two exclusive options inside one frame, tied to one element.
struct BoundOptionGroup {
  std::string frame;          // "Frame1"
  std::string frame_caption;  // "X Axis"
  std::string group;
  int element = 1;
  std::vector<BoundOption> options;
  GridPlace place;
};

struct CheckBit {
  std::string control;
  std::string caption;
  int weight = 1;
};

// Check boxes over the bits of one element holding a decimal number.
struct BoundCheckBits {
  std::string group;
  int element = 1;
  std::vector<CheckBit> bits;
};

// One check box standing for "1" (checked) and "0" (unchecked).
struct BoundCheckFlag {
  std::string control;
  std::string caption;
  std::string group;
  int element = 1;
};

// One group the OK button writes: elements 1 to `count`.
struct GroupWrite {
  std::string group;
  int count = 1;
};

// What a page adds to the common steps.
enum class PageHook {
  kSoftLimitZeroCheck,  // refuse both limits of one axis at zero
  kPulseMode,           // Advanced follows the mode; FA read or FA boxes off after a write
  kPowerOnMask,         // the mask's check with the default 25
  kMotorType,           // the motor-type list and the RF write
  kCopyGains,           // good gains go into the main window's nine gain boxes
};

// A fixed diagram in twips of the client area.
struct DiagramLine {
  std::string name;  // "LineRed1"
  int x1, y1, x2, y2;
};
// A control of a diagram page and where it stands (twips).
struct PlacedControl {
  std::string control;
  std::string caption;  // labels: their caption
  int left, top, width, height;
  bool bordered = false;  // read-only value fields
};

struct Diagram {
  std::vector<DiagramLine> lines;
  std::vector<PlacedControl> placed;
};

inline constexpr std::string_view kMainSuccess = "Saving the parameters to KERV has finished successfully!";
inline constexpr std::string_view kAdvancedSuccess =
    "Saving the advanced parameters to KERV has finished successfully!";

struct PageDescription {
  std::string name;     // "frmSettings_InPosition"
  std::string caption;  // "In-Position settings"
  std::vector<std::string> column_headers;  // over the grid's columns; may be empty
  std::vector<BoundBox> boxes;
  std::vector<BoundOptionGroup> option_groups;
  std::vector<BoundCheckBits> check_bits;
  std::vector<BoundCheckFlag> check_flags;
  std::vector<GroupWrite> writes;  // in the order they are sent
  std::string ok_button = "cmdOK";
  std::string advanced_page;       // shown by "Advanced" (cmdAdv); empty for none
  std::string success_text{kMainSuccess};
  std::vector<PageHook> hooks;
  std::vector<std::string> tab_order;  // control names, Cancel first
  Diagram diagram;                     // field-weakening pages only
  int client_width = 0, client_height = 0;  // twips; 0: the view sizes the page

  bool Has(PageHook hook) const;
  const BoundBox* Box(std::string_view control) const;
};

// The fourteen pages by name ("frmSettings_PID"), or null.
const PageDescription* FindPage(std::string_view name);
const std::vector<PageDescription>& AllPages();

}  // namespace drivara2::setup
