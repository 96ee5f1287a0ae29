/*
 * Works out how a display can catch up with new text: nothing when equal, an append, an append
 * after dropping text from the front, or a full redraw.
 */
#include "halvesto/terminal_catch_up.h"

#include "platform/terminal_text.h"

namespace halvesto {

TerminalCatchUp CatchUp(const std::string& shown, const std::string& now) {
  using Kind = TerminalCatchUp::Kind;
  if (now == shown) return {};
  if (now.size() >= shown.size() && now.compare(0, shown.size(), shown) == 0)
    return {Kind::kAppend, 0, now.substr(shown.size())};
  const std::size_t drop = platform::kTerminalTrimBy;
  if (shown.size() > drop) {
    // With a drop of 100 and 250 characters shown, the last 150 must begin the new text; what
    // follows them is appended.
    const std::size_t kept = shown.size() - drop;
    if (now.size() >= kept && now.compare(0, kept, shown, drop, kept) == 0)
      return {Kind::kAppend, drop, now.substr(kept)};
  }
  return {Kind::kRedraw, 0, {}};
}

}  // namespace halvesto
