#pragma once
// The "Error compensation" editor as plain C++: its load and save through
// the chooser, the table read from and upload to the drive, the input boxes
// of the four tables and the graph's limit boxes. The Qt window is a thin
// view over this; tests drive it without a screen.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "drive_capture/plot_cursor_state.h"
#include "drive_compensation/compensation_table.h"
#include "drive_compensation/graph_view.h"
#include "drivara2_host/drivara2_host.h"
#include "drivara2_host/form_state.h"

namespace drivara2::compensation {

inline constexpr std::string_view kEditorCaption = "Error compensation";
inline constexpr int kEnterKey = 13;
// The table read's own limit: a 600-point reply at 9600 baud takes a few
// seconds, never more than this.
inline constexpr std::int16_t kTableReadSeconds = 50;

// Names the editor's controls in its form.
void DeclareEditorControls(FormState& form);

class CompensationEditor {
 public:
  CompensationEditor(Drivara2Host& host, CompensationState& state, CompensationGraphView& graph);

  FormState& Form() { return form_; }
  CompensationState& State() { return state_; }
  CompensationTable& Store() { return state_.store; }

  // Shows the chooser modally; it leaves its choice in State().chooser.
  std::function<void()> show_chooser;
  // The view re-reads the form.
  std::function<void()> on_changed;

  // --- Window.
  void Form_Load();
  // True while a load or save runs: the window must stay open.
  bool Form_Unload() const { return !form_.enabled; }
  void cmdOK_Click();    // "Load..."
  void cmdSave_Click();  // "Save..."

  // --- Drive exchange.
  void Read_Table_From_Drive(const std::string& keyword);
  void Write_Table_To_Drive(std::int16_t table);

  // --- Box events by control name; the box's text is the form's.
  void GotFocus(std::string_view box);
  void KeyUp(std::string_view box, int key_code);
  void LostFocus(std::string_view box);
  // A display check box was released with the mouse; `state` its value.
  void chkDisplay_MouseUp(std::int16_t table, int state);

  // --- Graph mouse: the left button starts the cursor, any release ends it.
  void picTKX_MouseDown(bool left_button, double x);
  void picTKX_MouseMove(bool only_left_held, double x);
  void picTKX_MouseUp(bool left_button, double x);
  // The graph cursor's state, this editor's own: a box left focused in
  // another window never blocks it.
  PlotCursorState& Cursor() { return cursor_; }

  // --- Routines of the input boxes.
  void DataNum_Input_Process(const std::string& text, std::int16_t table, int mode);
  void Data_Input_Process(const std::string& text, std::int16_t table);
  void Pitch_Input_Process(const std::string& text, std::int16_t table);
  void Display_Input_Process(int state, std::int16_t table);
  // Frame and every shown table's curve for the limit boxes' texts.
  void GraphRefresh();

  std::int16_t TableLoaded = kFalse;
  std::int16_t ExchangeFailed = kFalse;
  std::vector<std::string> ReplyValues;
  double LimitAtFocus = 0;
  float MarkerX = 0;

  static std::string BoxName(std::string_view kind, std::int16_t table);  // ("txtPitch", 1) -> "txtPitch_TKX"

 private:
  void Changed();
  void SetBusy(bool busy);
  void CommonEnd();
  void ShowMarker(bool visible);
  void PlaceMarker(double x);
  void LoadFromFile(std::int16_t table);
  // False when the load stopped before the common end.
  bool LoadFromDrive(std::int16_t table);
  void AfterRead(std::int16_t table, double highest_point, std::string_view success);
  void SaveToFile(std::int16_t table);
  // The link failed, or its answer is unusable: told, flagged, and the host
  // set back.
  void LinkFailed();
  // An exchange did not go through: flagged, and told as the host tells it
  // (a refusal names the line and keeps the loaded state).
  void ExchangeNotTaken(const std::string& command, const platform::PeerResult& result);
  // One exchange of the editor; false after ExchangeNotTaken.
  bool Exchanged(const std::string& command, std::int16_t timeout, const ExchangeWait& wait = {});
  void CommitLimit(std::string_view box);
  // The table and kind of an input box's name; table 0 when it is none.
  static std::int16_t TableOfBox(std::string_view box, std::string_view* kind);
  double Limit(std::string_view box) { return ValueOfBox(box); }
  double ValueOfBox(std::string_view box);

  Drivara2Host& host_;
  CompensationState& state_;
  CompensationGraphView& graph_;
  FormState form_;
  PlotCursorState cursor_;
};

}  // namespace drivara2::compensation
