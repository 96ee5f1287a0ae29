// While the link waits on the drive, user input for the program's windows is
// held and delivered, in order, after the wait; a window the wait marks as
// its own (a busy dialog's Cancel) still takes it.
#include "drive_link/input_gate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <memory>
#include <vector>

#include "drive_link/drive_link.h"
#include "platform/fake_serial_port.h"
#include "platform/testing/bounded_pump.h"
#include "platform/testing/qt_app.h"

namespace drivara2 {
namespace {

// Notes the input events it gets and whether an exchange was running then.
class InputRecorder final : public QObject {
 public:
  explicit InputRecorder(const std::unique_ptr<DriveLink>& link) : link_(link) {}
  struct Seen {
    QEvent::Type type;
    bool inside_exchange;
  };
  std::vector<Seen> seen;
  std::function<void()> on_input;

 protected:
  bool event(QEvent* e) override {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::MouseButtonPress) return QObject::event(e);
    seen.push_back({e->type(), link_->ExchangeRunning()});
    if (on_input) on_input();
    return true;
  }

 private:
  const std::unique_ptr<DriveLink>& link_;
};

class InputGateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::EnsureQtApplication();
    ASSERT_FALSE(port.Open().failed());
    link = std::make_unique<DriveLink>(port, std::make_unique<platform::QtTickSource>(2));
    link->debug_log = [](const std::string&) {};
    InputGate::SetWaitWindowRule([this](QObject* receiver) { return receiver == &cancel; });
  }
  void TearDown() override { InputGate::SetWaitWindowRule({}); }

  platform::FakeSerialPort port;
  std::unique_ptr<DriveLink> link;
  InputRecorder window{link};
  InputRecorder cancel{link};
};

// A click and a key for the main window come while an exchange waits; the
// busy dialog's Cancel is pressed after them and its handler lets the drive
// answer. The window's input is handled after the exchange, in its order.
TEST_F(InputGateTest, InputForOtherWindowsWaitsUntilTheExchangeEnds) {
  cancel.on_input = [&] { port.InjectInput("FX 1 OK\r\n>"); };
  QTimer::singleShot(0, [&] {
    QCoreApplication::postEvent(&window, new QEvent(QEvent::MouseButtonPress));
    QCoreApplication::postEvent(&window, new QEvent(QEvent::KeyPress));
    QCoreApplication::postEvent(&cancel, new QEvent(QEvent::KeyPress));
  });
  const platform::PeerResult r = link->Exchange("FX 1\r", 3600);
  ASSERT_TRUE(r.ok()) << platform::DescribeOutcome(r.outcome);
  ASSERT_EQ(cancel.seen.size(), 1u);
  EXPECT_TRUE(cancel.seen[0].inside_exchange);
  EXPECT_TRUE(window.seen.empty()) << "a handler ran inside the exchange";
  EXPECT_FALSE(InputGate::Held());

  ASSERT_TRUE(platform::testing::PumpUntil([&] { return window.seen.size() == 2; }));
  EXPECT_EQ(window.seen[0].type, QEvent::MouseButtonPress);
  EXPECT_EQ(window.seen[1].type, QEvent::KeyPress);
  EXPECT_FALSE(window.seen[0].inside_exchange);
  EXPECT_FALSE(window.seen[1].inside_exchange);
}

// The pauses and the bounded waits hold input the same way; a window gone
// meanwhile gets nothing.
TEST_F(InputGateTest, EveryWaitHoldsInputAndAWindowGoneMeanwhileIsSkipped) {
  auto gone = std::make_unique<InputRecorder>(link);
  QTimer::singleShot(0, [&] {
    QCoreApplication::postEvent(gone.get(), new QEvent(QEvent::KeyPress));
    QCoreApplication::postEvent(&window, new QEvent(QEvent::KeyPress));
  });
  bool held_both = false;
  link->PumpUntil([&] { return held_both = InputGate::HeldEvents() == 2; }, 5);
  EXPECT_TRUE(held_both);
  gone.reset();
  ASSERT_TRUE(platform::testing::PumpUntil([&] { return window.seen.size() == 1; }));

  QCoreApplication::postEvent(&window, new QEvent(QEvent::MouseButtonPress));
  link->Delay_Time(1);
  EXPECT_EQ(window.seen.size(), 1u);
  ASSERT_TRUE(platform::testing::PumpUntil([&] { return window.seen.size() == 2; }));
}

}  // namespace
}  // namespace drivara2
