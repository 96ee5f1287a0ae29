/*
 * Shows message boxes through Qt or answers them from a script. Both services take the buttons of
 * a box from AnswersOf, so its order matters to both: the first answer is the Qt box's default
 * button and the scripted reply once the script is used up. The Qt service translates answers to
 * standard buttons and maps the clicked one back through the same function.
 */
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QMessageBox>
#include <algorithm>
#include <stdexcept>

namespace platform::ui {

std::vector<MessageAnswer> AnswersOf(MessageButtons buttons) {
  using A = MessageAnswer;
  switch (buttons) {
    case MessageButtons::Ok: return {A::Ok};
    case MessageButtons::OkCancel: return {A::Ok, A::Cancel};
    case MessageButtons::AbortRetryIgnore: return {A::Abort, A::Retry, A::Ignore};
    case MessageButtons::YesNoCancel: return {A::Yes, A::No, A::Cancel};
    case MessageButtons::YesNo: return {A::Yes, A::No};
    case MessageButtons::RetryCancel: return {A::Retry, A::Cancel};
  }
  // Reached only by a value outside the enumerators; callers use front(), so the list must never
  // be empty.
  return {A::Ok};
}

// Logs the message first, so a box whose scripted answer is refused is still recorded.
MessageAnswer ScriptedMessageService::Show(const Message& message) {
  shown_.push_back(message);
  const auto offered = AnswersOf(message.buttons);
  if (script_.empty()) return offered.front();
  const auto answer = script_.front();
  script_.pop_front();
  // A scripted answer must be one the box could give: Yes to an OkCancel box throws, and that
  // answer has already left the script.
  if (std::find(offered.begin(), offered.end(), answer) == offered.end()) {
    throw std::logic_error("scripted answer is not a button of the box \"" + message.text + "\"");
  }
  return answer;
}

namespace {

QMessageBox::StandardButton ButtonOf(MessageAnswer answer) {
  switch (answer) {
    case MessageAnswer::Ok: return QMessageBox::Ok;
    case MessageAnswer::Cancel: return QMessageBox::Cancel;
    case MessageAnswer::Abort: return QMessageBox::Abort;
    case MessageAnswer::Retry: return QMessageBox::Retry;
    case MessageAnswer::Ignore: return QMessageBox::Ignore;
    case MessageAnswer::Yes: return QMessageBox::Yes;
    case MessageAnswer::No: return QMessageBox::No;
  }
  return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::None: return QMessageBox::NoIcon;
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Exclamation: return QMessageBox::Warning;
    case MessageIcon::Information: return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

// Runs the box modally and returns once it has closed; the result is one of the offered answers.
MessageAnswer QtMessageService::Show(const Message& message) {
  const auto offered = AnswersOf(message.buttons);
  QMessageBox box(parent_);
  box.setIcon(IconOf(message.icon));
  // A box without a caption carries the application's name.
  box.setWindowTitle(message.caption.empty() ? QApplication::applicationName()
                                             : QString::fromStdString(message.caption));
  // Texts written for the desktop break their lines with CR LF.
  box.setText(QString::fromStdString(message.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  QMessageBox::StandardButtons buttons;
  for (const auto answer : offered) buttons |= ButtonOf(answer);
  box.setStandardButtons(buttons);
  box.setDefaultButton(ButtonOf(offered.front()));
  box.exec();
  // With no clicked button this is NoButton, which matches no offered answer, so the loop falls
  // through to the choice below.
  const auto chosen = box.standardButton(box.clickedButton());
  for (const auto answer : offered) {
    if (ButtonOf(answer) == chosen) return answer;
  }
  // Closed without a button: the box's cautious answer.
  for (const auto cautious : {MessageAnswer::Cancel, MessageAnswer::No}) {
    if (std::find(offered.begin(), offered.end(), cautious) != offered.end()) return cautious;
  }
  // Left for boxes with neither Cancel nor No: Ok for a plain box, Abort for AbortRetryIgnore.
  return offered.front();
}

}  // namespace platform::ui
