#pragma once
// How a view of the terminal box catches up with the box after received text
// was appended: it drops the characters the box trimmed from its front and
// adds the new text at its end, instead of drawing the whole box again (up to
// 16000 characters for every chunk). Only an edit of text already shown (a
// backspace at the start of a chunk) needs the whole box drawn again.
#include <cstddef>
#include <string>

namespace halvesto {

struct TerminalCatchUp {
  enum class Kind { kNothing, kAppend, kRedraw };
  Kind kind = Kind::kNothing;
  std::size_t drop_front = 0;  // bytes of the shown text the box trimmed
  std::string append;          // bytes the box gained at its end
};

// From what the view shows (`shown`, the box's text at its last refresh) to
// the box's text `now`.
TerminalCatchUp CatchUp(const std::string& shown, const std::string& now);

}  // namespace halvesto
