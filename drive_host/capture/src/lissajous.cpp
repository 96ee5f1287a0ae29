/*
 * Plots one captured signal against another and runs the window around that picture. The window
 * turns its lists into channels and passes committed box texts on; both sides work on one shared
 * state of channels, offsets and units per grid. From it the frame sets the scale and clears the
 * picture, so it has to be drawn before the curve. The curve takes the samples of the last
 * download and is clipped at five grids from the centre. Opening the window also reads six values
 * from the drive for its labels.
 */
#include "drive_capture/lissajous.h"

#include <algorithm>
#include <cmath>

#include "drivara2_host/drivara2_host.h"
#include "platform/number_text.h"

#include <string>

namespace drivara2 {
namespace {

using platform::DecimalText;
using platform::IsNumberText;
using platform::LeadingNumberValue;
using platform::ui::MessageIcon;

constexpr double kMostPerGrid = 2e7;
constexpr double kMostOffset = 1e7;
// Auto scaling gives up above this peak. A fifth of it is 1e7 per grid, still within what the grid
// boxes accept.
constexpr double kMostPeak = 5e7;

}  // namespace

// Called again after each reset of the form, because a fresh form holds none of these controls.
void DeclareLissajousControls(FormState& form) {
  form.Declare({"picLissajous", "cboData_X", "cboData_Y", "txtData_Offset_X", "txtData_Offset_Y", "txtPerGrid_X",
                "txtPerGrid_Y", "cmdPlot", "labLisX1_A_P1", "labLisX1_B_P1", "labLisX2_A_P1", "labLisX2_B_P1",
                "labLisY_A_P1", "labLisY_B_P1"});
  for (int i = 1; i <= 11; ++i) form.Declare("Label" + std::to_string(i));
}

int LissajousGraphic::Samples() const { return CapturedSamplesPerChannel(capture_.setup); }

// Maps a channel, counted from 1, to its signal number, or to -1 when there is nothing to draw.
// Callers must test for -1 before they index the samples.
int LissajousGraphic::SignalOf(std::int16_t channel) const {
  // The lists name the signals of the last download: a set-up confirmed since
  // has recorded nothing yet.
  const CaptureSetup& setup = capture_.setup;
  // Channel 0 does occur: cmdPlot_Click adds 1 to a list index, which is -1 when the list is
  // empty.
  if (channel < 1 || channel > std::min<int>(setup.CapturedChannelCount, 3)) return -1;
  const int signal = setup.CapturedSignals[static_cast<std::size_t>(channel)];
  return signal >= 0 && signal < kCaptureSignalCount ? signal : -1;
}

// The borders count as inside. The limits are those last set by Lissajous_Curve_Draw, so they must
// be current before this is asked.
bool LissajousGraphic::Inside(double x, double y) const {
  return state_.ClipXMin <= x && x <= state_.ClipXMax && state_.ClipYMin <= y && y <= state_.ClipYMax;
}

void LissajousGraphic::Lissajous_PerGrid_Input(const std::string& text, std::int16_t axis) {
  const char* box = axis == 1 ? "txtPerGrid_X" : "txtPerGrid_Y";
  if (axis != 1 && axis != 2) return;
  const double v = LeadingNumberValue(text);
  // Zero would collapse the scale and a negative value would flip it, so both are refused.
  if (IsNumberText(text) && v > 0 && v <= kMostPerGrid) {
    if (axis == 1) state_.PerGridX = v;
    state_.PerGridY = v;
    form_[box].text = DecimalText(v);
    Lissajous_Frame_Draw();
    Lissajous_Curve_Draw();
  } else {
    // A refused text gives way to the value still in force, and nothing is redrawn.
    form_[box].text = DecimalText(axis == 1 ? state_.PerGridX : state_.PerGridY);
  }
}

void LissajousGraphic::Lissajous_Offset_Input(const std::string& text, std::int16_t axis) {
  if (axis != 1 && axis != 2) return;
  const char* box = axis == 1 ? "txtData_Offset_X" : "txtData_Offset_Y";
  // Bound to the state itself: an accepted value is stored through it, and a refused one leaves it
  // to be shown again. The offset is added to each sample before clipping, so it shifts the curve
  // and not the grid.
  double& offset = axis == 1 ? state_.OffsetX : state_.OffsetY;
  const double v = LeadingNumberValue(text);
  if (IsNumberText(text) && v >= -kMostOffset && v <= kMostOffset) {
    offset = v;
    form_[box].text = DecimalText(v);
    Lissajous_Frame_Draw();
    Lissajous_Curve_Draw();
  } else {
    form_[box].text = DecimalText(offset);
  }
}

void LissajousGraphic::Lissajous_Frame_Draw() {
  const double px = state_.PerGridX, py = state_.PerGridY;
  platform::ui::PictureCanvas& pic = canvas_;
  pic.SetDrawMode(platform::ui::DrawMode::kCopyPen);
  // Six grids to each side with y pointing up, while the axes end at five; the spare grid is the
  // margin for the texts. All coordinates below are in these units, so the scale has to be set
  // first.
  pic.Scale(-6 * px, 6 * py, 6 * px, -6 * py);
  pic.SetForeColor({0xFFFFFF});
  pic.Clear();
  pic.Line(-5 * px, 0, 5 * px, 0);
  pic.Line(0, -5 * py, 0, 5 * py);
  for (int k = 0; k <= 10; ++k) {
    // Labels count grids, not signal units: at 100 per grid, k = 7 gives n = 2 and a tick at x =
    // 200.
    const int n = k - 5;
    pic.Line(n * px, 0, n * px, 0.24 * py);
    pic.SetCurrentX(n * px);
    pic.SetCurrentY(-0.12 * py);
    pic.Print(platform::SignBlankText(n));
    // Both axes share the origin, so its label is printed once, under the X axis.
    if (n == 0) continue;
    pic.Line(0, n * py, 0.24 * px, n * py);
    pic.SetCurrentX(-0.48 * px);
    pic.SetCurrentY(n * py);
    pic.Print(platform::SignBlankText(n));
  }
  // The two captions stand in the bottom margin, below the end of the Y axis at -5 grids.
  pic.SetCurrentX(-6 * px);
  pic.SetCurrentY(-5.2 * py);
  pic.Print("X Axis per grid = " + DecimalText(px));
  pic.SetCurrentX(-6 * px);
  pic.SetCurrentY(-5.6 * py);
  pic.Print("Y Axis per grid = " + DecimalText(py));
}

// Fits each axis to its signal's largest magnitude, leaving the offsets out of account. It only
// changes the state and the box texts; the caller has to draw the frame and curve afterwards.
void LissajousGraphic::Lissajous_Auto_Scale() {
  const int x_signal = SignalOf(state_.XChannel), y_signal = SignalOf(state_.YChannel);
  if (x_signal < 0 || y_signal < 0) return;
  double mx = 0, my = 0;
  for (int i = 1; i <= Samples(); ++i) {
    mx = std::max(mx, std::fabs(capture_.samples.at(x_signal, 0, i)));
    my = std::max(my, std::fabs(capture_.samples.at(y_signal, 0, i)));
  }
  // Both axes are scaled or neither: one signal that is zero throughout, or one peak too large,
  // leaves both scales as they were.
  if (mx == 0 || my == 0 || mx > kMostPeak || my > kMostPeak) return;
  // A fifth of the peak, rounded to a whole number and at least 1: a peak of 1234 gives 246.8,
  // hence 247, and a peak of 3 gives 0.6, hence 1.
  state_.PerGridX = std::max(std::nearbyint(mx / 5), 1.0);
  state_.PerGridY = std::max(std::nearbyint(my / 5), 1.0);
  form_["txtPerGrid_X"].text = DecimalText(state_.PerGridX);
  form_["txtPerGrid_Y"].text = DecimalText(state_.PerGridY);
}

void LissajousGraphic::Lissajous_Curve_Draw() {
  // Worked out anew on each drawing, since the units per grid may have changed; Inside and both
  // clipping methods read these limits.
  state_.ClipXMax = 5 * state_.PerGridX;
  state_.ClipXMin = -5 * state_.PerGridX;
  state_.ClipYMax = 5 * state_.PerGridY;
  state_.ClipYMin = -5 * state_.PerGridY;
  canvas_.SetForeColor(kLissajousYellow);
  const int x_signal = SignalOf(state_.XChannel), y_signal = SignalOf(state_.YChannel);
  if (x_signal < 0 || y_signal < 0) return;
  double x0 = 0, y0 = 0;
  for (int i = 1; i <= Samples(); ++i) {
    const double x = state_.OffsetX + capture_.samples.at(x_signal, 0, i);
    const double y = state_.OffsetY + capture_.samples.at(y_signal, 0, i);
    const bool now = Inside(x, y);
    if (i == 1) {
      if (now) canvas_.PSet(x, y);
    } else {
      // A piece with one end inside goes to Clip_Line_Exit with that end first, so an entering
      // piece is passed in reverse.
      const bool before = Inside(x0, y0);
      if (before && now)
        canvas_.Line(x0, y0, x, y);
      else if (before)
        Clip_Line_Exit(x0, y0, x, y);
      else if (now)
        Clip_Line_Exit(x, y, x0, y0);
      else
        Clip_Line_Cross(x0, y0, x, y);
    }
    // Keeps the unclipped point, so the next piece starts from the real sample.
    x0 = x;
    y0 = y;
  }
}

// Draws from (x1, y1), which must be inside, to the border on the way to (x2, y2), which must be
// outside. A border is only used when the outer end lies beyond it, so the ends differ in that
// coordinate and neither division meets a zero.
void LissajousGraphic::Clip_Line_Exit(double x1, double y1, double x2, double y2) {
  const LissajousState& s = state_;
  const bool right = x2 > s.ClipXMax, left = x2 < s.ClipXMin;
  const bool above = y2 > s.ClipYMax, below = y2 < s.ClipYMin;
  auto y_at = [&](double border) { return (border - x1) * (y2 - y1) / (x2 - x1) + y1; };
  auto x_at = [&](double border) { return (border - y1) * (x2 - x1) / (y2 - y1) + x1; };
  if ((right || left) && !(above || below)) {
    const double border = right ? s.ClipXMax : s.ClipXMin;
    canvas_.Line(x1, y1, border, y_at(border));
  } else if ((above || below) && !(right || left)) {
    const double border = above ? s.ClipYMax : s.ClipYMin;
    canvas_.Line(x1, y1, x_at(border), border);
  } else if (right || left) {
    // The outer end lies beyond a corner, so the side border is tried first. With limits of 500, a
    // line from (0, 0) to (1000, 800) meets x = 500 at y = 400 and ends there. Towards (800, 1000)
    // it would be at y = 625, too high, so it ends on the top border at x = 400.
    const double border = right ? s.ClipXMax : s.ClipXMin;
    const double yc = y_at(border);
    if (s.ClipYMin <= yc && yc <= s.ClipYMax) {
      canvas_.Line(x1, y1, border, yc);
    } else {
      const double top_or_bottom = above ? s.ClipYMax : s.ClipYMin;
      canvas_.Line(x1, y1, x_at(top_or_bottom), top_or_bottom);
    }
  }
}

// For a piece with both ends outside: collects where it meets the four borders and draws the part
// between two such points.
void LissajousGraphic::Clip_Line_Cross(double x1, double y1, double x2, double y2) {
  const LissajousState& s = state_;
  struct Crossing {
    bool counts = false;
    double x = 0, y = 0;
  };
  Crossing c[4];  // left, right, bottom, top
  auto between = [](double v, double a, double b) { return (a <= v && v <= b) || (b <= v && v <= a); };
  const double vertical[2] = {s.ClipXMin, s.ClipXMax};
  for (int k = 0; k < 2; ++k) {
    const double border = vertical[k];
    if (!between(border, x1, x2)) continue;
    // A vertical piece lying on the border has no single crossing, and the division below would be
    // by zero. It is drawn along the border if it spans the full height; otherwise it is skipped
    // here.
    if (x1 == x2) {
      if ((y1 < s.ClipYMin && y2 > s.ClipYMax) || (y2 < s.ClipYMin && y1 > s.ClipYMax)) {
        canvas_.Line(border, s.ClipYMin, border, s.ClipYMax);
        return;
      }
      continue;
    }
    // With limits of 500, a piece from (-1000, -200) to (1000, 200) meets the left border at y =
    // -100 and the right one at y = 100.
    const double yc = (border - x1) * (y2 - y1) / (x2 - x1) + y1;
    if (s.ClipYMin <= yc && yc <= s.ClipYMax) c[k] = {true, border, yc};
  }
  const double horizontal[2] = {s.ClipYMin, s.ClipYMax};
  for (int k = 0; k < 2; ++k) {
    const double border = horizontal[k];
    if (!between(border, y1, y2)) continue;
    // The same exception for a horizontal piece lying on the bottom or top border.
    if (y1 == y2) {
      if ((x1 < s.ClipXMin && x2 > s.ClipXMax) || (x2 < s.ClipXMin && x1 > s.ClipXMax)) {
        canvas_.Line(s.ClipXMin, border, s.ClipXMax, border);
        return;
      }
      continue;
    }
    const double xc = (border - y1) * (x2 - x1) / (y2 - y1) + x1;
    if (s.ClipXMin <= xc && xc <= s.ClipXMax) c[2 + k] = {true, xc, border};
  }
  // Indices into c. The search stops at the first pair in which both crossings count; with fewer
  // than two, nothing is drawn.
  static constexpr int kPairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  for (const auto& [a, b] : kPairs) {
    if (c[a].counts && c[b].counts) {
      canvas_.Line(c[a].x, c[a].y, c[b].x, c[b].y);
      return;
    }
  }
}

LissajousWindow::LissajousWindow(Drivara2Host& host, platform::ui::PictureCanvas& canvas, LissajousState& state)
    : host_(host), form_(host.Form("frmLissajous")), state_(state), graphic_(host.capture(), form_, canvas, state) {
  DeclareLissajousControls(form_);
}

void LissajousWindow::Form_Load() {
  // Every opening starts from the layout's values.
  form_ = FormState{};
  DeclareLissajousControls(form_);
  form_.caption = "Lissajous Circle";
  // The boxes stay locked until cmdPlot_Click has drawn a curve for them to act on.
  for (const char* box : {"txtData_Offset_X", "txtData_Offset_Y", "txtPerGrid_X", "txtPerGrid_Y"})
    form_[box].enabled = false;
  form_["txtData_Offset_X"].text = form_["txtData_Offset_Y"].text = "0";
  form_["txtPerGrid_X"].text = form_["txtPerGrid_Y"].text = "100";
  for (const char* label : kSensorOffsetLabels) form_[label].text = "None";

  const CaptureSetup& setup = host_.capture().setup;
  FormControl& x_list = form_["cboData_X"];
  FormControl& y_list = form_["cboData_Y"];
  const int channels = std::clamp<int>(setup.CapturedChannelCount, 0, 3);
  for (int i = 1; i <= channels; ++i) {
    const int signal = std::clamp<int>(setup.CapturedSignals[static_cast<std::size_t>(i)], 0, kCaptureSignalCount - 1);
    x_list.items.push_back(CaptureSignalList()[static_cast<std::size_t>(signal)]);
    y_list.items.push_back(CaptureSignalList()[static_cast<std::size_t>(signal)]);
  }
  x_list.list_index = channels > 0 ? 0 : -1;
  // Y starts on the second captured signal, so the two axes differ where possible; with one signal
  // both lists show it, and with none nothing is selected.
  y_list.list_index = channels == 0 ? -1 : channels == 1 ? 0 : 1;
  // Must agree with the "0" and "100" put into the boxes above. The frame is drawn before the
  // drive is asked, so the grid is there even if the reads fail.
  state_.PerGridX = state_.PerGridY = 100;
  state_.OffsetX = state_.OffsetY = 0;
  graphic_.Lissajous_Frame_Draw();

  if (host_.ParametersLoaded != kTrue) {
    host_.Box(kNoSensorOffsets, MessageIcon::Exclamation);
    return;
  }
  std::array<std::string, 6> shown;
  shown.fill("None");
  // The six reads are one action: a line lost between two of them ends it.
  const DriveLink::Action action(host_.link());
  for (int k = 0; k <= 5; ++k) {
    const std::string keyword = "NN" + std::to_string(k);
    // One unanswered read ends the loop and sets all six labels to "None", even those whose values
    // had already arrived. Groups stored by earlier passes stay in the table.
    if (const platform::PeerResult read = host_.link().Exchange(keyword + "\r", 5); !Answered(read)) {
      host_.SayUnanswered(read, OnLineFault::kKeepLoaded);
      host_.Box(kNoSensorOffsets, MessageIcon::Exclamation);
      if (read.LineFault()) host_.Reset_Object_State();
      for (const char* label : kSensorOffsetLabels) form_[label].text = "None";
      return;
    }
    const std::string& reply = host_.link().ReplyText();
    // Cuts the two closing characters off the reply; anything shorter than two counts as empty,
    // which keeps the length from wrapping below zero.
    const std::string line = reply.size() < 2 ? std::string() : reply.substr(0, reply.size() - 2);
    ParameterGroup split = SplitAtBlanks(line);
    // Only a reply of this group with a value replaces it; otherwise the
    // group stays and its label says "None".
    if (split.size() >= 2 && split[0] == keyword && !split[1].empty()) {
      shown[static_cast<std::size_t>(k)] = split[1];
      *host_.table().Find(keyword) = std::move(split);
    }
  }
  // Reached only when all six reads were answered, so the labels never show part of an aborted
  // set.
  for (std::size_t k = 0; k < shown.size(); ++k) form_[kSensorOffsetLabels[k]].text = shown[k];
}

void LissajousWindow::cmdPlot_Click() {
  // List positions count from 0 and channels from 1. An empty list gives channel 0, for which
  // SignalOf returns -1, and then only the frame appears.
  state_.XChannel = static_cast<std::int16_t>(form_["cboData_X"].list_index + 1);
  state_.YChannel = static_cast<std::int16_t>(form_["cboData_Y"].list_index + 1);
  graphic_.Lissajous_Auto_Scale();
  graphic_.Lissajous_Frame_Draw();
  graphic_.Lissajous_Curve_Draw();
  for (const char* box : {"txtData_Offset_X", "txtData_Offset_Y", "txtPerGrid_X", "txtPerGrid_Y"})
    form_[box].enabled = true;
}

void LissajousWindow::Box_Commit(std::string_view name) {
  // A copy, because the input methods write the accepted or restored value back into this same
  // box.
  const std::string text = form_[name].text;
  if (name == "txtPerGrid_X") graphic_.Lissajous_PerGrid_Input(text, 1);
  if (name == "txtPerGrid_Y") graphic_.Lissajous_PerGrid_Input(text, 2);
  if (name == "txtData_Offset_X") graphic_.Lissajous_Offset_Input(text, 1);
  if (name == "txtData_Offset_Y") graphic_.Lissajous_Offset_Input(text, 2);
}

}  // namespace drivara2
