#pragma once
// The main plot of the tuning host: the plotted values of up to three
// channels, the range kept as the texts of the boxes TMin, TMax, YMin and
// YMax, the frame with its grid and labels, the clipped curves and the
// cursor with its read-out, drawn on a picture canvas in user coordinates
// (x time in seconds, y plotted value).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drivara2_host/capture_data.h"
#include "drive_capture/plot_cursor_state.h"
#include "drivara2_host/form_state.h"
#include "platform/ui/picture_canvas.h"

namespace drivara2 {

using PlotChannelValues = std::array<float, kCaptureSampleSlots>;

inline constexpr platform::ui::OleColor kPlotWhite{0xFFFFFF};
inline constexpr platform::ui::OleColor kPlotGray{0x808080};
// Curve colours of channels 1 (red), 2 (green) and 3 (yellow); [0] unused.
inline constexpr platform::ui::OleColor kChannelColors[4] = {{0}, {0x0000FF}, {0x00FF00}, {0x00FFFF}};
inline constexpr const char* kChannelColorTags[4] = {"", "(Red)   ", "(Green) ", "(Yellow)"};
inline constexpr const char* kReadoutLabel = "labDataDisplay";
// Ticks drawn per axis at most: bounds far from zero or a tiny step end the
// loop instead of running it forever.
inline constexpr int kMaxTicksPerAxis = 1000;

class MainPlot {
 public:
  // `form` is the main window: the range boxes, the difference boxes
  // chkDifference_Data1..3 (value 1 when ticked).
  MainPlot(CaptureData& capture, FormState& form, platform::ui::PictureCanvas& canvas);

  // --- Redraw.
  void Graphic_Display(bool auto_scale);
  void Graphic_Redraw() { Graphic_Display(false); }
  void Difference_Change(int /*state*/) { Graphic_Display(true); }

  // --- Steps of a redraw.
  // Multiplier x sample + offset of each counted channel, from the plane
  // its difference box selects.
  void Compute_Plot_Values();
  void Auto_Scale(int channel_count);
  void Graph_Frame_Draw();
  void Curve_Draw(int channel);
  static void XGrid_Step_Calculate(double& r);
  static void YGrid_Step_Calculate(double& r);
  void XAxis_Tick_Draw(double x, double y0, double s);
  void YAxis_Tick_Draw(double x, double y, double s);

  // --- Cursor: the picture box's mouse events (button codes: left 1).
  void MouseDown(int button, int shift, float x, float y);
  void MouseMove(int buttons, int shift, float x, float y);
  void MouseUp(int button, int shift, float x, float y);
  void Graph_MouseDown_Process(int button, float x, float y);
  void Graph_MouseMove_Process(int button, float x, float y);
  void Graph_MouseUp_Process(int button, float x, float y);
  // Ends a held cursor: erases it, hides the read-out, copy pen again.
  void DropCursor();

  PlotCursorState& Cursor() { return cursor_; }
  std::int16_t GridXOn = 0;
  std::int16_t GridYOn = 0;
  const PlotChannelValues& PlotValues(int channel) const { return plot_values_.at(static_cast<std::size_t>(channel)); }
  platform::ui::PictureCanvas& Canvas() { return canvas_; }

 private:
  double Bound(const char* box) const;
  // What the last download recorded: the plot, its cursor and the offset
  // centring all read these, whatever a later "Confirm" has set up.
  int ChannelCount() const;
  int Signal(int channel) const;  // the channel's signal, or -1 when none can be read
  int Samples() const;            // values per channel
  double Period() const;          // seconds between two values
  // The frame as drawn, after its scale is set.
  void Frame_Lines_And_Labels(double t_min, double t_max, double y_min, double y_max);
  // Every how many value steps (from zero) a label fits: 1, 2, 5 or 10.
  int ValueLabelEvery(double step) const;
  // A value tick with its grid line; its label only when `labelled`.
  void YAxis_Tick(double x, double y, double s, bool labelled);
  bool DifferenceTicked(int channel) const;
  // Index of an x: x / period rounded half to even; false when it cannot be
  // computed (the index keeps its value then).
  bool IndexOf(double x, std::int16_t& index) const;
  void CursorLine(double x);
  // Markers at `index`; with `readout` the channel lines are appended.
  void MarkerPass(int index, std::string* readout);
  void ShowReadout(std::string caption, float x, float y);

  CaptureData& capture_;
  FormState& form_;
  platform::ui::PictureCanvas& canvas_;
  std::vector<PlotChannelValues> plot_values_;
  PlotCursorState cursor_;
};

}  // namespace drivara2
