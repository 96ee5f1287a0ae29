// The pitch, point-number and value boxes of the four tables, their display
// check boxes, and the event routing of every box of the editor.
#include <cmath>

#include "drive_compensation/compensation_editor.h"
#include "drive_compensation/number_forms.h"

namespace drivara2::compensation {
namespace {

using platform::ui::MessageIcon;

// Routes the focus, key and mouse events of the editor's boxes to the methods that act on a text.
// A box name is resolved to a kind and a table, while the three limit boxes are known by name.
// Gaining focus records the old point number or value limit, which a refused commit puts back.
// Enter and leaving a box commit through the same methods, which check the text, then update the
// store or restore the box, and redraw where the graph is affected.
bool IsLimitBox(std::string_view box) { return box == "XMax" || box == "YMax" || box == "YMin"; }

}  // namespace

// Compares the name with each one BoxName builds. Tables count from 1, which leaves 0 for "no
// table box"; kind is written on a match alone, so a caller's empty view stays empty.
std::int16_t CompensationEditor::TableOfBox(std::string_view box, std::string_view* kind) {
  for (std::string_view k : {"txtPitch", "txtDataNum", "txtData"}) {
    for (std::int16_t t = 1; t <= kTableCount; ++t) {
      if (box == BoxName(k, t)) {
        *kind = k;
        return t;
      }
    }
  }
  return 0;
}

void CompensationEditor::GotFocus(std::string_view box) {
  std::string_view kind;
  const std::int16_t t = TableOfBox(box, &kind);
  if (kind == "txtDataNum") {
    cursor_.InputBoxFocused = kTrue;
    DataNum_Input_Process(form_[box].text, t, 0);
  } else if (kind == "txtData") {
    cursor_.InputBoxFocused = kTrue;
    PlaceMarker(ValueOfBox(BoxName("txtDataNum", t)));
    ShowMarker(true);
  } else if (kind == "txtPitch") {
    ShowMarker(false);
  } else if (IsLimitBox(box)) {
    if (TableLoaded == kTrue) {
      // CommitLimit falls back to this value for YMax and YMin; XMax is clamped there and needs no
      // fallback.
      if (box != "XMax") LimitAtFocus = std::trunc(ValueOfBox(box));
      cursor_.InputBoxFocused = kTrue;
    }
    ShowMarker(false);
  }
  Changed();
}

void CompensationEditor::KeyUp(std::string_view box, int key_code) {
  std::string_view kind;
  const std::int16_t t = TableOfBox(box, &kind);
  const bool enter = key_code == kEnterKey;
  if (kind == "txtPitch") {
    if (enter) Pitch_Input_Process(form_[box].text, t);
    Changed();
    return;
  }
  // Limit boxes pass once a table is loaded. Past this test, a box with no table is a limit box,
  // so the last branch can go straight to CommitLimit.
  if (t == 0 && !(IsLimitBox(box) && TableLoaded == kTrue)) return;
  SetBusy(true);
  if (enter) {
    if (kind == "txtDataNum") DataNum_Input_Process(form_[box].text, t, 1);
    else if (kind == "txtData") Data_Input_Process(form_[box].text, t);
    else CommitLimit(box);
  }
  SetBusy(false);
}

void CompensationEditor::LostFocus(std::string_view box) {
  std::string_view kind;
  const std::int16_t t = TableOfBox(box, &kind);
  if (kind == "txtPitch") {
    Pitch_Input_Process(form_[box].text, t);
    Changed();
    return;
  }
  if (t == 0 && !(IsLimitBox(box) && TableLoaded == kTrue)) return;
  SetBusy(true);
  if (kind == "txtDataNum") DataNum_Input_Process(form_[box].text, t, 1);
  else if (kind == "txtData") Data_Input_Process(form_[box].text, t);
  else CommitLimit(box);
  // Cleared on leaving and not on Enter, because the box keeps the focus after Enter. The pitch
  // branch returns earlier, as GotFocus does not set the flag for it.
  cursor_.InputBoxFocused = kFalse;
  SetBusy(false);
}

void CompensationEditor::chkDisplay_MouseUp(std::int16_t table, int state) {
  if (!TableInfo(table)) return;
  SetBusy(true);
  Display_Input_Process(state, table);
  SetBusy(false);
}

void CompensationEditor::DataNum_Input_Process(const std::string& text, std::int16_t table, int mode) {
  CompensationTable& store = state_.store;
  if (!TableInfo(table) || store.TableShown[table] != kTrue) return;
  const std::string box = BoxName("txtDataNum", table);
  if (mode == 0) {
    state_.PointNumberAtFocus = ValueOf(text);
    PlaceMarker(state_.PointNumberAtFocus);
    ShowMarker(true);
    return;
  }
  if (mode != 1) return;
  // The count includes the pitch at index 0, so a table of 3 points has its last value at index 2.
  const int last = store.TablePoints[table] - 1;
  // A table without a value point has nothing to select: never the pitch.
  if (!IsNumeric(text) || last < 1) {
    form_[box].text = NumberText(state_.PointNumberAtFocus);
    return;
  }
  // The fraction goes before the clamp: in a table of 3 points, 1.9 selects 1, 0.5 becomes 0 and
  // then 1, and 9 becomes 2.
  double p = std::floor(ValueOf(text));
  if (p < 1) p = 1;
  if (p > last) p = last;
  const auto point = static_cast<std::size_t>(p);
  const std::string& stored = store.TableText[table][point];
  form_[box].text = NumberText(p);
  form_[BoxName("txtData", table)].text = stored;
  if (ValueOfBox("XMax") < p) form_["XMax"].text = NumberText(p);
  // A stored text that is no number (the drive's table is stored unchecked)
  // widens nothing.
  if (IsNumeric(stored)) {
    const double v = ValueOf(stored);
    if (ValueOfBox("YMax") < v) form_["YMax"].text = stored;
    if (ValueOfBox("YMin") > v) form_["YMin"].text = stored;
  }
  // The redraw comes before the marker, because the limits may just have been widened.
  GraphRefresh();
  PlaceMarker(p);
  ShowMarker(true);
}

void CompensationEditor::Data_Input_Process(const std::string& text, std::int16_t table) {
  CompensationTable& store = state_.store;
  if (!TableInfo(table) || store.TableShown[table] != kTrue) return;
  const std::string box = BoxName("txtData", table);
  const double p = std::nearbyint(ValueOfBox(BoxName("txtDataNum", table)));
  // Tested before the cast, since converting a negative or too large double to an unsigned index
  // is undefined.
  const bool in_store = p >= 0 && p <= kMaxPoints;
  const std::size_t point = in_store ? static_cast<std::size_t>(p) : 0;
  // Only a value point takes a value: point 0 is the pitch (a cursor read-out
  // can leave it in the boxes), and nothing beyond the table's last point.
  if (p < 1 || p > store.TablePoints[table] - 1) {
    if (in_store) form_[box].text = store.TableText[table][point];
    return;
  }
  // Used once IsNumeric has passed: the tests form one chain, so the first failure picks the
  // message. 3.5 fails as a fraction and 128 on range, while 127 and -127 pass.
  const double v = ValueOf(text);
  std::string_view error;
  if (!IsNumeric(text)) error = "The inputed data is not numerical!";
  else if (v - std::floor(v) != 0) error = "The inputed data must be an integer!";
  else if (v > 127) error = "The inputed data can't be larger then 127";
  else if (v < -127) error = "The inputed data can't be smaller then -127";
  if (!error.empty()) {
    host_.Box(error, MessageIcon::Critical);
    form_[box].text = store.TableText[table][point];
    return;
  }
  store.TableText[table][point] = NumberText(v);
  form_[box].text = store.TableText[table][point];
  if (ValueOfBox("YMax") < v) form_["YMax"].text = NumberText(v);
  if (ValueOfBox("YMin") > v) form_["YMin"].text = NumberText(v);
  GraphRefresh();
  PlaceMarker(p);
}

// The pitch is entry 0 of the table's texts. 1.005 is stored; 1.0005 brings the message and the
// old text back.
void CompensationEditor::Pitch_Input_Process(const std::string& text, std::int16_t table) {
  CompensationTable& store = state_.store;
  if (!TableInfo(table) || store.TableShown[table] != kTrue) return;
  const std::string box = BoxName("txtPitch", table);
  std::string_view error;
  if (!IsNumeric(text)) error = "The pitch data is not numerical!";
  else if (!IsWholeMicrons(text)) error = "The pitch data must be an integer with micron!";
  if (!error.empty()) {
    host_.Box(error, MessageIcon::Critical);
    form_[box].text = store.TableText[table][0];
    return;
  }
  store.TableText[table][0] = NumberText(ValueOf(text));
  form_[box].text = store.TableText[table][0];
}

void CompensationEditor::Display_Input_Process(int state, std::int16_t table) {
  if (!TableInfo(table) || (state != 0 && state != 1)) return;
  state_.store.TableShown[table] = state == 1 ? kTrue : kFalse;
  form_[BoxName("chkDisplay", table)].value = state;
  for (const char* kind : {"txtPitch", "txtDataNum", "txtData"}) form_[BoxName(kind, table)].enabled = state == 1;
  GraphRefresh();
}

// XMax is held at 2 or more, which keeps the frame, starting at 1, from having no width. A YMax
// below 1 or a YMin above -1 returns to the value at focus, and the cap at 127 or -127 follows, so
// it covers that value too. After focus at 50, a YMax of 0.9 truncates to 0 and becomes 50, and
// 200 becomes 127.
void CompensationEditor::CommitLimit(std::string_view box) {
  double v = std::trunc(ValueOfBox(box));
  if (box == "XMax") {
    if (v < 2) v = 2;
    if (v > kLastValuePoint) v = kLastValuePoint;
  } else if (box == "YMax") {
    if (v < 1) v = LimitAtFocus;
    if (v > 127) v = 127;
  } else {
    if (v > -1) v = LimitAtFocus;
    if (v < -127) v = -127;
  }
  form_[box].text = NumberText(v);
  GraphRefresh();
}

}  // namespace drivara2::compensation
