#pragma once
// When the main window's feed and gain boxes write to the drive. Enter always
// commits the entry; leaving the box commits it only when it comes to another
// value than the one the box last committed or held when it got the focus, so
// that a box merely passed through, or left for a menu, writes nothing.
#include <map>
#include <string>
#include <string_view>

namespace drivara2 {

class Drivara2Host;

class MainBoxCommits {
 public:
  explicit MainBoxCommits(Drivara2Host& host) : host_(host) {}

  // A feed or gain box of the main window.
  static bool IsEntryBox(std::string_view box);

  // The box got the focus holding what the drive has (or nothing was sent).
  void GotFocus(std::string_view box);
  // Whether leaving `box` with `text` in it is to run the box's input routine.
  bool FocusLossCommits(std::string_view box, const std::string& text) const;
  // What a box left without a commit shows: the value its input routine
  // makes of the entry, so a refused entry gives way to the value the drive
  // holds, as after Enter.
  std::string TextOnLeaving(std::string_view box, const std::string& text) const {
    return CommittedValue(box, text);
  }
  // The box's input routine ran; what it left in the box is what was sent
  // while the parameters stay loaded.
  void Committed(std::string_view box);

 private:
  // The value the input routine would make of `text`, as plain decimal text.
  std::string CommittedValue(std::string_view box, const std::string& text) const;

  Drivara2Host& host_;
  std::map<std::string, std::string, std::less<>> last_;
};

}  // namespace drivara2
