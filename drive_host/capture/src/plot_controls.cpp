/*
 * Turns what the user does to the plot's boxes, ticks and buttons into form text, channel settings
 * and redraws. A box is known by its name, which is resolved to a range number or a channel and
 * then passed to the range or the ratio and offset handling. Whether data has been captured
 * decides the path: without it ratios and offsets are only stored, with it a commit also redraws.
 * Focus has to be reported before a range commit, because a refused bound falls back to the value
 * remembered then. Most redraws run with the main window disabled.
 */
#include "drive_capture/plot_controls.h"

#include <array>
#include <utility>

#include "drivara2_host/drivara2_host.h"
#include "drivara2_host/offset_centering.h"
#include "platform/number_text.h"

namespace drivara2 {
namespace {

using platform::DecimalText;
using platform::LeadingNumberValue;

constexpr std::array<std::pair<std::string_view, RangeBox>, 4> kRangeBoxes{
    {{"TMax", RangeBox::kTMax}, {"TMin", RangeBox::kTMin}, {"YMax", RangeBox::kYMax}, {"YMin", RangeBox::kYMin}}};

// Returns 0 for a name that is not a range box, and callers use that 0 as their test.
int RangeBoxNumber(std::string_view name) {
  for (const auto& [box, number] : kRangeBoxes)
    if (box == name) return static_cast<int>(number);
  return 0;
}

// The channel of "txtMul_DataN" / "txtOff_DataN"; 0 otherwise.
int ChannelBox(std::string_view name, std::string_view prefix) {
  // Exactly one character may follow the prefix, so "txtMul_Data2" gives 2 while "txtMul_Data12"
  // and "txtMul_Data4" give 0.
  if (name.size() != prefix.size() + 1 || name.substr(0, prefix.size()) != prefix) return 0;
  const char digit = name.back();
  return digit >= '1' && digit <= '3' ? digit - '0' : 0;
}

}  // namespace

bool PlotControls::DataCaptured() const { return host_.capture().setup.DataCaptured != 0; }

// Works in two modes: focus only remembers the box's value, and commit checks the new bound
// against its opposite one, writes it back and redraws. Other modes do nothing.
void PlotControls::Range_Input_Process(const std::string& text, std::int16_t mode, std::int16_t box) {
  if (mode == static_cast<std::int16_t>(RangeMode::kGotFocus)) {
    ValueAtFocus = LeadingNumberValue(text);
    return;
  }
  if (mode != static_cast<std::int16_t>(RangeMode::kCommit)) return;
  InputValue = LeadingNumberValue(text);
  FormState& main = host_.Main();
  auto bound = [&](const char* name) { return LeadingNumberValue(main[name].text); };
  const char* target = nullptr;
  // An equal bound is refused too, since the frame divides the range into steps and needs a span
  // above zero. With TMin at 5, a TMax of 3 or 5 is refused and 5.1 is taken.
  bool refused = false;
  switch (static_cast<RangeBox>(box)) {
    case RangeBox::kTMax: target = "TMax", refused = bound("TMin") >= InputValue; break;
    case RangeBox::kTMin: target = "TMin", refused = bound("TMax") <= InputValue; break;
    case RangeBox::kYMax: target = "YMax", refused = bound("YMin") >= InputValue; break;
    case RangeBox::kYMin: target = "YMin", refused = bound("YMax") <= InputValue; break;
  }
  if (target) {
    if (refused) InputValue = ValueAtFocus;
    // The box is rewritten even when the input is accepted, so it shows the number that was read
    // and not the characters typed.
    main[target].text = DecimalText(InputValue);
  }
  plot_.Graphic_Display(false);
  host_.Changed();
}

// Shared by ratio and offset, with the last flag choosing between them. A channel outside 1 to 3
// stores nothing, yet the redraw still follows if asked for.
void PlotControls::ChannelInput(const std::string& text, std::int16_t channel, bool redraw, bool offset) {
  InputValue = LeadingNumberValue(text);
  if (channel >= 1 && channel <= 3) {
    const std::string box = std::string(offset ? "txtOff_Data" : "txtMul_Data") + std::to_string(channel);
    host_.Main()[box].text = DecimalText(InputValue);
    host_.Changed();
    PlotChannel& plot_channel = host_.capture().channels[static_cast<std::size_t>(channel)];
    float& stored = offset ? plot_channel.Offset : plot_channel.Multiplier;
    // Compared in single precision, as stored: 0.1 as a double never equals 0.1 as a float and
    // would count as a change every time.
    const float value = static_cast<float>(InputValue);
    // An unchanged value skips the redraw and leaves Centred as it was, so leaving a box after
    // Enter does not redraw a second time.
    if (value == stored) return;
    stored = value;
    plot_channel.Centred = 0;
  }
  if (redraw) plot_.Graphic_Redraw();
}

void PlotControls::Mul_Input_Process(const std::string& text, std::int16_t channel, bool redraw) {
  ChannelInput(text, channel, redraw, false);
}

void PlotControls::Off_Input_Process(const std::string& text, std::int16_t channel, bool redraw) {
  ChannelInput(text, channel, redraw, true);
}

bool PlotControls::IsPlotBox(std::string_view name) {
  return RangeBoxNumber(name) != 0 || ChannelBox(name, "txtMul_Data") != 0 || ChannelBox(name, "txtOff_Data") != 0;
}

void PlotControls::Box_GotFocus(std::string_view name) {
  if (!DataCaptured() || !IsPlotBox(name)) return;
  if (const int box = RangeBoxNumber(name))
    Range_Input_Process(host_.Main()[name].text, static_cast<std::int16_t>(RangeMode::kGotFocus),
                        static_cast<std::int16_t>(box));
  // While this is -1 the plot's MouseDown takes no cursor; Box_LostFocus sets it back to 0.
  plot_.Cursor().InputBoxFocused = -1;
}

void PlotControls::Commit(std::string_view name) {
  // A copy, because the handlers below overwrite the text of this same box.
  const std::string text = host_.Main()[name].text;
  if (const int box = RangeBoxNumber(name)) {
    Range_Input_Process(text, static_cast<std::int16_t>(RangeMode::kCommit), static_cast<std::int16_t>(box));
  } else if (const int ch = ChannelBox(name, "txtMul_Data")) {
    Mul_Input_Process(text, static_cast<std::int16_t>(ch), true);
  } else if (const int off = ChannelBox(name, "txtOff_Data")) {
    Off_Input_Process(text, static_cast<std::int16_t>(off), true);
  }
}

// A name matches at most one of the two prefixes, and a range box matches neither, so it is left
// alone.
void PlotControls::Take(std::string_view name, bool redraw) {
  const std::string text = host_.Main()[name].text;
  if (const int ch = ChannelBox(name, "txtMul_Data")) Mul_Input_Process(text, static_cast<std::int16_t>(ch), redraw);
  if (const int ch = ChannelBox(name, "txtOff_Data")) Off_Input_Process(text, static_cast<std::int16_t>(ch), redraw);
}

void PlotControls::Box_KeyUp(std::string_view name, int key_code) {
  if (!IsPlotBox(name)) return;
  if (!DataCaptured()) {
    // Without data a ratio or offset is taken at every key, ready for the
    // next plot; a range waits for data.
    Take(name, false);
    return;
  }
  // Only Enter commits; disabling the window for any other key would take
  // the focus from the box at every character typed.
  if (key_code != kEnterKey) return;
  host_.SetMainEnabled(false);
  Commit(name);
  host_.SetMainEnabled(true);
}

void PlotControls::Box_LostFocus(std::string_view name) {
  if (!IsPlotBox(name)) return;
  if (!DataCaptured()) {
    Take(name, false);
    return;
  }
  host_.SetMainEnabled(false);
  Commit(name);
  // Cleared only after the commit, so no cursor can start on the plot while the new value is being
  // applied.
  plot_.Cursor().InputBoxFocused = 0;
  host_.SetMainEnabled(true);
}

void PlotControls::chkDifference_MouseUp(std::int16_t channel) {
  if (!DataCaptured() || channel < 1 || channel > 3) return;
  host_.SetMainEnabled(false);
  plot_.Difference_Change(host_.Main()["chkDifference_Data" + std::to_string(channel)].value);
  // The curve now comes from the other sample plane, so an earlier centring no longer holds.
  host_.capture().channels[static_cast<std::size_t>(channel)].Centred = 0;
  host_.SetMainEnabled(true);
}

void PlotControls::chkGrid_X_MouseUp() {
  // Set before the data test, so a tick made without data counts in the next frame. The frame
  // tests for -1 exactly, not for any nonzero value.
  plot_.GridXOn = host_.Main()["chkGrid_X"].value != 0 ? -1 : 0;
  if (!DataCaptured()) return;
  host_.SetMainEnabled(false);
  plot_.Graphic_Display(false);
  host_.SetMainEnabled(true);
}

void PlotControls::chkGrid_Y_MouseUp() {
  plot_.GridYOn = host_.Main()["chkGrid_Y"].value != 0 ? -1 : 0;
  if (!DataCaptured()) return;
  host_.SetMainEnabled(false);
  plot_.Graphic_Display(false);
  host_.SetMainEnabled(true);
}

void PlotControls::cmdFocus_Click() {
  if (!DataCaptured()) return;
  host_.SetMainEnabled(false);
  plot_.Graphic_Display(true);
  // The automatic range has rewritten the range boxes, so the form has changed as well as the
  // picture.
  host_.Changed();
  host_.SetMainEnabled(true);
}

void PlotControls::cmdOffsetChange_Click(std::int16_t channel) {
  if (!DataCaptured()) return;
  host_.SetMainEnabled(false);
  // Centring comes before the display, which recomputes the plotted values from the channel's
  // multiplier and offset.
  Offset_Centering(host_, channel);
  plot_.Graphic_Display(false);
  host_.SetMainEnabled(true);
}

void PlotControls::picMain_Resize() {
  if (DataCaptured()) plot_.Graphic_Redraw();
}

}  // namespace drivara2
