/*
 * Lets the operator pick one table and one source or target, and hands the choice back through the
 * shared ChooserState. The caller puts LOAD or SAVE in ChooserAction before Form_Load, which shows
 * the matching frame and presets its options. cmdOK_Click then overwrites that same field with the
 * chosen transfer and adds the table's letter.
 */
#include "drive_compensation/chooser.h"

#include <string_view>

namespace drivara2::compensation {
namespace {

constexpr const char* kSourceOptions[] = {"optLoadfromKERV", "optLoadfromFile"};
constexpr const char* kTargetOptions[] = {"optSavetoKERV", "optSavetoFile"};

}  // namespace

CompensationChooser::CompensationChooser(ChooserState& state) : state_(state) {
  form_.caption = "Load/Save";
  form_.Declare({"freLoad", "freSave", "optLoadfromKERV", "optLoadfromFile", "optSavetoKERV", "optSavetoFile",
                 "cmdOK", "cmdCancel", "Frame1", "Label1", "Label2"});
  for (const char* option : kTableOptions) form_.Declare(option);
  form_["freLoad"].visible = false;
  form_["freSave"].visible = false;
}

void CompensationChooser::Select(const char* option) {
  const std::string_view name = option;
  auto in = [&](const auto& group) {
    for (const char* o : group)
      if (name == o) return true;
    return false;
  };
  // Options exclude each other only within their own group: picking optSavetoFile clears
  // optSavetoKERV and leaves the table choice alone.
  const auto set = [&](const auto& group) {
    for (const char* o : group) form_[o].value = name == o ? 1 : 0;
  };
  if (in(kTableOptions)) set(kTableOptions);
  else if (in(kSourceOptions)) set(kSourceOptions);
  else if (in(kTargetOptions)) set(kTargetOptions);
}

void CompensationChooser::Form_Load() {
  Select("optX_Forward");
  if (state_.ChooserAction == "LOAD") {
    form_["freLoad"].visible = true;
    Select("optLoadfromKERV");
    form_.caption = "Load data of error compensation";
  } else if (state_.ChooserAction == "SAVE") {
    form_["freSave"].visible = true;
    Select("optSavetoKERV");
    form_.caption = "Save data of error compensation";
  }
}

void CompensationChooser::cmdOK_Click() {
  if (state_.ChooserAction == "LOAD")
    state_.ChooserAction = form_["optLoadfromKERV"].value == 1 ? "DOWNLOAD_From_KERV" : "DOWNLOAD_From_FILE";
  else if (state_.ChooserAction == "SAVE")
    state_.ChooserAction = form_["optSavetoKERV"].value == 1 ? "SAVE_to_KERV" : "SAVE_to_FILE";
  // kTableOptions counts from 0 and tables from 1, so a set option at index 2 means table 3,
  // letter A.
  for (int t = 1; t <= kTableCount; ++t)
    if (form_[kTableOptions[t - 1]].value == 1) state_.ChooserTable = TableInfo(t)->letter;
  state_.ChooserResult = "OK";
}

}  // namespace drivara2::compensation
