/*
 * Runs the compensation window: moves tables between the store, text files and the drive, and
 * redraws the graph. cmdOK_Click and cmdSave_Click follow one path: preset ChooserState, show the
 * chooser, lock the form, branch on the returned action and unlock the form again. A successful
 * read ends in AfterRead, which scales, draws and fills the boxes. Drive transfers need
 * host_.ParametersLoaded set first. The mouse handlers share CursorHeld with the graph, so a
 * press, its moves and its release belong together.
 */
#include "drive_compensation/compensation_editor.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "drive_compensation/compensation_file.h"
#include "drive_compensation/number_forms.h"
#include "drivara2_host/text_files.h"
#include "platform/replace_file.h"

namespace drivara2::compensation {
namespace {

using platform::ui::MessageIcon;

constexpr std::string_view kReloadParameters = "Please close this window and reload parameters from KERV once.";
constexpr std::string_view kNoData = "The data doesn't exist!";
// A table's file is about 4 KB (the pitch and 599 values of at most four
// characters, one a line); free lines around it are let through up to this.
constexpr std::size_t kMostTableFileBytes = 256 * 1024;

}  // namespace

// Appends the table's suffix to the control kind: "txtPitch" and table 3 give txtPitch_TKA. A
// number without a table gives the bare kind.
std::string CompensationEditor::BoxName(std::string_view kind, std::int16_t table) {
  const TableNames* names = TableInfo(table);
  return std::string(kind) + (names ? names->suffix : "");
}

void DeclareEditorControls(FormState& form) {
  for (std::int16_t t = 1; t <= kTableCount; ++t)
    for (const char* kind : {"txtPitch", "txtDataNum", "txtData", "chkDisplay", "labTitle_New"})
      form.Declare(CompensationEditor::BoxName(kind, t));
  form.Declare({"XMax", "YMax", "YMin", "linDisplay", "picTKX", "cmdSave", "Frame1"});
  for (const char* label : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7", "Label8"})
    form.Declare(label);
}

CompensationEditor::CompensationEditor(Drivara2Host& host, CompensationState& state, CompensationGraphView& graph)
    : host_(host), state_(state), graph_(graph) {
  form_.caption = std::string(kEditorCaption);
  DeclareEditorControls(form_);
  for (std::int16_t t = 1; t <= kTableCount; ++t) {
    form_[BoxName("txtPitch", t)].text = "0";
    form_[BoxName("txtDataNum", t)].text = "1";
    form_[BoxName("txtData", t)].text = "0";
    form_[BoxName("chkDisplay", t)].text = TableInfo(t)->display_caption;
  }
  for (const char* limit : {"XMax", "YMax", "YMin"}) form_[limit].text = "0";
}

void CompensationEditor::Changed() {
  if (on_changed) on_changed();
}

// Marks every table as not shown and disables its boxes, but leaves the texts in the store as they
// are. AfterRead enables one table's row again once it has been read.
void CompensationEditor::Form_Load() {
  for (int t = 1; t <= kTableCount; ++t) state_.store.TableShown[t] = kFalse;
  TableLoaded = kFalse;
  for (std::int16_t t = 1; t <= kTableCount; ++t)
    for (const char* kind : {"txtPitch", "txtDataNum", "txtData", "chkDisplay"}) form_[BoxName(kind, t)].enabled = false;
  ShowMarker(false);
  Changed();
}

void CompensationEditor::SetBusy(bool busy) {
  form_.enabled = !busy;
  Changed();
}

void CompensationEditor::CommonEnd() {
  form_.caption = std::string(kEditorCaption);
  SetBusy(false);
}

void CompensationEditor::ShowMarker(bool visible) {
  form_["linDisplay"].visible = visible;
  graph_.MarkerChanged();
}

void CompensationEditor::PlaceMarker(double x) {
  MarkerX = static_cast<float>(x);
  // Written from the narrowed member, not from x, so the text the graph reads back matches
  // MarkerX.
  form_["linDisplay"].text = NumberText(MarkerX);
  graph_.MarkerChanged();
}

void CompensationEditor::cmdOK_Click() {
  ShowMarker(false);
  ChooserState& chooser = state_.chooser;
  // Preset so that leaving the chooser without OK, or having no show_chooser set, counts as a
  // cancel; only cmdOK_Click changes it to OK.
  chooser.ChooserResult = "CANCEL";
  chooser.ChooserAction = "LOAD";
  if (show_chooser) show_chooser();
  if (chooser.ChooserResult == "CANCEL") return;
  SetBusy(true);
  // 0 when the letter names no table; both branches below are then skipped and only CommonEnd
  // runs.
  const std::int16_t table = TableOfLetter(chooser.ChooserTable);
  if (table != 0 && chooser.ChooserAction == "DOWNLOAD_From_FILE") {
    LoadFromFile(table);
  } else if (table != 0 && chooser.ChooserAction == "DOWNLOAD_From_KERV") {
    if (!LoadFromDrive(table)) return;
  }
  CommonEnd();
}

// Every early return leaves the window locked and perhaps with a progress caption; the CommonEnd
// call in cmdOK_Click puts both right.
void CompensationEditor::LoadFromFile(std::int16_t table) {
  const auto path = host_.files().OpenFile(TextFileRequest("Open"));
  if (!path) return;
  const std::optional<std::string> bytes = ReadChosenTextFile(
      *path, kMostTableFileBytes, [this](const std::string& why) { host_.Box(why, MessageIcon::Critical); });
  if (!bytes) return;
  form_.caption = "Now getting data from a TXT file........";
  Changed();
  const FileReadResult read = Read_Compensation_File(*bytes, table, state_.store, [this](std::string_view message) {
    host_.Box(message, MessageIcon::Critical);
  });
  if (read != FileReadResult::kLoaded) return;
  // TablePoints counts the pitch at index 0 as well, so the highest value point is one less: a
  // pitch and 599 values make 600 entries, and the x axis ends at 599.
  AfterRead(table, state_.store.TablePoints[table] - 1, "Data is loaded from the file successfully!");
}

// False means the form is already unlocked and the caller must stop. True only means that the
// caller still has to run CommonEnd; it is also returned when the exchange failed or nothing was
// loaded.
bool CompensationEditor::LoadFromDrive(std::int16_t table) {
  if (host_.ParametersLoaded == kFalse) {
    host_.Box(kReloadParameters, MessageIcon::Exclamation);
    SetBusy(false);
    return false;
  }
  form_.caption = "Now getting data from KERV driver........";
  Changed();
  // Clears ReplyValues before asking and fills it only after every point proved numeric, so values
  // of an earlier read can't reach the store below.
  Read_Table_From_Drive(TableInfo(table)->read_keyword);
  if (ExchangeFailed == kTrue) return true;
  // A reply too short for a whole table loads nothing: the table keeps what
  // it had, and since the drive did answer there is no line fault to report.
  if (ReplyValues.size() < static_cast<std::size_t>(kMaxPoints)) return true;
  state_.store.Commit(table, ReplyValues, kMaxPoints);
  AfterRead(table, kLastValuePoint, "Data is loaded from KERV successfully!");
  return true;
}

void CompensationEditor::AfterRead(std::int16_t table, double highest_point, std::string_view success) {
  TableLoaded = kTrue;
  for (const char* kind : {"txtPitch", "txtDataNum", "txtData", "chkDisplay"}) form_[BoxName(kind, table)].enabled = true;
  form_[BoxName("chkDisplay", table)].value = 1;
  // Must come before GraphRefresh: it writes the new limits into XMax, YMax and YMin, and
  // GraphRefresh takes its scale from those boxes.
  Auto_Scale_TKX(highest_point, state_.store, form_);
  GraphRefresh();
  for (std::int16_t t = 1; t <= kTableCount; ++t) {
    if (state_.store.TableShown[t] != kTrue) continue;
    form_[BoxName("labTitle_New", t)].value = 1;  // row title in the table's colour
    // Index 0 of a table's texts is the pitch; the compensation values start at index 1.
    form_[BoxName("txtPitch", t)].text = state_.store.TableText[t][0];
  }
  Changed();
  host_.Box(success, MessageIcon::None);
}

void CompensationEditor::cmdSave_Click() {
  ShowMarker(false);
  ChooserState& chooser = state_.chooser;
  chooser.ChooserResult = "CANCEL";
  chooser.ChooserAction = "SAVE";
  if (show_chooser) show_chooser();
  if (chooser.ChooserResult == "CANCEL") return;
  SetBusy(true);
  const std::int16_t table = TableOfLetter(chooser.ChooserTable);
  if (table != 0 && chooser.ChooserAction == "SAVE_to_FILE") {
    // TableShown stands for "there is data" here. Form_Load clears it, so texts left in the store
    // from before are not written out while their table is not shown.
    if (state_.store.TableShown[table] != kTrue) host_.Box(kNoData, MessageIcon::Critical);
    else SaveToFile(table);
  } else if (table != 0 && chooser.ChooserAction == "SAVE_to_KERV") {
    // Checked before anything is sent. Like the same check in LoadFromDrive, it unlocks the form
    // itself, since the return bypasses CommonEnd.
    if (host_.ParametersLoaded == kFalse) {
      host_.Box(kReloadParameters, MessageIcon::Exclamation);
      SetBusy(false);
      return;
    }
    if (state_.store.TableShown[table] != kTrue) host_.Box(kNoData, MessageIcon::Critical);
    else Write_Table_To_Drive(table);
  }
  CommonEnd();
}

void CompensationEditor::SaveToFile(std::int16_t table) {
  const auto path = host_.files().SaveFile(TextFileRequest("Save as"));
  if (!path) return;
  // Written beside the chosen file and renamed over it: a failed write keeps
  // the old file whole.
  platform::FileReplacement file(*path, ChosenFileReplacing());
  const auto say = [this](const std::string& why) { host_.Box(why, MessageIcon::Critical); };
  if (SaidNotRegular(*path, file.Created(), say) || file.CreateError() != 0) return;
  form_.caption = "Now writting data to the selected file........";
  Changed();
  // The whole text is built in memory first, so the file's contents are handed over in one piece.
  const platform::ReplaceResult result = file.Commit(CompensationFileText(state_.store, table));
  if (SaidNotRegular(*path, result, say)) return;
  if (!result.ok()) {
    host_.Box("The procedure of saving to the file is failure!", MessageIcon::Critical);
    return;
  }
  host_.Box("The procedure of saving to the file has finished successfully!", MessageIcon::None);
}

double CompensationEditor::ValueOfBox(std::string_view box) { return ValueOf(form_[box].text); }

void CompensationEditor::GraphRefresh() {
  // The frame goes first because it sets the scale and clears the picture; curves drawn before it
  // would be lost. The curves follow in table order, so a higher table number is painted over a
  // lower one.
  graph_.Graph_Frame_Draw_TKX(ValueOfBox("XMax"), ValueOfBox("YMax"), ValueOfBox("YMin"));
  for (std::int16_t t = 1; t <= kTableCount; ++t)
    if (state_.store.TableShown[t] == kTrue) graph_.Curve_Draw_TKX(ValueOfBox("XMax"), t);
}

void CompensationEditor::picTKX_MouseDown(bool left_button, double x) {
  if (TableLoaded == kFalse || cursor_.InputBoxFocused == kTrue || !left_button) return;
  if (cursor_.CursorHeld == kTrue) return;  // a second cursor would never be erased
  graph_.Graph_MouseDown_Process_TKX(x);
  cursor_.CursorHeld = kTrue;
  Changed();
}

void CompensationEditor::picTKX_MouseMove(bool only_left_held, double x) {
  // A move counts only after an accepted press, and not while another button is down too; the
  // cursor then stays where it was last drawn.
  if (TableLoaded == kFalse || cursor_.CursorHeld != kTrue || !only_left_held) return;
  graph_.Graph_MouseMove_Process_TKX(x);
  Changed();
}

void CompensationEditor::picTKX_MouseUp(bool /*left_button*/, double x) {
  // Graph_Frame_Draw_TKX also drops CursorHeld when it redraws during a drag. The release that
  // follows then ends here, with nothing left to erase.
  if (TableLoaded == kFalse || cursor_.CursorHeld != kTrue) return;
  // Any button ends the cursor as the left one does: figures left in XOR,
  // and the XOR pen, would garble every later drawing.
  graph_.Graph_MouseUp_Process_TKX(x);
  cursor_.CursorHeld = kFalse;
  Changed();
}

}  // namespace drivara2::compensation
