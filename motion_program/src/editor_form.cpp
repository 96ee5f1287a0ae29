/*
 * Holds the entry boxes for one command and turns them into a row of the program window. Choosing
 * a kind enables the boxes it uses and stores the choice in the program, where Load and Add read
 * it. SetText keeps a box and its numeric field in step while text is entered. Add reads the boxes
 * afresh, builds the row and its list line, and appends both only when every check has passed.
 */
#include "movanta/editor_form.h"

#include <cmath>
#include <optional>

#include "movanta/program.h"
#include "movanta/program_window.h"
#include "number_text.h"

namespace movanta {

namespace {
constexpr Rgb kYellowText{255, 255, 0};
constexpr Rgb kRedText{255, 0, 0};

// The list line's number: a whole decimal text.
std::string Whole(double value) { return FormatNumber(value); }
}  // namespace

// The word also starts the list line that Add builds, so a change here shows in the program list.
const char* KindText(RowKind kind) {
  switch (kind) {
    case RowKind::Line: return "Line";
    case RowKind::Circle: return "Circle";
    case RowKind::Arc: return "Arc";
  }
  return "";
}

const char* KindToolTip(RowKind kind) {
  switch (kind) {
    case RowKind::Line: return "QMX_Line";
    case RowKind::Circle: return "QMX_CircleXY";
    case RowKind::Arc: return "QMX_ArcXY";
  }
  return "";
}

EditorForm::EditorForm(Program& program) : program_(program) {
  box(EditorBox::Speed) = {"1000", true, kYellowText, 7};
  box(EditorBox::DestX).text = "20000";
  box(EditorBox::DestY).text = "20000";
  box(EditorBox::RefX).text = "20000";
  box(EditorBox::RefY).text = "20000";
}

void EditorForm::Load() { cboMotionType_Click(program_.editor_kind_); }

void EditorForm::cboMotionType_Click(int position) {
  // The position is stored and later cast to a RowKind by Add, so one outside the three kinds must
  // not get through.
  if (position < 0 || position > 2) return;
  kind_position_ = position;
  program_.editor_kind_ = static_cast<std::int16_t>(position);
  const auto kind = static_cast<RowKind>(position);
  kind_tip_ = KindToolTip(kind);
  const bool line = kind == RowKind::Line;
  const bool circle = kind == RowKind::Circle;
  box(EditorBox::DestX).enabled = !circle;
  box(EditorBox::DestY).enabled = !circle;
  box(EditorBox::RefX).enabled = !line;
  box(EditorBox::RefY).enabled = !line;
  direction_enabled_ = !line;
  // The constructor's values put via and end on one point, which fixes no circle. From a start at
  // 0,0 these give a half circle through 10000,10000 to 20000,0, with centre 10000,0. They replace
  // earlier entries each time Arc is chosen, also through Load.
  if (kind == RowKind::Arc) {
    SetText(EditorBox::DestX, "20000");
    SetText(EditorBox::DestY, "0");
    SetText(EditorBox::RefX, "10000");
    SetText(EditorBox::RefY, "10000");
  }
}

bool EditorForm::AcceptsKey(EditorBox b, char key) const {
  // Comes before the length check so that a full box can still be shortened.
  if (key == '\b') return true;
  if (Box(b).text.size() >= static_cast<std::size_t>(Box(b).max_length)) return false;
  if (key >= '0' && key <= '9') return true;
  return key == '-' && b != EditorBox::Speed;
}

double& EditorForm::Field(EditorBox b) {
  switch (b) {
    case EditorBox::Speed: return EditorSpeed;
    case EditorBox::DestX: return EditorDestX;
    case EditorBox::DestY: return EditorDestY;
    case EditorBox::RefX: return EditorRefX;
    case EditorBox::RefY: return EditorRefY;
  }
  return EditorSpeed;
}

void EditorForm::ShowError(EditorBox b) {
  platform::ui::Message message = PlainMessage("Error");
  message.caption = "Error";
  message.icon = platform::ui::MessageIcon::Critical;
  program_.messages().Show(message);
  box(b).text = "0";
  Field(b) = 0;
}

void EditorForm::SetText(EditorBox b, const std::string& text) {
  box(b).text = text;
  // Unfinished typing: the text stays and the field keeps its last value. A lone minus in the
  // speed box goes on to the parse, as speeds take no sign.
  if (text.empty() || (text == "-" && b != EditorBox::Speed)) return;
  const std::optional<double> value = ParseNumber(text);
  if (!value) return ShowError(b);
  Field(b) = *value;
  // The limit only colours the text and adds a status line; the value is stored either way. With a
  // MaxSpeed of 50000, 50000 stays yellow and 50001 turns red.
  if (b == EditorBox::Speed) {
    if (*value > program_.settings().MaxSpeed) {
      box(b).fore = kRedText;
      program_.AppendStatus(" Over MaxSpeed");
    } else {
      box(b).fore = kYellowText;
    }
  }
  // Shows the number as stored, so "05" becomes "5".
  box(b).text = FormatNumber(*value);
}

void EditorForm::picCmdAdd_MouseDown() {
  ProgramWindow* window = program_.ProgramWindowIfLoaded();
  if (window == nullptr) {
    // The program lives with the program window; without it there is no
    // program to add to.
    program_.messages().Show(PlainMessage(" Open the Testing window to add a command "));
    return;
  }
  // Cleared first, so the flag tells only of this attempt.
  window->ArcRejected = false;
  EditorDirection = clockwise_ ? 0 : 1;
  const auto speed = ParseWhole<std::int32_t>(Box(EditorBox::Speed).text);
  std::array<std::optional<double>, 4> position;
  // Relies on the box order Speed, DestX, DestY, RefX, RefY. The texts are parsed again because a
  // field can lag behind an unfinished box, and no number is stored until all five have parsed,
  // including those this kind leaves disabled.
  for (int i = 0; i < 4; ++i) position[i] = ParseNumber(boxes_[i + 1].text);
  if (!speed || !position[0] || !position[1] || !position[2] || !position[3]) {
    program_.messages().Show(PlainMessage(" Error Setting"));
    return;
  }
  EditorSpeed = *speed;
  EditorDestX = *position[0];
  EditorDestY = *position[1];
  EditorRefX = *position[2];
  EditorRefY = *position[3];
  const std::string s = "," + std::to_string(*speed);
  const auto kind = static_cast<RowKind>(program_.editor_kind_);
  ProgramRow row{.Kind = kind, .Speed = *speed};
  // With the constructor's values a line command reads "Line,1000,20000,20000".
  std::string line = KindText(kind) + s;
  switch (kind) {
    case RowKind::Line:
      row.DestX = EditorDestX;
      row.DestY = EditorDestY;
      line += "," + Whole(EditorDestX) + "," + Whole(EditorDestY);
      break;
    case RowKind::Circle:
      row.RefX = EditorRefX;
      row.RefY = EditorRefY;
      row.Direction = static_cast<CircleDirection>(EditorDirection);
      // The line shows the (disabled) destination boxes; the row keeps 0.
      line += "," + Whole(EditorRefX) + "," + Whole(EditorRefY) + "," + Whole(EditorDestX) + "," +
              Whole(EditorDestY) + "," + std::to_string(EditorDirection);
      break;
    case RowKind::Arc: {
      // Via and end are offsets from the path's end: from 5000,0 the preset arc passes 15000,10000
      // and ends at 25000,0. The centre itself is not used here; the call serves to reject
      // unusable points before anything is appended.
      const Point start = window->PathEnd;
      bool rejected = false;
      CircleCentre3P(start, {start.x + EditorRefX, start.y + EditorRefY},
                     {start.x + EditorDestX, start.y + EditorDestY}, program_.messages(), rejected);
      if (rejected) {
        window->ArcRejected = true;
        return;
      }
      row.DestX = EditorDestX;
      row.DestY = EditorDestY;
      row.RefX = EditorRefX;
      row.RefY = EditorRefY;
      // No direction is listed, since the via point settles which way the arc turns.
      line += "," + Whole(EditorRefX) + "," + Whole(EditorRefY) + "," + Whole(EditorDestX) + "," +
              Whole(EditorDestY);
      break;
    }
  }
  window->Append(row, std::move(line));
  // The program now has a row to run, so Run is offered and Stop rests gray.
  program_.Button(MainButton::Run).visible = true;
  program_.Button(MainButton::Run).control.SetPicBlue(true);
  program_.Button(MainButton::Stop).visible = true;
  program_.Button(MainButton::Stop).control.SetPicGray(true);
}

// Sets only the face; whether Run is visible is left to the press.
void EditorForm::picCmdAdd_MouseUp() { program_.Button(MainButton::Run).control.SetPicBlue(true); }

void EditorForm::picCmdCancel_MouseDown() {
  // Set before the call, so no member is touched after the program closes this form.
  closed_ = true;
  program_.CloseEditor();
}

}  // namespace movanta
