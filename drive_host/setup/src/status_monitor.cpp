/*
 * Reads positions, result flags and error codes from the drive on request and shows them, and can
 * reset the drive's warnings. A full read runs four commands in a fixed order and stops at the
 * first that fails, and its outcome decides which buttons may be used next. Position and result
 * labels change only in close loop, while error codes are shown in either mode. The raw position
 * reply is also kept in the host's table, from which the separate X1 and X2 window is filled.
 */
#include "drive_setup/status_monitor.h"

#include "drivara2_host/plausibility.h"
#include "drive_setup/parameter_page.h"
#include "platform/number_text.h"

namespace drivara2::setup {

using platform::ui::MessageIcon;

namespace {
constexpr std::int16_t kStatusSeconds = 5;
}  // namespace

StatusMonitor::StatusMonitor(Drivara2Host& host) : host_(host) {
  FormState& f = form();
  f.Declare({"labXCommand", "labYCommand", "labXRealPos", "labYRealPos", "labErrorCode_X", "labErrorCode_Y",
             "labErrorCode_R", "labFR_P1", "labFR_P2", "cmdDataRead", "cmdDisplay", "cmdErrorReset"});
  host_.Form(kStatusMonitorX1X2).Declare({"labX1RealPos", "labX2RealPos"});
  f.caption = "Position and status";
  for (const char* label : {"labXCommand", "labYCommand", "labXRealPos", "labYRealPos", "labErrorCode_X",
                            "labErrorCode_Y", "labErrorCode_R"})
    f[label].text = "0";
  f["labFR_P1"].text = "False";
  f["labFR_P2"].text = "False";
}

TextColour StatusMonitor::Colour(std::string_view label) const {
  const auto it = colours_.find(label);
  return it == colours_.end() ? TextColour::kButtonText : it->second;
}

void StatusMonitor::Form_Load() {
  FormState& f = form();
  f.enabled = true;
  for (const char* button : {"cmdDataRead", "cmdDisplay", "cmdErrorReset"}) f[button].enabled = true;
  host_.Changed();
}

// True between Begin and End, when the form is disabled for an exchange with the drive.
bool StatusMonitor::Form_Unload() { return !form().enabled; }

// The mode comes from the table's FX group, not from a new question to the drive.
bool StatusMonitor::InCloseLoop() const { return GroupElement(host_.table().Find("FX"), 1) == "1"; }

// Sends one command and splits its reply. Element 0 is the reply's first word, so values start at
// 1. On failure the caller's elements stay as they were.
bool StatusMonitor::Read(std::string_view command, ParameterGroup& elements) {
  if (!Sent(std::string(command) + "\r")) return false;
  std::string reply = host_.link().ReplyText();
  // A reply too short for its CR LF reads as the empty text.
  reply.resize(reply.size() >= 2 ? reply.size() - 2 : 0);
  elements = SplitAtBlanks(reply);
  return true;
}

std::int16_t StatusMonitor::DD_Read() {
  ParameterGroup e;
  if (!Read("DD", e)) return -1;
  if (InCloseLoop()) {
    form()["labXCommand"].text = std::string(ElementOrEmpty(e, 1));
    form()["labYCommand"].text = std::string(ElementOrEmpty(e, 2));
    host_.Changed();
  }
  return 0;
}

std::int16_t StatusMonitor::DR_Read() {
  ParameterGroup e;
  if (!Read("DR", e)) return -1;
  // Stored in either loop mode, because LoadStatusX1X2 reads it from here.
  host_.table().DR = e;
  if (InCloseLoop()) {
    // X has two readings and shows their mean: 10 and 20 give 15. Y is the third element as
    // received.
    const double x = (platform::LeadingNumberValue(ElementOrEmpty(e, 1)) +
                      platform::LeadingNumberValue(ElementOrEmpty(e, 2))) / 2;
    form()["labXRealPos"].text = platform::DecimalText(x);
    form()["labYRealPos"].text = std::string(ElementOrEmpty(e, 3));
    host_.Changed();
  }
  return 0;
}

std::int16_t StatusMonitor::FR_Read() {
  ParameterGroup e;
  if (!Read("FR", e)) return -1;
  if (InCloseLoop()) {
    for (std::size_t axis = 1; axis <= 2; ++axis)
      form()["labFR_P" + std::to_string(axis)].text =
          platform::LeadingNumberValue(ElementOrEmpty(e, axis)) == 1 ? "Success" : "Fail";
    host_.Changed();
  }
  return 0;
}

std::int16_t StatusMonitor::DE_Read() {
  ParameterGroup e;
  if (!Read("DE", e)) return -1;
  const char* labels[] = {"labErrorCode_X", "labErrorCode_Y", "labErrorCode_R"};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string_view code = ElementOrEmpty(e, i + 1);
    // Compared as text, so a missing code, or a shorter "0", also shows red.
    colours_[labels[i]] = code == "0000" ? TextColour::kBlack : TextColour::kRed;
    form()[labels[i]].text = std::string(code);
  }
  host_.Changed();
  return 0;
}

// Disables this form and the main window for the length of an exchange; every Begin needs its End,
// or both stay disabled.
void StatusMonitor::Begin() {
  form().enabled = false;
  host_.SetMainEnabled(false);
}

void StatusMonitor::End() {
  form().enabled = true;
  host_.SetMainEnabled(true);
}

void StatusMonitor::cmdDataRead_Click() {
  if (host_.ParametersLoaded == kFalse) {
    host_.Box(kReloadMessage, MessageIcon::Exclamation);
    return;
  }
  Begin();
  // Each read runs only if the one before it succeeded; labels already updated keep their new text
  // when a later read fails.
  const bool good = DD_Read() == 0 && DR_Read() == 0 && FR_Read() == 0 && DE_Read() == 0;
  End();
  FormState& f = form();
  f["cmdErrorReset"].enabled = good;
  // A failed read closes the X1 and X2 view. A good one opens it only in close loop, and otherwise
  // leaves the button as it was.
  if (!good) f["cmdDisplay"].enabled = false;
  else if (InCloseLoop()) f["cmdDisplay"].enabled = true;
  host_.Changed();
}

void StatusMonitor::cmdErrorReset_Click() {
  if (host_.ParametersLoaded == kFalse) {
    host_.Box(kReloadMessage, MessageIcon::Exclamation);
    return;
  }
  Begin();
  ResetWarnings();
  End();
}

bool StatusMonitor::Sent(std::string_view line) {
  const std::string command(line);
  return host_.ExchangeTaken(command, host_.link().Exchange(command, kStatusSeconds));
}

// Sends the reset, asks three times whether an alarm remains, and reads the codes again before
// reporting, so the labels are current when the message appears. A failed exchange ends it with
// neither message.
void StatusMonitor::ResetWarnings() {
  if (!Sent("BF 0\r")) return;
  // The drive answers a bare CR with "ALARM" while a fault outlives the reset.
  bool alarm = false;
  for (int i = 0; i < 3; ++i) {
    if (!Sent("\r")) return;
    // One alarm among the three replies is enough to report failure.
    if (host_.link().ReplyText().find("ALARM") != std::string::npos) alarm = true;
  }
  if (DE_Read() != 0) return;
  if (alarm) host_.Box("Reset warning code failure!", MessageIcon::Exclamation);
  else host_.Box("Reset warning code successfully!", MessageIcon::None);
}

void StatusMonitor::cmdDisplay_Click() {
  if (show_x1x2) show_x1x2();
}

// Shows the two X readings that DR_Read averages, as last stored in the table; the drive is not
// asked again.
void LoadStatusX1X2(Drivara2Host& host) {
  FormState& f = host.Form(kStatusMonitorX1X2);
  f.caption = "Real position of X1 and X2 axis";
  f["labX1RealPos"].text = std::string(ElementOrEmpty(host.table().DR, 1));
  f["labX2RealPos"].text = std::string(ElementOrEmpty(host.table().DR, 2));
  host.Changed();
}

}  // namespace drivara2::setup
