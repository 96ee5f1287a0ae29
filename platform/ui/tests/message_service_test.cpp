/*
 * Checks the message service in two forms. The scripted one records each message and takes answers
 * from a list, while the Qt one shows a real box that a queued callback inspects and closes. The
 * callback must be queued before Show, which waits for the box to close.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <stdexcept>

#include "platform/ui/message_service.h"
#include "platform/ui/testing/modal_answer.h"
#include "platform/ui/testing/test_app.h"

namespace {

using namespace platform::ui;

TEST(ScriptedMessages, RecordsEveryBoxAndAnswersFromTheScript) {
  // Answers are used in order: Cancel goes to the first box and No to the second.
  ScriptedMessageService messages{MessageAnswer::Cancel, MessageAnswer::No};
  const Message copy{" Do you want to copy the parameters of Axis0 to other axes ?\r\n"
                     "This will overwrite the parameters of other axes. ",
                     "Copy Parameters to Other Axes", MessageIcon::None, MessageButtons::OkCancel};
  const Message order{" Home Order Must Be Set ! ", "Error", MessageIcon::Critical, MessageButtons::Ok};
  const Message save{"Save the table?", "", MessageIcon::Question, MessageButtons::YesNoCancel};

  EXPECT_EQ(messages.Show(copy), MessageAnswer::Cancel);
  EXPECT_EQ(messages.Show(save), MessageAnswer::No);
  EXPECT_EQ(messages.Unanswered(), 0u);
  // With the script used up every box gets its default button.
  EXPECT_EQ(messages.Show(order), MessageAnswer::Ok);
  // The same message got No from the script earlier; now it gets its default, Yes.
  EXPECT_EQ(messages.Show(save), MessageAnswer::Yes);
  EXPECT_EQ(messages.Shown(), (std::vector<Message>{copy, save, order, save}));
}

TEST(ScriptedMessages, AnAnswerTheBoxDoesNotOfferIsATestMistake) {
  ScriptedMessageService messages{MessageAnswer::Yes};
  EXPECT_THROW(messages.Show({"Error", "Error", MessageIcon::Critical, MessageButtons::Ok}), std::logic_error);
  // The message is recorded before the throw, so the failed call still shows up here.
  EXPECT_EQ(messages.Shown().size(), 1u);
}

TEST(QtMessages, ShowsTheBoxAndReturnsTheButtonPressed) {
  test_support::TestApp();
  // The row with an empty caption expects this name as its window title.
  QApplication::setApplicationName("Kinetra");
  const struct {
    Message message;
    QMessageBox::StandardButton press;
    MessageAnswer expected;
    QString title;
    QMessageBox::Icon icon;
    const char* shown_text = nullptr;  // when it differs from the text asked for
  } cases[] = {
      {{"Error", "Error", MessageIcon::Critical, MessageButtons::Ok}, QMessageBox::Ok, MessageAnswer::Ok, "Error",
       QMessageBox::Critical},
      {{"Copy?\r\nThis will overwrite. ", "Copy", MessageIcon::None, MessageButtons::OkCancel}, QMessageBox::Cancel,
       MessageAnswer::Cancel, "Copy", QMessageBox::NoIcon, "Copy?\nThis will overwrite. "},
      {{" Error Setting", "", MessageIcon::Exclamation, MessageButtons::YesNoCancel}, QMessageBox::No,
       MessageAnswer::No, "Kinetra", QMessageBox::Warning},
      {{"Retry?", "Port", MessageIcon::Information, MessageButtons::AbortRetryIgnore}, QMessageBox::Retry,
       MessageAnswer::Retry, "Port", QMessageBox::Information},
  };
  // Each row's press must be among its own buttons, because box.button gives null for a button the
  // box lacks.
  for (const auto& c : cases) {
    QString title, text;
    QMessageBox::Icon icon{};
    int buttons = 0;
    // Runs while Show is waiting and copies what it sees into the locals, as the box may be gone
    // when the checks below run.
    test_support::AnswerNextModal<QMessageBox>([&](QMessageBox& box) {
      title = box.windowTitle();
      text = box.text();
      icon = box.icon();
      buttons = static_cast<int>(box.buttons().size());
      box.button(c.press)->click();
    });
    EXPECT_EQ(QtMessageService().Show(c.message), c.expected) << c.message.text;
    EXPECT_EQ(title, c.title);
    // Only the row with a \r\n sets shown_text, since the box is expected to hold a plain \n
    // there.
    EXPECT_EQ(text.toStdString(), c.shown_text ? c.shown_text : c.message.text);
    EXPECT_EQ(icon, c.icon);
    // The count ties the box to AnswersOf: a set of two answers must give two buttons.
    EXPECT_EQ(buttons, static_cast<int>(AnswersOf(c.message.buttons).size()));
  }
}

TEST(QtMessages, ABoxClosedWithoutAButtonGivesItsCautiousAnswer) {
  test_support::TestApp();
  const struct {
    MessageButtons buttons;
    MessageAnswer expected;
  } cases[] = {{MessageButtons::Ok, MessageAnswer::Ok},
               {MessageButtons::OkCancel, MessageAnswer::Cancel},
               {MessageButtons::YesNo, MessageAnswer::No}};
  for (const auto& c : cases) {
    // reject closes the box with no button clicked, so Show has to derive the answer from the
    // button set: Cancel for OkCancel, No for YesNo, and Ok where nothing else is offered.
    test_support::AnswerNextModal<QMessageBox>([](QMessageBox& box) { box.reject(); });
    EXPECT_EQ(QtMessageService().Show({"Text", "Caption", MessageIcon::None, c.buttons}), c.expected);
  }
}

}  // namespace
