#pragma once
// Steps of a program's headless tour: each runs once, in order, within its
// time limit. A step that fails, or is still running at its limit, ends the
// tour with the reason and status 1.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace platform::ui::tour {

struct Step {
  std::string name;
  std::chrono::seconds limit;
  // What happened, or throws StepFailed with why not.
  std::function<std::string()> run;
};

struct StepFailed {
  std::string why;
};

// Ends the step with `why` unless the condition holds.
inline void Expect(bool condition, const std::string& why) {
  if (!condition) throw StepFailed{why};
}

// Runs the steps, printing one line per step; 0 when all passed, else 1.
int RunSteps(const std::vector<Step>& steps);

}  // namespace platform::ui::tour
