/*
 * Puts the state of the tool on screen and hands the user's clicks, keys and field values back to
 * it. Changes in the tool arrive through one callback that runs Refresh, which updates buttons,
 * radio choices, terminal and the two small windows. Field values travel the other way in
 * TakeInputs, before a start or save and when the X axis button toggles. Terminal text is compared
 * with a copy of what was last shown, and a timer limits how often the box is touched.
 */
#include "main_window.h"

#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include "halvesto/terminal_catch_up.h"
#include "steady_scroll_bar.h"

namespace halvesto::views {
namespace {

// The box shows CR LF as one line break.
QString Shown(const std::string& text) {
  // Latin-1 turns each byte into exactly one character, so any byte from the drive can be shown
  // and lengths change only through the line-break folding below.
  QString shown = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  // The pairs must be folded before the lone CRs. In the other order "a\r\nb" would become
  // "a\n\nb", with an empty line in between.
  shown.replace("\r\n", "\n");
  shown.replace('\r', '\n');
  return shown;
}

QLineEdit* Box(const char* text) {
  auto* edit = new QLineEdit(text);
  edit->setMaximumWidth(90);
  return edit;
}

}  // namespace

CollectingWindow::CollectingWindow() {
  setWindowTitle("Collecting");
  label_ = new QLabel(kCollectingLabel);
  QFont font = label_->font();
  font.setPointSizeF(12);
  font.setBold(true);
  label_->setFont(font);
  label_->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  resize(300, 100);
}

// The text here is fixed, so Refresh only switches the visibility of this window, whereas it also
// rewrites the label of the collecting one.
TransmittingWindow::TransmittingWindow() {
  setWindowTitle("Load File");
  auto* label = new QLabel("FILE TRANSMITTING.......");
  QFont font("Times New Roman");
  font.setPointSizeF(15.75);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::red);
  label->setPalette(palette);
  label->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  resize(320, 90);
}

// Keeps a reference to the tool, so the tool must outlive the window. The pages and buttons have
// to exist before the callback is set and Refresh runs, because Refresh reads and writes those
// widgets.
MainWindow::MainWindow(HalvestoTool& tool, TickSourceFactory ticks)
    : tool_(tool),
      collecting_(std::make_unique<CollectingWindow>()),
      transmitting_(std::make_unique<TransmittingWindow>()),
      terminal_frame_(std::move(ticks)) {
  setWindowTitle("VOLQ COMPENSATION TOOL");
  // A fixed dialog: no minimise or maximise, not resizable, no task-bar entry.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  pages_ = new QTabWidget;
  pages_->addTab(TerminalPage(), "Terminal");
  pages_->addTab(CollectionPage(), "Collect Hall Sensor Data");

  auto* row = new QHBoxLayout;
  // The order must match the MainButton enumerators, since Button() uses the enumerator's value as
  // an index into buttons_. For example, kSave is 2 and finds the third entry.
  const std::pair<MainButton, const char*> buttons[] = {
      {MainButton::kStart, kStartCaption}, {MainButton::kStop, "Stop"}, {MainButton::kSave, "Save"},
      {MainButton::kLoadFile, "Load File"}, {MainButton::kHome, "Home"},  {MainButton::kExit, "Exit"}};
  for (const auto& [which, caption] : buttons) {
    auto* b = new QPushButton(caption);
    b->setMinimumWidth(110);
    row->addWidget(b);
    buttons_.push_back(b);
  }
  // The fields are copied first so that the tool starts with what is on screen now; text edits
  // alone do not reach it.
  connect(Button(MainButton::kStart), &QPushButton::clicked, this, [this] {
    TakeInputs();
    tool_.StartClicked();
  });
  connect(Button(MainButton::kStop), &QPushButton::clicked, this, [this] { tool_.StopClicked(); });
  connect(Button(MainButton::kSave), &QPushButton::clicked, this, [this] {
    TakeInputs();
    tool_.SaveClicked();
  });
  connect(Button(MainButton::kLoadFile), &QPushButton::clicked, this, [this] { tool_.LoadFileClicked(); });
  connect(Button(MainButton::kHome), &QPushButton::clicked, this, [this] { tool_.HomeClicked(); });
  connect(Button(MainButton::kExit), &QPushButton::clicked, this, [this] { tool_.ExitClicked(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addLayout(row);
  setFixedSize(760, 440);
  tool_.OnChanged([this] { Refresh(); });
  Refresh();
}

// The callback holds a pointer to this window, so it is removed before a later change in the tool
// could call it.
MainWindow::~MainWindow() { tool_.OnChanged(nullptr); }

QWidget* MainWindow::TerminalPage() {
  auto* page = new QWidget;
  terminal_ = new QPlainTextEdit;
  terminal_->setLineWrapMode(QPlainTextEdit::NoWrap);
  terminal_->setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical));
  terminal_->setHorizontalScrollBar(new SteadyScrollBar(Qt::Horizontal));
  terminal_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  terminal_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  terminal_->setFont(QFont("Monospace"));
  // Routes the key presses of the box through eventFilter before the box itself can insert them.
  terminal_->installEventFilter(this);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(terminal_);
  return page;
}

QWidget* MainWindow::CollectionPage() {
  auto* page = new QWidget;
  start_x_ = Box("0");
  start_y_ = Box("0");
  step_ = Box("50");
  step_count_ = Box("10");

  auto* start = new QGroupBox("Start position");
  auto* start_grid = new QGridLayout(start);
  start_grid->addWidget(new QLabel("X-axis"), 0, 0);
  start_grid->addWidget(start_x_, 0, 1);
  start_grid->addWidget(new QLabel("um"), 0, 2);
  start_grid->addWidget(new QLabel("Y-axis"), 1, 0);
  start_grid->addWidget(start_y_, 1, 1);
  start_grid->addWidget(new QLabel("um"), 1, 2);

  auto* command = new QGroupBox("Command");
  auto* command_grid = new QGridLayout(command);
  command_grid->addWidget(new QLabel("Step"), 0, 0);
  command_grid->addWidget(step_, 0, 1);
  command_grid->addWidget(new QLabel("um"), 0, 2);
  command_grid->addWidget(new QLabel("Step No."), 1, 0);
  command_grid->addWidget(step_count_, 1, 1);

  auto* loop = new QGroupBox("Control loop");
  auto* loop_box = new QVBoxLayout(loop);
  close_loop_ = new QRadioButton("Close Loop");
  open_loop_ = new QRadioButton("Open Loop");
  // Open loop is displayed but cannot be picked by the user.
  open_loop_->setEnabled(false);
  loop_box->addWidget(close_loop_);
  loop_box->addWidget(open_loop_);

  auto* axis = new QGroupBox("Select axis");
  auto* axis_box = new QVBoxLayout(axis);
  x_axis_ = new QRadioButton("X-axis");
  y_axis_ = new QRadioButton("Y-axis");
  axis_box->addWidget(x_axis_);
  axis_box->addWidget(y_axis_);
  // Watching one button covers both directions: the two exclude each other within their group box,
  // so choosing Y also unchecks X and toggles it.
  connect(x_axis_, &QRadioButton::toggled, this, [this] { TakeInputs(); });

  auto* grid = new QGridLayout(page);
  grid->addWidget(start, 0, 0);
  grid->addWidget(command, 0, 1);
  grid->addWidget(loop, 1, 0);
  grid->addWidget(axis, 1, 1);
  grid->setRowStretch(2, 1);
  return page;
}

// Copies the fields as plain text, without checking or converting them. With neither axis button
// checked, the axis counts as X.
void MainWindow::TakeInputs() {
  tool_.inputs.start_x = start_x_->text().toStdString();
  tool_.inputs.start_y = start_y_->text().toStdString();
  tool_.inputs.step = step_->text().toStdString();
  tool_.inputs.step_count = step_count_->text().toStdString();
  tool_.inputs.axis = y_axis_->isChecked() ? Axis::kY : Axis::kX;
  tool_.inputs.close_loop = close_loop_->isChecked();
}

QPushButton* MainWindow::Button(MainButton b) const { return buttons_.at(static_cast<std::size_t>(b)); }

void MainWindow::Refresh() {
  // shown_buttons_ is empty until the first pass, which compares as different, so the first
  // Refresh applies the state in full.
  if (tool_.Buttons() != shown_buttons_) ShowButtons(tool_.Buttons());

  // The model's choices after its load (close loop, X axis).
  if (tool_.inputs.close_loop != close_loop_->isChecked()) close_loop_->setChecked(tool_.inputs.close_loop);
  if ((tool_.inputs.axis == Axis::kX) != x_axis_->isChecked()) {
    x_axis_->setChecked(tool_.inputs.axis == Axis::kX);
    y_axis_->setChecked(tool_.inputs.axis == Axis::kY);
  }

  CatchUpTerminal();

  collecting_->Label()->setText(QString::fromStdString(tool_.CollectingLabel()));
  // Once the tool has ended, both small windows go away even if their own flags are still set.
  collecting_->setVisible(tool_.CollectingWindowShown() && !tool_.Ended());
  transmitting_->setVisible(tool_.TransmittingWindowShown() && !tool_.Ended());
  if (tool_.Ended()) hide();
}

// Applies the whole state and remembers it for the next comparison. Stop and Exit are not touched,
// so they stay enabled throughout.
void MainWindow::ShowButtons(const ButtonState& s) {
  QPushButton* start = Button(MainButton::kStart);
  start->setText(QString::fromStdString(s.start_caption));
  QFont font = start->font();
  font.setBold(s.start_bold);
  start->setFont(font);
  start->setEnabled(s.start_enabled);
  Button(MainButton::kSave)->setEnabled(s.save_enabled);
  Button(MainButton::kHome)->setEnabled(s.home_enabled);
  Button(MainButton::kLoadFile)->setEnabled(s.load_enabled);
  shown_buttons_ = s;
}

// The first change after a quiet spell shows at once; what comes while the
// frame after it runs shows when that frame ends, all in one catch-up.
void MainWindow::CatchUpTerminal() {
  // With changes at 0, 30 and 60 ms, the first is drawn at once, the other two only set the flag,
  // and one pass at about 100 ms draws both.
  if (terminal_frame_.Pending()) {
    terminal_behind_ = true;
    return;
  }
  terminal_behind_ = false;
  // No frame starts when nothing was drawn, so the next real change appears without delay.
  if (!ShowTerminal(tool_.Terminal().Text)) return;
  terminal_frame_.Start(kTerminalFrameMs, [this] {
    if (terminal_behind_) CatchUpTerminal();
  });
}

// Received text is added at the end of what the box shows; the whole box is
// drawn again only when text already shown changed.
bool MainWindow::ShowTerminal(const std::string& text) {
  // Both sides of the comparison are raw bytes as the tool holds them, and drop_front counts such
  // bytes, not characters in the box.
  const TerminalCatchUp up = CatchUp(shown_terminal_, text);
  if (up.kind == TerminalCatchUp::Kind::kNothing) return false;
  if (up.kind == TerminalCatchUp::Kind::kRedraw) {
    terminal_->setPlainText(Shown(text));
  } else {
    QTextCursor cursor(terminal_->document());
    if (up.drop_front > 0) {
      // As many characters as the trimmed bytes showed (a CR LF shows as one).
      const qsizetype before = Shown(shown_terminal_).size();
      // Taking the difference of the two shown lengths also works when the cut falls between CR
      // and LF. For "ab\r\ncd", 5 characters are shown; dropping 3 bytes leaves "\ncd", shown as
      // 3, so 2 characters go and the line break stays.
      const qsizetype after = Shown(shown_terminal_.substr(up.drop_front)).size();
      cursor.setPosition(0);
      cursor.setPosition(static_cast<int>(before - after), QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
    }
    // Removing text left this cursor at the front, so it has to move to the end before the new
    // text goes in.
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(Shown(up.append));
  }
  // Stores the unfolded text, since the next comparison is made against the tool's bytes. Then the
  // caret and the scroll bar jump to the end, wherever the user had scrolled.
  shown_terminal_ = text;
  terminal_->moveCursor(QTextCursor::End);
  terminal_->verticalScrollBar()->setValue(terminal_->verticalScrollBar()->maximum());
  return true;
}

// Typed keys go to the drive; the box shows what the drive echoes.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == terminal_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    char c = 0;
    // Main and keypad Enter both send a single CR. Keys that yield no ASCII character, such as the
    // arrows, leave c at 0 and go on to normal handling.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      c = '\r';
    } else if (key->key() == Qt::Key_Backspace) {
      c = 8;
    } else if (key->text().size() == 1 && key->text()[0].unicode() < 128) {
      c = static_cast<char>(key->text()[0].unicode());
    }
    if (c != 0) {
      tool_.TerminalKey(c);
      // Reporting the key as handled keeps it out of the box; otherwise it would appear once when
      // typed and again as the echo.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// The title-bar close button takes the same path as Exit: the event is refused and the tool
// decides. A close is accepted only after the tool has ended.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (tool_.Ended()) return event->accept();
  event->ignore();
  tool_.ExitClicked();
}

}  // namespace halvesto::views
