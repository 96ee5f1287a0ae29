#pragma once
// The X-Y window "Lissajous Circle": one captured channel against another,
// ten grid steps across around the origin, the line clipped to that square;
// and the drive's six sensor-signal offsets (NN0..NN5) read when it opens.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "drivara2_host/capture_data.h"
#include "drivara2_host/form_state.h"
#include "platform/ui/picture_canvas.h"

namespace drivara2 {

class Drivara2Host;

inline constexpr const char* kNoPlotData = "No data can be ploted now!!";
inline constexpr const char* kNoSensorOffsets = "Sensor signals offset data can't be displayed.";
inline constexpr platform::ui::OleColor kLissajousYellow{0x00FFFF};
// The value labels of NN0..NN5, in group order.
inline constexpr std::array<const char*, 6> kSensorOffsetLabels = {"labLisX1_A_P1", "labLisX1_B_P1", "labLisX2_A_P1",
                                                                   "labLisX2_B_P1", "labLisY_A_P1",  "labLisY_B_P1"};

struct LissajousState {
  double PerGridX = 100;
  double PerGridY = 100;
  double OffsetX = 0;
  double OffsetY = 0;
  std::int16_t XChannel = 1;
  std::int16_t YChannel = 2;
  double ClipXMin = 0, ClipXMax = 0, ClipYMin = 0, ClipYMax = 0;
};

// The drawing on the window's picture box, the four number boxes' checks.
class LissajousGraphic {
 public:
  LissajousGraphic(CaptureData& capture, FormState& form, platform::ui::PictureCanvas& canvas, LissajousState& state)
      : capture_(capture), form_(form), canvas_(canvas), state_(state) {}

  void Lissajous_PerGrid_Input(const std::string& text, std::int16_t axis);
  void Lissajous_Offset_Input(const std::string& text, std::int16_t axis);
  void Lissajous_Frame_Draw();
  void Lissajous_Auto_Scale();
  void Lissajous_Curve_Draw();
  void Clip_Line_Exit(double x1, double y1, double x2, double y2);
  void Clip_Line_Cross(double x1, double y1, double x2, double y2);

 private:
  int Samples() const;
  // The row of the signal a channel of the last download recorded; -1 for a
  // channel it did not record or a row outside the store.
  int SignalOf(std::int16_t channel) const;
  bool Inside(double x, double y) const;

  CaptureData& capture_;
  FormState& form_;
  platform::ui::PictureCanvas& canvas_;
  LissajousState& state_;
};

// The window's routines: opening (lists, defaults, empty frame, offsets
// from the drive), "Plot" and the number boxes.
// The X-Y window's controls, by the names its routines use.
void DeclareLissajousControls(FormState& form);

class LissajousWindow {
 public:
  LissajousWindow(Drivara2Host& host, platform::ui::PictureCanvas& canvas, LissajousState& state);

  void Form_Load();
  void cmdPlot_Click();
  // KeyUp with Enter and LostFocus of the four number boxes.
  void Box_Commit(std::string_view name);

  FormState& Form() { return form_; }
  LissajousGraphic& Graphic() { return graphic_; }

 private:
  Drivara2Host& host_;
  FormState& form_;
  LissajousState& state_;
  LissajousGraphic graphic_;
};

}  // namespace drivara2
