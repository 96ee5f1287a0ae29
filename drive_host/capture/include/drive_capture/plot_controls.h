#pragma once
// The controls beside the main plot: the range boxes TMin, TMax, YMin and
// YMax, per channel the ratio and offset boxes, the Differentiate and
// "Offset" controls, the grid check boxes and "Focus". Each change ends in a
// redraw, with the main window disabled around it.
#include <cstdint>
#include <string>
#include <string_view>

#include "drive_capture/main_plot.h"

namespace drivara2 {

class Drivara2Host;

// Box numbers of the range boxes.
enum class RangeBox : std::int16_t { kTMax = 1, kTMin = 2, kYMax = 3, kYMin = 4 };
enum class RangeMode : std::int16_t { kGotFocus = 1, kCommit = 2 };
inline constexpr int kEnterKey = 13;

class PlotControls {
 public:
  PlotControls(Drivara2Host& host, MainPlot& plot) : host_(host), plot_(plot) {}

  void Range_Input_Process(const std::string& text, std::int16_t mode, std::int16_t box);
  void Mul_Input_Process(const std::string& text, std::int16_t channel, bool redraw);
  void Off_Input_Process(const std::string& text, std::int16_t channel, bool redraw);

  // Events of the range boxes and of the ratio and offset boxes, by the
  // box's name; false for a name that is none of them.
  static bool IsPlotBox(std::string_view name);
  void Box_GotFocus(std::string_view name);
  void Box_KeyUp(std::string_view name, int key_code);
  void Box_LostFocus(std::string_view name);

  void chkDifference_MouseUp(std::int16_t channel);
  void chkGrid_X_MouseUp();
  void chkGrid_Y_MouseUp();
  void cmdFocus_Click();
  void cmdOffsetChange_Click(std::int16_t channel);
  // The picture took another size: the plot is drawn anew for it.
  void picMain_Resize();

  double InputValue = 0;
  double ValueAtFocus = 0;

 private:
  bool DataCaptured() const;
  void Commit(std::string_view name);
  void Take(std::string_view name, bool redraw);
  void ChannelInput(const std::string& text, std::int16_t channel, bool redraw, bool offset);

  Drivara2Host& host_;
  MainPlot& plot_;
};

}  // namespace drivara2
