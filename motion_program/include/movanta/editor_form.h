#pragma once
// The editor frmEditor without its widgets: the kind list, the five value
// boxes with their key filters and change handlers, CW/CCW, ADD and Cancel.
#include <array>
#include <cstdint>
#include <string>

#include "movanta/command_program.h"
#include "movanta/path_canvas.h"

namespace movanta {

class Program;

enum class EditorBox { Speed, DestX, DestY, RefX, RefY };
inline constexpr int kEditorBoxCount = 5;

struct EditorTextBox {
  std::string text;
  bool enabled = true;
  Rgb fore{255, 255, 0};
  int max_length = 8;
};

// The kinds in list order, with their item data and tool tips.
const char* KindText(RowKind kind);
const char* KindToolTip(RowKind kind);

class EditorForm {
 public:
  explicit EditorForm(Program& program);

  // Load: chooses the remembered kind.
  void Load();
  // A choice in the kind list, by position.
  void cboMotionType_Click(int position);
  // Whether a typed character reaches the box (Backspace is '\b').
  bool AcceptsKey(EditorBox box, char key) const;
  // Sets a box's text as a change does: its change handler runs.
  void SetText(EditorBox box, const std::string& text);
  void ClickDirection(CircleDirection direction) { clockwise_ = direction == CircleDirection::Clockwise; }
  void picCmdAdd_MouseDown();
  void picCmdAdd_MouseUp();
  void picCmdCancel_MouseDown();

  const EditorTextBox& Box(EditorBox box) const { return boxes_[static_cast<std::size_t>(box)]; }
  int KindPosition() const { return kind_position_; }
  const std::string& KindTip() const { return kind_tip_; }
  bool Clockwise() const { return clockwise_; }
  bool DirectionEnabled() const { return direction_enabled_; }
  bool Closed() const { return closed_; }

  double EditorSpeed = 0;
  double EditorDestX = 0, EditorDestY = 0, EditorRefX = 0, EditorRefY = 0;
  std::uint8_t EditorDirection = 0;

 private:
  EditorTextBox& box(EditorBox b) { return boxes_[static_cast<std::size_t>(b)]; }
  double& Field(EditorBox b);
  void ShowError(EditorBox b);

  Program& program_;
  std::array<EditorTextBox, kEditorBoxCount> boxes_;
  int kind_position_ = 0;
  std::string kind_tip_;
  bool clockwise_ = true;
  bool direction_enabled_ = false;
  bool closed_ = false;
};

}  // namespace movanta
