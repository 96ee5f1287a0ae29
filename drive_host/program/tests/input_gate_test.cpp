// While the link waits on the drive, user input for the program's windows is
// dropped, never handed back after the wait; a window the wait marks as its
// own (a busy dialog's Cancel) and a modal window opened inside the wait (a
// message box) still take it.
#include "input_gate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "drive_link/drive_link.h"
#include "drive_link/link_wait.h"
#include "platform/fake_serial_port.h"
#include "platform/testing/bounded_pump.h"
#include "platform/ui/testing/test_app.h"

namespace drivara2 {
namespace {

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut: return true;
    default: return false;
  }
}

// A window (or one of its controls, as a child): notes the input it gets and
// whether an exchange was running then.
class InputRecorder final : public QObject {
 public:
  explicit InputRecorder(const std::unique_ptr<DriveLink>& link, QObject* window = nullptr)
      : QObject(window), link_(link) {}
  struct Seen {
    QEvent::Type type;
    bool inside_exchange;
  };
  std::vector<Seen> seen;
  std::function<void()> on_input;

 protected:
  bool event(QEvent* e) override {
    if (!IsInput(e->type())) return QObject::event(e);
    seen.push_back({e->type(), link_->ExchangeRunning()});
    if (on_input) on_input();
    return true;
  }

 private:
  const std::unique_ptr<DriveLink>& link_;
};

// Shows `window` as the program would (not the desktop bringing it back).
void Open(QObject& window) {
  QEvent show(QEvent::Show);
  QCoreApplication::sendEvent(&window, &show);
}

class InputGateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::test_support::TestApp();  // the window tests' application
    ASSERT_FALSE(port.Open().failed());
    link = std::make_unique<DriveLink>(port, std::make_unique<platform::QtTickSource>(2));
    link->debug_log = [](const std::string&) {};
    InputGate::SetWindows({
        .window_of = [](QObject* receiver) { return receiver->parent() ? receiver->parent() : receiver; },
        .is_wait_window = [this](QObject* window) { return window == &cancel; },
        .is_modal = [](QObject* window) { return window->property("modal").toBool(); },
    });
  }
  void TearDown() override { InputGate::SetWindows({}); }

  platform::FakeSerialPort port;
  std::unique_ptr<DriveLink> link;
  InputRecorder window{link};
  InputRecorder box_in_window{link, &window};
  InputRecorder cancel{link};
};

// Clicks, keys, wheel turns and shortcuts for the main window and one of its
// boxes come while an exchange waits; the busy dialog's Cancel is pressed
// after them and its handler lets the drive answer. The window's input is
// neither handled inside the exchange nor after it.
TEST_F(InputGateTest, InputForOtherWindowsIsDroppedNotHandedBackAfterTheWait) {
  cancel.on_input = [&] { port.InjectInput("FX 1 OK\r\n>"); };
  const QEvent::Type kinds[] = {
      QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::KeyPress, QEvent::KeyRelease, QEvent::Wheel,
      QEvent::Shortcut};
  QTimer::singleShot(0, [&] {
    for (const QEvent::Type kind : kinds) {
      QCoreApplication::postEvent(&window, new QEvent(kind));
      QCoreApplication::postEvent(&box_in_window, new QEvent(kind));
    }
    QCoreApplication::postEvent(&cancel, new QEvent(QEvent::KeyPress));
  });
  const platform::PeerResult r = link->Exchange("FX 1\r", 3600);
  ASSERT_TRUE(r.ok()) << platform::DescribeOutcome(r.outcome);
  ASSERT_EQ(cancel.seen.size(), 1u);
  EXPECT_TRUE(cancel.seen[0].inside_exchange);
  EXPECT_FALSE(InputGate::Held());

  ASSERT_TRUE(platform::testing::PumpPosted());
  EXPECT_TRUE(window.seen.empty()) << window.seen.size() << " events handled";
  EXPECT_TRUE(box_in_window.seen.empty()) << box_in_window.seen.size() << " events handled";

  // With no wait running, the same input is the window's.
  QCoreApplication::postEvent(&box_in_window, new QEvent(QEvent::KeyPress));
  ASSERT_TRUE(platform::testing::PumpPosted());
  ASSERT_EQ(box_in_window.seen.size(), 1u);
  EXPECT_FALSE(box_in_window.seen[0].inside_exchange);
}

// The pauses and the bounded waits drop input the same way.
TEST_F(InputGateTest, PausesAndBoundedWaitsDropInputToo) {
  QCoreApplication::postEvent(&window, new QEvent(QEvent::KeyPress));
  link->Delay_Time(1);  // its first pass delivers what was posted
  QCoreApplication::postEvent(&window, new QEvent(QEvent::MouseButtonPress));
  bool came = false;  // posted behind the click
  QMetaObject::invokeMethod(
      &window, [&came] { came = true; }, Qt::QueuedConnection);
  EXPECT_EQ(link->Wait([&] { return came; }, Seconds(5), SlotPolicy::kTake), platform::PeerOutcome::kDone);
  ASSERT_TRUE(platform::testing::PumpPosted());
  EXPECT_TRUE(window.seen.empty());
}

// A message box a handler opens inside the wait takes a click and Return;
// one that was up before the wait, a window that is not modal and, while a
// wait nested inside runs, the box itself take nothing.
TEST_F(InputGateTest, OnlyAModalWindowTheInnermostWaitOpenedTakesInput) {
  InputRecorder before{link}, box{link}, plain{link};
  InputRecorder button{link, &box};
  before.setProperty("modal", true);
  box.setProperty("modal", true);
  const auto send = [](QObject& target, QEvent::Type type) {
    QEvent e(type);
    QCoreApplication::sendEvent(&target, &e);
  };
  Open(before);
  {
    const LinkWait::Scope outer;
    Open(box);
    Open(plain);
    for (QObject* target :
         {static_cast<QObject*>(&before), static_cast<QObject*>(&plain), static_cast<QObject*>(&button)})
      send(*target, QEvent::MouseButtonPress);
    ASSERT_EQ(button.seen.size(), 1u);
    {
      const LinkWait::Scope nested;
      send(button, QEvent::KeyPress);
      EXPECT_EQ(button.seen.size(), 1u) << "the nested wait did not open the box";
    }
    send(button, QEvent::KeyPress);
    ASSERT_EQ(button.seen.size(), 2u);
    EXPECT_EQ(button.seen[1].type, QEvent::KeyPress);
  }
  EXPECT_TRUE(before.seen.empty());
  EXPECT_TRUE(plain.seen.empty());
  // The next wait did not open it either.
  const LinkWait::Scope next;
  send(button, QEvent::KeyPress);
  EXPECT_EQ(button.seen.size(), 2u);
}

}  // namespace
}  // namespace drivara2
