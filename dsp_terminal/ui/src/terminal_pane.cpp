/*
 * Shows a terminal's text in a plain text editor and passes typed characters to a callback instead
 * of inserting them. Text reaches the pane through ShowText, which gets the whole text each time
 * and appends only the new part when it can. Key presses are sorted in a fixed order: F12, the
 * edit keys, typed characters, cursor keys, and the rest is left to the parent.
 */
#include "comtera_ui/terminal_pane.h"

#include <QKeyEvent>
#include <QScrollBar>

#include "comtera/code_page_1251.h"

namespace comtera_ui {
namespace {

// Dropping the carriage returns makes each CR LF a single line break in the pane.
QString Screen(std::string_view cp1251) {
  QString s = QString::fromStdString(comtera::Cp1251ToUtf8(cp1251));
  s.remove(QLatin1Char('\r'));
  return s;
}

}  // namespace

TerminalPane::TerminalPane(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName("TerminalPane");
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setUndoRedoEnabled(true);
}

// Appends only if the new text starts with what was shown and the pane still has that length.
// After a paste the lengths differ, so the whole text is set again and the paste disappears.
void TerminalPane::ShowText(const std::string& text) {
  if (text.size() >= shown_.size() && text.compare(0, shown_.size(), shown_) == 0 &&
      toPlainText().size() == Screen(shown_).size()) {
    moveCursor(QTextCursor::End);
    insertPlainText(Screen(std::string_view(text).substr(shown_.size())));
  } else {
    setPlainText(Screen(text));
  }
  shown_ = text;
  moveCursor(QTextCursor::End);
  ensureCursorVisible();
}

bool TerminalPane::IsEditKey(const QKeyEvent* e) {
  const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  const int key = e->key();
  return e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) ||
         e->matches(QKeySequence::Undo) || (mods == Qt::ControlModifier && key == Qt::Key_Insert) ||
         (mods == Qt::ShiftModifier && (key == Qt::Key_Insert || key == Qt::Key_Delete)) ||
         (mods == Qt::AltModifier && key == Qt::Key_Backspace);
}

bool TerminalPane::event(QEvent* e) {
  // The frame's accelerators come before the pane's own keys, except the
  // pane's edit keys.
  if (e->type() == QEvent::ShortcutOverride) {
    auto* k = static_cast<QKeyEvent*>(e);
    // An accepted override arrives as an ordinary key press; an ignored one is left to the
    // shortcuts.
    if (IsEditKey(k)) k->accept();
    else k->ignore();
    return true;
  }
  return QPlainTextEdit::event(e);
}

bool TerminalPane::EditCommand(QKeyEvent* e) {
  const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  const int key = e->key();
  if (e->matches(QKeySequence::Copy) || (mods == Qt::ControlModifier && key == Qt::Key_Insert)) {
    copy();
  } else if (e->matches(QKeySequence::Paste) || (mods == Qt::ShiftModifier && key == Qt::Key_Insert)) {
    paste();
  } else if (e->matches(QKeySequence::Cut) || (mods == Qt::ShiftModifier && key == Qt::Key_Delete)) {
    cut();
  } else if (e->matches(QKeySequence::Undo) || (mods == Qt::AltModifier && key == Qt::Key_Backspace)) {
    undo();
  } else {
    return false;
  }
  return true;
}

void TerminalPane::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    if (on_f12) on_f12();
    QPlainTextEdit::keyPressEvent(e);
    return;
  }
  if (EditCommand(e)) return;
  const QString text = e->text();
  // Ctrl or Alt with a printable character is a command, but a single control character, such as
  // 0x01, still counts as typed.
  const bool command_key = (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0 &&
                           !(text.size() == 1 && text[0].unicode() < 0x20);
  if (!text.isEmpty() && !command_key) {
    // Going through UCS-4 gives one call for a character that UTF-16 holds as a surrogate pair.
    for (const char32_t ch : text.toUcs4())
      if (on_typed) on_typed(ch);
    return;  // the program echoes, or not
  }
  switch (e->key()) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
      QPlainTextEdit::keyPressEvent(e);
      return;
    default:
      e->ignore();  // menu accelerators go to the frame
  }
}

}  // namespace comtera_ui
