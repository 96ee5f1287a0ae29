/*
 * Couples the terminal's Qt widgets to a Terminal model that owns the text and the form state.
 * Typed characters are caught by an event filter on the read-only box and go to the model; a timer
 * running while the window is open calls Sync, which copies the model's text and form back into
 * the widgets. The model's text has CR LF line ends while the view drops each CR, so selection
 * positions are converted before the model gets them. Closing asks the model first, and it can
 * refuse.
 */
#include "terminal_view.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "drivara2_host/form_state.h"

namespace drivara2 {
namespace {

// 40 ms between looks makes up to 25 a second; a look that finds the text unchanged leaves the box
// alone.
constexpr int kRefreshMs = 40;

// The box's text holds CR LF line ends and one character per byte; the view
// shows a line break for each pair.
QString Shown(const std::string& bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  for (char c : bytes)
    if (c != '\r') shown += c;
  // Latin-1 turns each byte into exactly one character, which BytePosition relies on when it
  // counts. A multi-byte decoding would shift its offsets.
  return QString::fromLatin1(shown.data(), static_cast<qsizetype>(shown.size()));
}

// The byte offset in the box's text of a position in what the view shows.
int BytePosition(const std::string& bytes, int shown_position) {
  // Counts the bytes that are shown, skipping each CR. In "ab\r\ncd" shown position 3 is the 'c'
  // at byte 4, and position 5, the end of the shown text, gives 6, the full size. A position
  // beyond the end gives the size too.
  int shown = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') continue;
    if (shown == shown_position) return static_cast<int>(i);
    ++shown;
  }
  return static_cast<int>(bytes.size());
}

bool IsEditShortcut(const QKeyEvent* key) {
  return key->modifiers().testFlag(Qt::ControlModifier) && (key->key() == Qt::Key_C || key->key() == Qt::Key_V);
}

}  // namespace

std::string QtClipboard::Text() const { return QGuiApplication::clipboard()->text().toStdString(); }

void QtClipboard::SetText(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

FrmTerminal::FrmTerminal(Terminal& model, QWidget* parent)
    : QDialog(parent), model_(model), box_(new QPlainTextEdit(this)), status_(new QStatusBar(this)),
      bar_(new QProgressBar(this)) {
  setObjectName("frmTerminal");
  setModal(true);
  auto* menus = new QMenuBar(this);
  QMenu* edit = menus->addMenu("&Edit");
  edit->setObjectName("mnuEdit");
  copy_ = edit->addAction("&Copy");
  copy_->setObjectName("mnuEdit_Copy");
  copy_->setShortcut(QKeySequence("Ctrl+C"));
  paste_ = edit->addAction("&Paste");
  paste_->setObjectName("mnuEdit_Paste");
  paste_->setShortcut(QKeySequence("Ctrl+V"));
  QMenu* firmware = menus->addMenu("&Firmware");
  firmware->setObjectName("mnuFirmware");
  firmware_ = firmware->addAction("&Download a new firmware");
  firmware_->setObjectName("mnuFirmware_Change");
  connect(copy_, &QAction::triggered, this, [this] {
    // The copy has to come before the caret moves: moving it clears the selection, and the
    // selectionChanged handler below then writes an empty one into the model.
    model_.mnuEdit_Copy_Click();
    box_->moveCursor(QTextCursor::End);  // the caret goes to the end, as the model's
  });
  connect(paste_, &QAction::triggered, this, [this] { model_.mnuEdit_Paste_Click(); });
  connect(firmware_, &QAction::triggered, this, [this] { model_.mnuFirmware_Change_Click(); });

  box_->setObjectName("txtRS232C");
  QFont courier("Courier New", 10);
  courier.setStyleHint(QFont::Monospace);
  box_->setFont(courier);
  box_->setReadOnly(true);  // keys go to the drive; the box shows its answers
  box_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box_->setLineWrapMode(QPlainTextEdit::NoWrap);
  box_->installEventFilter(this);
  connect(box_, &QPlainTextEdit::selectionChanged, this, [this] {
    const QTextCursor c = box_->textCursor();
    TerminalTextBox& box = model_.txtRS232C();
    // Both ends are converted, so the length counts the hidden CRs: selecting "b", the line break
    // and "c" in "ab\r\ncd" gives start 1 and length 5 - 1 = 4.
    const int start = BytePosition(box.Text, c.selectionStart());
    box.SelStart = start;
    box.SelLength = BytePosition(box.Text, c.selectionEnd()) - start;
  });
  status_->setObjectName("StatusBarTerminal");
  status_->setSizeGripEnabled(false);
  bar_->setObjectName("prbTerminal");
  bar_->setTextVisible(false);
  bar_->setFixedSize(180, 16);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(menus);
  layout->addWidget(box_, 1);
  layout->addWidget(status_);
  resize(640, 420);
  // The zero timer lets the model's call return first; close() then runs from the event loop and
  // passes through closeEvent, which asks the model again.
  model_.on_close_ready = [this] { QTimer::singleShot(0, this, [this] { close(); }); };
  // The receive handler writes into the model's box between the model's own
  // changes: the view looks at it a few times a second.
  refresh_ = new QTimer(this);
  refresh_->setInterval(kRefreshMs);
  connect(refresh_, &QTimer::timeout, this, [this] { Sync(); });
}

void FrmTerminal::Run() {
  // The model is loaded before the first Sync so the window opens with its state. exec() blocks
  // until the dialog is done, and the timer runs only for that time.
  model_.Form_Load();
  Sync();
  box_->setFocus();
  refresh_->start();
  exec();
  refresh_->stop();
}

QAction* FrmTerminal::Menu(const std::string& name) const {
  if (name == "mnuEdit_Copy") return copy_;
  if (name == "mnuEdit_Paste") return paste_;
  if (name == "mnuFirmware_Change") return firmware_;
  return nullptr;
}

void FrmTerminal::Sync() {
  FormState& form = model_.Form();
  setWindowTitle(QString::fromStdString(form.caption));
  setEnabled(form.enabled);
  box_->setEnabled(form.Enabled("txtRS232C"));
  status_->showMessage(QString::fromStdString(form["StatusBarTerminal"].text));
  const FormControl& bar = form["prbTerminal"];
  bar_->setMaximum(std::max(bar.max, 0));
  bar_->setValue(std::clamp(bar.value, 0, std::max(bar.max, 0)));
  const std::string& text = model_.txtRS232C().Text;
  if (text != shown_) {
    // Text that merely grew is appended: from "ab" to "ab\r\n" only a line break is inserted. Any
    // other change, such as text cut at the front or cleared, replaces the whole content, which
    // also drops the selection. shown_ keeps the raw bytes, CRs included, so it compares directly
    // with the model's text.
    if (text.size() > shown_.size() && text.compare(0, shown_.size(), shown_) == 0) {
      QTextCursor end(box_->document());
      end.movePosition(QTextCursor::End);
      end.insertText(Shown(text.substr(shown_.size())));
    } else {
      box_->setPlainText(Shown(text));
    }
    shown_ = text;
    box_->verticalScrollBar()->setValue(box_->verticalScrollBar()->maximum());
  }
}

bool FrmTerminal::eventFilter(QObject* watched, QEvent* event) {
  if (watched == box_ && event->type() == QEvent::ShortcutOverride) {
    // Ctrl+C and Ctrl+V belong to the Edit menu, not to the box.
    if (IsEditShortcut(static_cast<QKeyEvent*>(event))) {
      // An accepted override would reach the box as an ordinary key press. Ignoring it, and
      // returning true so the box cannot accept it, leaves the key to the menu's shortcut.
      event->ignore();
      return true;
    }
  }
  if (watched == box_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // A press that still arrives is swallowed, so it is not handed to the model as a typed
    // character.
    if (IsEditShortcut(key)) return true;
    const QByteArray bytes = key->text().toLatin1();
    if (bytes.isEmpty()) return false;  // caret keys move in the box
    model_.txtRS232C_KeyPress(bytes.at(0));
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void FrmTerminal::closeEvent(QCloseEvent* event) {
  // True from Form_Unload means the window must stay open for now.
  if (model_.Form_Unload()) {
    event->ignore();
    return;
  }
  event->accept();
  // Ends the exec() in Run. It calls done() directly because reject() is overridden to call
  // close(), which would lead back here; QDialog's own closeEvent is left out for the same reason.
  QDialog::done(QDialog::Rejected);
}

void FrmTerminal::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Form_Resize();
}

// The progress bar stays in the bottom-right corner.
void FrmTerminal::Form_Resize() {
  // The bar is in no layout, so each resize places it by hand: at 640 x 420 the 180 x 16 bar goes
  // to (460, 404). Raising it keeps it above the status bar in that corner.
  bar_->move(width() - bar_->width(), height() - bar_->height());
  bar_->raise();
}

}  // namespace drivara2
