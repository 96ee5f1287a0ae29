#pragma once
// What a click or key asks of the drive runs after the event that caused it,
// never inside its delivery: a box's commit, then the button whose press took
// the focus from the box. Steps run one after the other in the order they
// were posted, each from the event loop itself, and only once the mouse
// buttons are up (the release of the press that moved the focus must reach
// its button first, or the button would stay down and its click be lost)
// and no wait on the drive is running (a step started inside one would find
// the link busy).
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>

namespace drivara2 {

class PostedSteps final : public QObject {
 public:
  PostedSteps();

  void Post(std::function<void()> step);
  // A step that stands for one request whatever the number of presses that
  // made it (a second click on Plot before the first one has run): it is
  // not queued again while a step with the same key still waits to run.
  void PostOnce(const std::string& key, std::function<void()> step);
  // Steps are queued or one is running: what comes next must queue too.
  bool Pending() const { return running_ || !steps_.empty(); }

 private:
  struct Step {
    std::string key;  // empty: queued for each press
    std::function<void()> run;
  };
  void RunSteps();

  std::deque<Step> steps_;
  bool running_ = false;
  // Looks again while a mouse button is down or a wait runs.
  QTimer retry_;
};

}  // namespace drivara2
