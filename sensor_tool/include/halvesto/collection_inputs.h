#pragma once
// The collection page's boxes as the run takes them: start X and Y and the
// step are plain decimals (digits with at most one "."), sent to the drive as
// typed, so no box can add words or line ends to a command; "Step No." gives
// N, rounded to the nearest whole number (halves to the even one), within
// 0..16383 so that the 2N+2 points fit 16 bits.
#include <optional>
#include <string>
#include <string_view>

namespace halvesto {

inline constexpr int kMostSteps = 16383;

enum class Axis { kX, kY };

struct CollectionInputs {
  std::string start_x;    // Text25, micrometres
  std::string start_y;    // Text26
  std::string step;       // Text27, micrometres
  std::string step_count; // Text28
  Axis axis = Axis::kX;
  bool close_loop = true;
};

bool IsPlainDecimal(std::string_view text);

// N from the "Step No." text, or nothing when the text is no plain decimal or
// N lies beyond kMostSteps.
std::optional<int> StepCountOf(std::string_view text);

// Whether the run may start: positions plain decimals, step and "Step No."
// plain decimals above 0, N within range.
bool InputsAccepted(const CollectionInputs& inputs);

// The move of one step: "pr S 0" on X, "pr  0 S" on Y (two blanks), LF.
std::string StepCommand(Axis axis, const std::string& step);

}  // namespace halvesto
