/*
 * Queues steps and runs them in order from the event loop, holding them back while a mouse button
 * is down or a LinkWait is running. A step posted by a running step joins the same pass, since
 * RunSteps loops until the queue is empty.
 */
#include "drive_setup/posted_steps.h"

#include <QGuiApplication>
#include <algorithm>

#include "drive_link/link_wait.h"

namespace drivara2 {
namespace {

// Short beside a click: the release comes within a few of these.
constexpr int kRetryMs = 20;

}  // namespace

PostedSteps::PostedSteps() {
  retry_.setSingleShot(true);
  retry_.setInterval(kRetryMs);
  connect(&retry_, &QTimer::timeout, this, [this] { RunSteps(); });
}

void PostedSteps::Post(std::function<void()> step) {
  steps_.push_back({std::string(), std::move(step)});
  if (!running_) QTimer::singleShot(0, this, [this] { RunSteps(); });
}

void PostedSteps::PostOnce(const std::string& key, std::function<void()> step) {
  if (std::any_of(steps_.begin(), steps_.end(), [&](const Step& s) { return s.key == key; })) return;
  steps_.push_back({key, std::move(step)});
  if (!running_) QTimer::singleShot(0, this, [this] { RunSteps(); });
}

void PostedSteps::RunSteps() {
  if (running_ || steps_.empty()) return;
  if (QGuiApplication::mouseButtons() != Qt::NoButton || LinkWait::Running()) {
    retry_.start();
    return;
  }
  running_ = true;
  while (!steps_.empty()) {
    std::function<void()> step = std::move(steps_.front().run);
    // Removed before it runs, so the step may post its own key again.
    steps_.pop_front();
    step();
  }
  running_ = false;
}

}  // namespace drivara2
