// The steps every setup page shares, and the few a page's description adds.
#include "drive_setup/parameter_page.h"

#include <cmath>
#include <cstdint>

#include "drive_setup/entry_rules.h"
#include "platform/number_text.h"

namespace drivara2::setup {
namespace {

using platform::ui::MessageIcon;

// Rows follow kGainGroups and columns follow elements 1 to 3, so FollowUp can pair the two by
// index: KY element 2 goes to row 1, column 1, which is txtMain_Y_I. Reordering one table means
// reordering the other.
constexpr const char* kGainBoxes[3][3] = {{"txtMain_X_P", "txtMain_X_I", "txtMain_X_D"},
                                          {"txtMain_Y_P", "txtMain_Y_I", "txtMain_Y_D"},
                                          {"txtMain_R_P", "txtMain_R_I", "txtMain_R_D"}};
constexpr const char* kGainGroups[3] = {"KX", "KY", "KF"};

// The two texts that mark a motor type in group RF: the constant is element 3, without its sign,
// and the code is element 5. A row's position is also its index in the cboMotor_Type list, so the
// rows must keep the order of kMotorTypes.
struct MotorConstant {
  const char* constant;
  const char* code;
};
constexpr MotorConstant kMotorConstants[] = {{"0.9646", "113"}, {"0.29", "248"}, {"1.1336", "247"}};

// The default power-on mask: close loop, automatic homing and alignment.
constexpr int kDefaultPowerOnMask = 25;

// Gives -1, 0 or 1, so two values can be compared by sign alone.
int Sign(double v) { return (v > 0) - (v < 0); }

// A text that is no number counts as 0.
double NumberOrZero(const std::string& text) {
  return platform::IsNumberText(text) ? platform::LeadingNumberValue(text) : 0.0;
}

}  // namespace

// Each control the other methods reach through form_ by name is declared here first. cmdAdv and
// cboMotor_Type exist only for descriptions that ask for them, which is why later code tests the
// same hook before touching them.
ParameterPage::ParameterPage(const PageDescription& description, Drivara2Host& host)
    : description_(description), host_(host), form_(description.name) {
  // The page's controls are the ones its description names.
  for (const BoundBox& box : description.boxes) form_.Declare(box.control);
  for (const BoundOptionGroup& group : description.option_groups) {
    form_.Declare(group.frame);
    for (const BoundOption& option : group.options) form_.Declare(option.control);
  }
  for (const BoundCheckBits& bits : description.check_bits)
    for (const CheckBit& bit : bits.bits) form_.Declare(bit.control);
  for (const BoundCheckFlag& flag : description.check_flags) form_.Declare(flag.control);
  for (const std::string& name : description.tab_order) form_.Declare(name);
  for (const PlacedControl& placed : description.diagram.placed) form_.Declare(placed.control);
  form_.Declare({description.ok_button, "cmdCancel"});
  if (!description.advanced_page.empty() || description.Has(PageHook::kPulseMode)) form_.Declare("cmdAdv");
  if (description.Has(PageHook::kMotorType)) form_.Declare("cboMotor_Type");
  form_.caption = description.caption;
}

// Elements count from 1, because index 0 is not a parameter: SendGroup skips it and writes the
// group name itself. A group of size 4 therefore has elements 1 to 3. A missing group or an index
// outside that range gives nullptr, which callers must test. The pointer leads into the host's
// table, so it shows later changes to that element.
const std::string* ParameterPage::Element(const std::string& group, int element) const {
  const ParameterGroup* g = host_.table().Find(group);
  if (!g || element < 1 || static_cast<std::size_t>(element) >= g->size()) return nullptr;
  return &(*g)[static_cast<std::size_t>(element)];
}

// Fills the controls from the host's table alone; nothing is asked of the drive here.
void ParameterPage::Form_Load() {
  for (const BoundBox& box : description_.boxes) {
    const std::string* text = Element(box.group, box.element);
    FormControl& c = form_[box.control];
    c.text = text ? *text : std::string();
    // A group shorter than the page: the missing element's box takes no entry.
    c.enabled = text != nullptr;
  }
  for (const BoundOptionGroup& group : description_.option_groups) {
    const std::string* text = Element(group.group, group.element);
    for (const BoundOption& option : group.options) {
      FormControl& c = form_[option.control];
      // The match is on the exact text, so an element equal to none of the options leaves the
      // whole group unselected, and CopyGroup then leaves that element as it is.
      c.value = text && *text == option.text ? 1 : 0;
      c.enabled = text != nullptr;
    }
  }
  for (const BoundCheckBits& bits : description_.check_bits) LoadCheckBits(bits);
  for (const BoundCheckFlag& flag : description_.check_flags) {
    const std::string* text = Element(flag.group, flag.element);
    FormControl& c = form_[flag.control];
    c.enabled = text != nullptr;
    // Any text other than "0" or "1" leaves the control's value untouched.
    if (text && *text == "1") c.value = 1;
    else if (text && *text == "0") c.value = 0;
  }
  if (description_.Has(PageHook::kPulseMode)) {
    const std::string* mode = Element("SD", 1);
    // Only a mode of exactly "0" closes the advanced button; a missing element leaves it open.
    form_["cmdAdv"].enabled = !(mode && *mode == "0");
  }
  if (description_.Has(PageHook::kMotorType)) LoadMotorType();
  Changed();
}

void ParameterPage::LoadCheckBits(const BoundCheckBits& bits) {
  // Cleared first, so that a missing element or a value of -1 ends with no box ticked.
  for (const CheckBit& bit : bits.bits) form_[bit.control].value = 0;
  const std::string* text = Element(bits.group, bits.element);
  if (!text) return;
  const double v = platform::LeadingNumberValue(*text);
  // As an integer, -1 has all its bits set and would tick every box below, so it is taken out
  // beforehand.
  if (v == -1) return;
  const auto m = static_cast<std::int64_t>(std::nearbyint(v));
  // A box is ticked only if all bits of its weight are in the mask: 25 is 16 + 8 + 1, so weights
  // 1, 8 and 16 are ticked and 2 and 4 are not.
  for (const CheckBit& bit : bits.bits) form_[bit.control].value = (m & bit.weight) == bit.weight ? 1 : 0;
}

// Starts from the unknown entry and moves off it only when RF elements 2 and 3 have the same sign
// and elements 3 and 5 match one row. With element 2 at "-5", element 3 at "-0.29" and element 5
// at "248", row 1 is selected. The constants are compared as text, so "0.290" matches nothing.
void ParameterPage::LoadMotorType() {
  FormControl& list = form_["cboMotor_Type"];
  list.items.assign(std::begin(kMotorTypes), std::end(kMotorTypes));
  list.list_index = kUnknownMotorType;
  const std::string* e2 = Element("RF", 2);
  const std::string* e3 = Element("RF", 3);
  const std::string* e5 = Element("RF", 5);
  if (!e2 || !e3 || !e5) return;
  if (Sign(NumberOrZero(*e2)) != Sign(NumberOrZero(*e3))) return;
  for (int i = 0; i < kUnknownMotorType; ++i) {
    const std::string constant = kMotorConstants[i].constant;
    if ((*e3 == constant || *e3 == "-" + constant) && *e5 == kMotorConstants[i].code) list.list_index = i;
  }
}

// Keeps the number the box held before editing, which LostFocus hands to the focus order check.
void ParameterPage::GotFocus(const std::string& control) {
  focused_ = control;
  focus_value_ = platform::LeadingNumberValue(form_[control].text);
}

// Checks the entry and puts the corrected text back into the box. The table is not changed until
// Ok copies the group. A box the description does not bind, or whose element the table lacks, is
// left unchecked.
void ParameterPage::LostFocus(const std::string& control) {
  if (focused_ == control) focused_.clear();
  const BoundBox* box = description_.Box(control);
  if (!box) return;
  const std::string* element = Element(box->group, box->element);
  if (!element) return;
  FormControl& c = form_[control];
  switch (box->rule.kind) {
    case EntryKind::kNumeric: c.text = CheckNumeric(c.text, *element, box->rule.ranges); break;
    // Whatever was typed is replaced by the table's text.
    case EntryKind::kDisplayOnly: c.text = *element; break;
    case EntryKind::kFocusOrder:
      c.text = CheckFocusOrder(c.text, focus_value_, form_[box->rule.partner].text, box->rule);
      break;
    case EntryKind::kClamp: c.text = CheckClamp(c.text, box->rule.clamp); break;
  }
  Changed();
}

// Turns on the chosen option and turns off the others of its own group; groups that do not hold
// the option keep their selection.
void ParameterPage::SelectOption(const std::string& option) {
  for (const BoundOptionGroup& group : description_.option_groups) {
    bool here = false;
    for (const BoundOption& o : group.options) here = here || o.control == option;
    if (!here) continue;
    for (const BoundOption& o : group.options) form_[o.control].value = o.control == option ? 1 : 0;
  }
  Changed();
}

// On a pulse mode page the advanced button follows the click at once, before Ok has sent the new
// mode.
void ParameterPage::OptionMouseUp(const std::string& option) {
  SelectOption(option);
  if (!description_.Has(PageHook::kPulseMode)) return;
  if (option == "optSD_P1_Pulse" && form_[option].value == 1) form_["cmdAdv"].enabled = true;
  if (option == "optSD_P1_Stand" && form_[option].value == 1) form_["cmdAdv"].enabled = false;
  Changed();
}

// Moves the page's entries for one group into the host's table, the reverse of Form_Load. Controls
// bound to other groups are passed over, so a page with several writes copies each group just
// before sending it.
void ParameterPage::CopyGroup(const std::string& group) {
  ParameterGroup* g = host_.table().Find(group);
  if (!g) return;
  // Elements outside the group are dropped, so a page that knows more elements than the table
  // never lengthens the group.
  const auto set = [&](int element, const std::string& text) {
    if (element >= 1 && static_cast<std::size_t>(element) < g->size()) (*g)[static_cast<std::size_t>(element)] = text;
  };
  for (const BoundBox& box : description_.boxes)
    if (box.group == group) set(box.element, form_[box.control].text);
  for (const BoundOptionGroup& options : description_.option_groups) {
    if (options.group != group) continue;
    for (const BoundOption& o : options.options)
      if (form_[o.control].value == 1) set(options.element, o.text);
  }
  for (const BoundCheckBits& bits : description_.check_bits) {
    if (bits.group != group) continue;
    // The mask is rebuilt from the ticked boxes: weights 1, 8 and 16 ticked store "25".
    int m = 0;
    for (const CheckBit& bit : bits.bits)
      if (form_[bit.control].value == 1) m += bit.weight;
    set(bits.element, std::to_string(m));
  }
  for (const BoundCheckFlag& flag : description_.check_flags) {
    if (flag.group != group) continue;
    const int v = form_[flag.control].value;
    if (v == 0 || v == 1) set(flag.element, v == 1 ? "1" : "0");  // greyed keeps the element
  }
}

// Builds the command from the table, not from the controls, so CopyGroup has to run first. A KX
// group holding 10, 20 and 30 with a count of 3 goes out as "KX 10 20 30" and a CR. Returns
// whether the host took the exchange as good.
bool ParameterPage::SendGroup(const GroupWrite& write) {
  const ParameterGroup* g = host_.table().Find(write.group);
  std::string joined;
  // Only the elements the group holds, never past its end.
  const std::size_t held = g && !g->empty() ? g->size() - 1 : 0;
  // With a count of 5 and a group of size 4, only elements 1 to 3 are sent.
  const std::size_t last = std::min<std::size_t>(static_cast<std::size_t>(write.count), held);
  for (std::size_t i = 1; i <= last; ++i) joined += (*g)[i] + " ";
  while (!joined.empty() && joined.back() == ' ') joined.pop_back();
  const std::string line = write.group + (joined.empty() ? "" : " " + joined) + "\r";
  return host_.ExchangeTaken(line, host_.link().Exchange(line, 5));
}

// Runs after CopyGroup, when the table already holds the new entries; the argument must be the LMT
// group as it was before that copy. A pair is refused only if both its limits are present and
// zero, so 0 and 100 pass. X is tested first, and only one message appears even if both axes fail.
bool ParameterPage::SoftLimitsRefused(const std::vector<std::string>& before) {
  const auto zero = [&](int e) {
    const std::string* t = Element("LMT", e);
    return t && platform::LeadingNumberValue(*t) == 0;
  };
  std::string_view message;
  if (zero(1) && zero(2)) message = "Setting Error! X-axis software limit can't both be zero.";
  else if (zero(3) && zero(4)) message = "Setting Error! Y-axis software limit can't both be zero.";
  else return false;
  host_.Box(message, MessageIcon::Critical);
  // The refused limits never stay in the table: a later save or file would
  // carry them. The boxes keep the entry for correction.
  ParameterGroup* g = host_.table().Find("LMT");
  for (std::size_t i = 0; g && i < before.size() && i < g->size(); ++i) (*g)[i] = before[i];
  return true;
}

// Acts only when the host's check gives -1. It sits between CopyGroup and SendGroup, so the
// default replaces the copied mask before the line is built, and the boxes are set to agree with
// what is sent.
void ParameterPage::ApplyPowerOnDefault() {
  if (host_.PowerOn_Setting_Check() != -1) return;
  ParameterGroup* g = host_.table().Find("RP");
  if (g && g->size() > 1) (*g)[1] = std::to_string(kDefaultPowerOnMask);
  for (const BoundCheckBits& bits : description_.check_bits)
    for (const CheckBit& bit : bits.bits) form_[bit.control].value = (kDefaultPowerOnMask & bit.weight) ? 1 : 0;
  Changed();
  host_.Box("Power on setting parameter is set to default value.\r\nClose loop mode, Auto homing and auto alignment.",
            MessageIcon::Information);
}

// Sends the page's groups in the order of the description, each one copied, checked and then
// written. The first refusal or failed exchange stops the loop; groups already sent are not taken
// back. The success text and FollowUp need every write to have gone through.
void ParameterPage::Ok() {
  // The box being edited may not have lost focus yet, and without this its text would be copied
  // unchecked.
  if (!focused_.empty()) LostFocus(std::string(focused_));  // a copy: the check clears focused_
  if (host_.ParametersLoaded == kFalse) {
    host_.Box(kReloadMessage, MessageIcon::Exclamation);
    return;
  }
  // The page's writes are one action: a line lost between two groups ends it.
  const DriveLink::Action action(host_.link());
  if (description_.Has(PageHook::kMotorType)) {
    OkMotorType();
    return;
  }
  SetEnabled(false);
  bool refused = false;
  bool sent = true;
  for (const GroupWrite& write : description_.writes) {
    const ParameterGroup* g = host_.table().Find(write.group);
    // This must be a copy, because CopyGroup overwrites the group in place and SoftLimitsRefused
    // needs the old elements.
    const std::vector<std::string> before = g ? *g : ParameterGroup{};
    CopyGroup(write.group);
    if (description_.Has(PageHook::kSoftLimitZeroCheck) && SoftLimitsRefused(before)) {
      refused = true;
      break;
    }
    if (description_.Has(PageHook::kPowerOnMask)) ApplyPowerOnDefault();
    sent = SendGroup(write);
    if (!sent) break;
  }
  if (!refused && sent) {
    host_.Box(description_.success_text, MessageIcon::None);
    FollowUp();
  }
  // Cleared after a failed send too, because CopyGroup has already changed the table by then.
  host_.ParametersSaved = kFalse;
  SetEnabled(true);
}

// Brings the main window into line with the values just written, taking them from the table. Any
// SD mode other than "0" or "1" leaves the feed boxes alone.
void ParameterPage::FollowUp() {
  if (description_.Has(PageHook::kCopyGains)) {
    FormState& main = host_.Main();
    for (int a = 0; a < 3; ++a)
      for (int e = 1; e <= 3; ++e)
        if (const std::string* t = Element(kGainGroups[a], e)) main[kGainBoxes[a][e - 1]].text = *t;
    host_.Changed();
  }
  if (description_.Has(PageHook::kPulseMode)) {
    const std::string* mode = Element("SD", 1);
    if (mode && *mode == "0") {
      ReadStandAloneFeed();
    } else if (mode && *mode == "1") {
      host_.Main()["txtFA_P1"].enabled = false;
      host_.Main()["txtFA_P2"].enabled = false;
      host_.Changed();
    }
  }
}

// After a switch to stand-alone mode the main window's feed boxes show what
// the drive holds.
void ParameterPage::ReadStandAloneFeed() {
  FormState& main = host_.Main();
  main["txtFA_P1"].enabled = true;
  main["txtFA_P2"].enabled = true;
  host_.Changed();
  const platform::PeerResult read = host_.link().Exchange("FA\r", 5);
  bool good = Answered(read);
  ParameterGroup fields;
  if (good) {
    std::string reply = host_.link().ReplyText();
    // Cuts the closing CR LF; a reply shorter than that becomes empty and fails the count below.
    reply.resize(reply.size() >= 2 ? reply.size() - 2 : 0);
    fields = SplitAtBlanks(reply);
    // A reply without both values is no answer to the read.
    good = fields.size() >= 3;
  }
  if (!good) {
    // A reply that came but lacks the values gets the communication error box and a state reset; a
    // read that was not answered goes to the host's own handling of line faults.
    if (Answered(read)) {  // an answer without the values
      host_.CommunicationErrorBox();
      host_.Reset_Object_State();
    } else {
      host_.SayUnanswered(read, OnLineFault::kUnload);
    }
    return;
  }
  // The table and both boxes change only after the reply has passed, so a failed read leaves the
  // old feed values.
  if (ParameterGroup* fa = host_.table().Find("FA")) *fa = fields;
  main["txtFA_P1"].text = fields[1];
  main["txtFA_P2"].text = fields[2];
  host_.Changed();
}

// Replaces the usual write loop for the motor type page: it fills RF elements 3 and 5 from the
// selected row and sends the first write only, so the description must have at least one.
void ParameterPage::OkMotorType() {
  SetEnabled(false);
  const int index = form_["cboMotor_Type"].list_index;
  if (index >= 0 && index < kUnknownMotorType) {
    if (ParameterGroup* rf = host_.table().Find("RF")) {
      // The constant takes the sign of element 2, which LoadMotorType requires for a match. With
      // element 2 at "-4", choosing row 1 stores "-0.29" and "248".
      const bool negative = Element("RF", 2) && platform::LeadingNumberValue(*Element("RF", 2)) < 0;
      if (rf->size() > 3) (*rf)[3] = std::string(negative ? "-" : "") + kMotorConstants[index].constant;
      if (rf->size() > 5) (*rf)[5] = kMotorConstants[index].code;
    }
    if (!SendGroup(description_.writes.front())) {
      // In procedure mode 1 the page closes on either outcome, and the mode tells them apart: it
      // stays 1 after a failure and becomes 2 after a success.
      if (host_.ProcedureMode == 1) Unload();
    } else {
      host_.Box(description_.success_text, MessageIcon::None);
      if (host_.ProcedureMode == 1) {
        host_.ProcedureMode = 2;
        Unload();
      }
    }
  } else {
    host_.Box("The motor type is not selected.", MessageIcon::Exclamation);
  }
  host_.ParametersSaved = kFalse;
  // After Unload the page is finished, so it is not enabled again.
  if (!unloaded_) SetEnabled(true);
}

// Returns true while the page is busy, except for the motor type page in procedure mode 1 or 2,
// which closes itself from inside its own Ok.
bool ParameterPage::Form_Unload() {
  if (unloaded_) return false;
  const bool in_procedure =
      description_.Has(PageHook::kMotorType) && (host_.ProcedureMode == 1 || host_.ProcedureMode == 2);
  return Busy() && !in_procedure;
}

void ParameterPage::Unload() {
  // Set before the callback, so that a Form_Unload called from it already returns false.
  unloaded_ = true;
  if (on_unload) on_unload();
}

void ParameterPage::SetEnabled(bool enabled) {
  form_.enabled = enabled;
  Changed();
}

void ParameterPage::Changed() {
  if (on_changed) on_changed();
}

}  // namespace drivara2::setup
