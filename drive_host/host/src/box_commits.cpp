/*
 * Decides whether leaving a feed or gain box has to send its entry to the drive. GotFocus and
 * Committed remember the number a box stands for, and FocusLossCommits compares a new entry with
 * it. All three go through CommittedValue, so two spellings of one number count as no change.
 */
#include "drivara2_host/box_commits.h"

#include "drivara2_host/drivara2_host.h"
#include "drivara2_host/plausibility.h"
#include "platform/number_text.h"

namespace drivara2 {
namespace {

// Axis (0..2) and element (1..3) of a gain box; false for any other name.
bool GainBox(std::string_view box, std::size_t* axis, std::size_t* element) {
  for (std::size_t a = 0; a < 3; ++a)
    for (std::size_t e = 1; e <= 3; ++e)
      if (box == kGainBoxes[a][e - 1]) {
        *axis = a;
        *element = e;
        return true;
      }
  return false;
}

}  // namespace

bool MainBoxCommits::IsEntryBox(std::string_view box) {
  std::size_t a = 0, e = 0;
  return box == "txtFA_P1" || box == "txtFA_P2" || GainBox(box, &a, &e);
}

// Yields the number that would be sent, not the raw text, so a refused gain compares equal to the
// table's element it falls back to.
std::string MainBoxCommits::CommittedValue(std::string_view box, const std::string& text) const {
  double v = platform::LeadingNumberValue(text);
  std::size_t axis = 0, element = 0;
  if (GainBox(box, &axis, &element)) {
    // An entry the routine refuses falls back to the table's element.
    if (!platform::IsNumberText(text) || v < 0)
      v = platform::LeadingNumberValue(GroupElement(host_.table().Find(kGainGroups[axis]), element));
  } else if (v < 0) {
    // A feed of "-3" becomes 10 in txtFA_P1 and 1 in txtFA_P2.
    v = box == "txtFA_P1" ? 10 : 1;
  }
  return platform::DecimalText(v);
}

void MainBoxCommits::GotFocus(std::string_view box) {
  if (!IsEntryBox(box)) return;
  last_[std::string(box)] = CommittedValue(box, host_.Main()[box].text);
}

bool MainBoxCommits::FocusLossCommits(std::string_view box, const std::string& text) const {
  if (!IsEntryBox(box) || host_.ParametersLoaded != kTrue) return true;
  // Without a remembered number the entry commits, even when it did not change.
  const auto it = last_.find(box);
  return it == last_.end() || it->second != CommittedValue(box, text);
}

void MainBoxCommits::Committed(std::string_view box) {
  if (!IsEntryBox(box)) return;
  if (host_.ParametersLoaded == kTrue)
    last_[std::string(box)] = CommittedValue(box, host_.Main()[box].text);
  else
    last_.erase(std::string(box));  // nothing known to be in the drive
}

}  // namespace drivara2
