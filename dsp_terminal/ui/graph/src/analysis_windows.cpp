/*
 * Builds the graph window's result windows and small input dialogs, placing their controls in
 * dialog units taken from each dialog's font. The result windows get finished text from their
 * owner, ignore Enter, and report closing through a callback. The input dialogs work the other
 * way: the grid dialog edits a form it was given, while the value dialog keeps its number until
 * the caller reads it. In both, typed text counts only once accept runs, and only the value dialog
 * can refuse it.
 */
#include "comtera/ui/graph/analysis_windows.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include "comtera/ui/graph/graph_paint_support.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/message_service.h"

namespace comtera::ui {
namespace {

// The Monospace hint makes Qt pick another fixed-width font where Courier is missing.
QFont Courier(int points) {
  QFont font(QStringLiteral("Courier"));
  font.setStyleHint(QFont::Monospace);
  font.setPointSize(points);
  return font;
}

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter.
bool IsEnter(QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

}  // namespace

FourierWindow::FourierWindow(QWidget* owner, std::function<void()> closed)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint), closed_(std::move(closed)) {
  setWindowTitle("Fourier transformation");
  // The font must be set before the dialog units are made, since they are computed from it.
  setFont(Courier(12));
  const platform::ui::DialogUnits du(font());
  resize(du.X(183), du.Y(249));
  text_ = new QPlainTextEdit(this);
  text_->setGeometry(du.Rect(0, 0, 182, 248));
  // Without wrapping, each result line stays whole and long ones are reached by scrolling.
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// Replaces the whole text. Carriage returns are dropped, so "a\r\nb" becomes two lines separated
// by "\n" alone.
void FourierWindow::SetText(const std::string& text) {
  text_->selectAll();
  text_->clear();
  std::string shown;
  for (const char c : text)
    if (c != '\r') shown += c;
  text_->setPlainText(Latin1(shown));
}

QString FourierWindow::Text() const { return text_->toPlainText(); }

void FourierWindow::keyPressEvent(QKeyEvent* event) {
  if (IsEnter(event)) return;  // Enter does nothing here
  QDialog::keyPressEvent(event);
}

// The callback comes last because the owner destroys the window in response; nothing here may use
// the window after it. An empty callback is allowed.
void FourierWindow::closeEvent(QCloseEvent* event) {
  QDialog::closeEvent(event);
  if (closed_) closed_();
}

// The labels and edits take their colours once, here. The window background is read from `look` at
// each repaint, so that object must outlive the window.
AverageWindow::AverageWindow(QWidget* owner, const GraphSettings& look, std::function<void()> closed)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint), look_(look), closed_(std::move(closed)) {
  setWindowTitle("Average value");
  setFont(Courier(12));
  const platform::ui::DialogUnits du(font());
  resize(du.X(84), du.Y(29));
  auto* xl = new QLabel(" X:", this);
  xl->setGeometry(du.Rect(0, 1, 14, 8));
  auto* yl = new QLabel(" Y:", this);
  yl->setGeometry(du.Rect(0, 15, 14, 8));
  x_ = new QLineEdit(this);
  x_->setGeometry(du.Rect(15, 1, 70, 14));
  y_ = new QLineEdit(this);
  y_->setGeometry(du.Rect(15, 15, 70, 14));
  const QString style = QString("color: %1; background: %2;")
                            .arg(FromColorRef(look.text_colour).name(), FromColorRef(look.text_background).name());
  // The casts give the list one element type; labels and edits together would not deduce one.
  for (QWidget* w : {static_cast<QWidget*>(xl), static_cast<QWidget*>(yl), static_cast<QWidget*>(x_),
                     static_cast<QWidget*>(y_)})
    w->setStyleSheet(style);
  x_->setReadOnly(true);
  y_->setReadOnly(true);
}

void AverageWindow::SetTexts(const std::string& x_mean, const std::string& y_mean) {
  x_->setText(Latin1(x_mean));
  y_->setText(Latin1(y_mean));
}

void AverageWindow::keyPressEvent(QKeyEvent* event) {
  if (IsEnter(event)) return;
  QDialog::keyPressEvent(event);
}

void AverageWindow::closeEvent(QCloseEvent* event) {
  QDialog::closeEvent(event);
  if (closed_) closed_();
}

void AverageWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), FromColorRef(look_.text_background));
}

// Form and record are held by reference and must outlive the dialog. The caption is filled in
// once, outside ShowFields, so switching between step and lines keeps a caption the user has
// typed.
GridOptionsDialog::GridOptionsDialog(GridOptionsForm& form, const CurveRecord& record, QWidget* parent)
    : QDialog(parent), form_(form), record_(record) {
  setWindowTitle("Grid options");
  setFont(platform::ui::DialogFont());
  const platform::ui::DialogUnits du(font());
  setFixedSize(du.X(294), du.Y(63));
  step_choice_ = new QRadioButton("Grid step", this);
  step_choice_->setGeometry(du.Rect(3, 5, 44, 10));
  lines_choice_ = new QRadioButton("Grid lines", this);
  lines_choice_->setGeometry(du.Rect(3, 23, 45, 10));
  step_ = new QLineEdit(this);
  step_->setGeometry(du.Rect(62, 3, 40, 14));
  lines_ = new QLineEdit(this);
  lines_->setGeometry(du.Rect(62, 21, 40, 14));
  auto* caption_label = new QLabel("Axis caption ", this);
  caption_label->setGeometry(du.Rect(6, 38, 74, 8));
  caption_ = new QLineEdit(this);
  caption_->setGeometry(du.Rect(1, 48, 290, 14));
  auto* ok = new QPushButton("OK", this);
  ok->setGeometry(du.Rect(262, 3, 29, 12));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &GridOptionsDialog::accept);
  // The handlers listen to clicked, which setChecked does not emit, so ShowFields can set the
  // buttons without calling them again.
  connect(lines_choice_, &QRadioButton::clicked, this, [this] {
    if (!lines_choice_->isChecked()) return;
    form_.ChooseLines();
    ShowFields();
  });
  connect(step_choice_, &QRadioButton::clicked, this, [this] {
    if (!step_choice_->isChecked()) return;
    form_.ChooseStep(record_);
    ShowFields();
  });
  caption_->setText(Latin1(form_.caption));
  ShowFields();
}

// Refills both number edits from the form, replacing anything typed but not yet accepted. Qt
// ignores unchecking the active button of an exclusive pair, but checking the other one clears it,
// so the fixed order works for both choices.
void GridOptionsDialog::ShowFields() {
  step_choice_->setChecked(form_.choice == GridOptionsForm::Choice::kStep);
  lines_choice_->setChecked(form_.choice == GridOptionsForm::Choice::kLines);
  // Up to 15 significant digits, so 0.1 shows as 0.1 without a binary rounding tail.
  step_->setText(QString::number(form_.step, 'g', 15));
  lines_->setText(QString::number(form_.lines));
  step_->setEnabled(form_.StepEnabled());
  lines_->setEnabled(form_.LinesEnabled());
}

// Text that is not a number becomes 0. Leaving the dialog another way skips this, but a choice
// already clicked has changed the form by then.
void GridOptionsDialog::accept() {
  // Both edits are read, the disabled one too; no range is checked.
  form_.step = step_->text().trimmed().toDouble();
  form_.lines = lines_->text().trimmed().toInt();
  form_.caption = caption_->text().toLatin1().toStdString();
  QDialog::accept();
}

// The validator lets only digits be typed, but an empty field passes it, so accept still has to
// check the text.
ValueDialog::ValueDialog(ValueDialogKind kind, int value, platform::ui::MessageService& messages, QWidget* parent)
    : QDialog(parent), kind_(kind), messages_(messages), value_(value) {
  const ValueDialogTraits traits = TraitsOf(kind);
  setWindowTitle(traits.title);
  if (traits.stays_on_top) setWindowFlag(Qt::WindowStaysOnTopHint);
  setFont(Courier(10));
  const platform::ui::DialogUnits du(font());
  const int width = kind == ValueDialogKind::kPageStep ? 57 : 67;
  setFixedSize(du.X(width), du.Y(15));
  edit_ = new QLineEdit(QString::number(value), this);
  edit_->setGeometry(du.Rect(0, 0, 30, 15));
  edit_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit_));
  auto* ok = new QPushButton("OK", this);
  // The button takes what the edit leaves: 57 - 34 = 23 units for the page step, 33 for the
  // others.
  ok->setGeometry(du.Rect(32, 1, width - 34, 13));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &ValueDialog::accept);
  if (kind == ValueDialogKind::kPageStep) {
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
      // setText raises textChanged again, so this handler re-enters with the corrected text; the
      // test for "1" ends that there. Selecting the text lets the next digit replace it, so typing
      // 5 gives 5 and not 15.
      if (const auto corrected = PageStepCorrection(text.toStdString()); corrected && text != "1") {
        edit_->setText(QString::fromStdString(*corrected));
        edit_->selectAll();
      }
    });
    // A page step of 0 is shown as 1, but Value() still returns 0 until the dialog is accepted.
    if (value == 0) edit_->setText("1");
  }
}

// The text is checked before conversion, because std::stoi throws on text without digits or beyond
// the int range. After a refusal the dialog stays open with the text selected and the old value
// kept.
void ValueDialog::accept() {
  const std::string text = edit_->text().toStdString();
  if (const auto message = CheckValue(kind_, text)) {
    messages_.Show(platform::ui::Message{*message, "", platform::ui::MessageIcon::Exclamation});
    edit_->setFocus();
    edit_->selectAll();
    return;
  }
  value_ = std::stoi(text);
  QDialog::accept();
}

}  // namespace comtera::ui
