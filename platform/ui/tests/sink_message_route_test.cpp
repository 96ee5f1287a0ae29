/*
 * Checks where platform::ShowMessage delivers its text while a SinkMessageRoute exists and after
 * it is gone. A call on the window thread reaches the message service directly, while one from
 * another thread waits as a posted event until the window thread processes it. The route's
 * lifetime matters: destroying it drops what is still queued and sends later messages to stderr.
 */
#include "platform/ui/sink_message_route.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>
#include <thread>
#include <vector>

#include "platform/message_sink.h"
#include "platform/ui/testing/modal_answer.h"
#include "platform/ui/testing/test_app.h"

namespace {

using namespace platform::ui;

// Scripted boxes that also note the thread each box was shown on.
class ThreadNotingService final : public MessageService {
 public:
  // Notes the current thread before passing the message on, so the tests can compare it with the
  // window thread.
  MessageAnswer Show(const Message& message) override {
    threads.push_back(QThread::currentThread());
    return boxes.Show(message);
  }
  ScriptedMessageService boxes;
  std::vector<QThread*> threads;
};

// Joining means ShowMessage has returned before the test goes on. A route that waited for the
// window thread would deadlock here, as that thread is blocked in the join.
void RaiseOnAnotherThread(const std::string& caption, const std::string& text) {
  std::thread([&] { platform::ShowMessage(caption, text); }).join();
}

TEST(SinkMessageRoute, AMessageOnTheWindowThreadIsABoxOfTheServiceAtOnce) {
  test_support::TestApp();
  ThreadNotingService service;
  SinkMessageRoute route(service);
  platform::ShowMessage("Error", "No cards found !\n");
  // Message takes the text first and the caption second, the reverse of ShowMessage.
  const Message expected{"No cards found !\n", "Error", MessageIcon::None, MessageButtons::Ok};
  EXPECT_EQ(service.boxes.Shown(), std::vector<Message>{expected});
  EXPECT_EQ(service.threads, std::vector<QThread*>{QThread::currentThread()});
}

TEST(SinkMessageRoute, AMessageFromAnotherThreadIsQueuedToTheWindowThread) {
  test_support::TestApp();
  ThreadNotingService service;
  SinkMessageRoute route(service);
  RaiseOnAnotherThread("Error", "Cannot open device!\n\nPlease check the system resources!");
  RaiseOnAnotherThread("Error", "second");
  EXPECT_TRUE(service.boxes.Shown().empty()) << "never shown from the raising thread";

  // Delivers the queued messages without running an event loop; both then appear in the order they
  // were raised.
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(service.boxes.Shown().size(), 2u);
  EXPECT_EQ(service.boxes.Shown()[0].text, "Cannot open device!\n\nPlease check the system resources!");
  EXPECT_EQ(service.boxes.Shown()[1].text, "second");
  EXPECT_EQ(service.threads, std::vector<QThread*>(2, QThread::currentThread()));
}

TEST(SinkMessageRoute, AfterTheRouteMessagesGoToStderrAndQueuedOnesAreDropped) {
  test_support::TestApp();
  ThreadNotingService service;
  {
    SinkMessageRoute route(service);
    RaiseOnAnotherThread("Error", "queued, then dropped");
  }
  // Gives a message that outlived the route its chance to appear; the empty list at the end shows
  // that none did.
  QCoreApplication::sendPostedEvents();
  testing::internal::CaptureStderr();
  platform::ShowMessage("Error", "after");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Error] after\n");
  EXPECT_TRUE(service.boxes.Shown().empty());
}

TEST(SinkMessageRoute, OnScreenTheLibraryMessageIsAnOkBoxWithItsCaption) {
  test_support::TestApp();
  QtMessageService service;
  SinkMessageRoute route(service);
  QString title, text;
  int buttons = 0;
  // The answer is set up before events are sent, because the modal box must be closed from inside
  // that call. Title, text and button count are copied out while the box still exists.
  test_support::AnswerNextModal<QMessageBox>([&](QMessageBox& box) {
    title = box.windowTitle();
    text = box.text();
    buttons = static_cast<int>(box.buttons().size());
    box.button(QMessageBox::Ok)->click();
  });
  RaiseOnAnotherThread("Error", "Cannot find Marvek card !\n");
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(title, "Error");
  EXPECT_EQ(text, "Cannot find Marvek card !\n");
  EXPECT_EQ(buttons, 1);
}

}  // namespace
