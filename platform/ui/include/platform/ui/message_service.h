#pragma once
// Message boxes of the programs: text, caption, icon and buttons in, the
// button the operator chose out. Windows ask through a MessageService, so
// that tests can see every box and answer it from a script.
#include <deque>
#include <string>
#include <vector>

class QWidget;

namespace platform::ui {

enum class MessageIcon { None, Critical, Question, Exclamation, Information };
enum class MessageButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MessageAnswer { Ok, Cancel, Abort, Retry, Ignore, Yes, No };

struct Message {
  std::string text;
  std::string caption;  // empty: the program's name
  MessageIcon icon = MessageIcon::None;
  MessageButtons buttons = MessageButtons::Ok;
  friend bool operator==(const Message&, const Message&) = default;
};

// The answers a box offers, its default button first.
std::vector<MessageAnswer> AnswersOf(MessageButtons buttons);

class MessageService {
 public:
  virtual ~MessageService() = default;
  // Shows the box and waits for the operator's answer.
  virtual MessageAnswer Show(const Message& message) = 0;
};

// Modal message boxes on the screen.
class QtMessageService final : public MessageService {
 public:
  explicit QtMessageService(QWidget* parent = nullptr) : parent_(parent) {}
  MessageAnswer Show(const Message& message) override;

 private:
  QWidget* parent_;
};

// Records every box and answers from a script. With the script used up it
// answers with the box's default button; a scripted answer that the box does
// not offer is a mistake of the test and throws std::logic_error.
class ScriptedMessageService final : public MessageService {
 public:
  ScriptedMessageService() = default;
  ScriptedMessageService(std::initializer_list<MessageAnswer> script) : script_(script) {}

  void Script(MessageAnswer answer) { script_.push_back(answer); }
  MessageAnswer Show(const Message& message) override;

  const std::vector<Message>& Shown() const { return shown_; }
  std::size_t Unanswered() const { return script_.size(); }

 private:
  std::deque<MessageAnswer> script_;
  std::vector<Message> shown_;
};

}  // namespace platform::ui
