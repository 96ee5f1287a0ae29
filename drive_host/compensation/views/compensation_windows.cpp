/*
 * Shows the compensation editor and its load/save chooser as Qt dialogs, while the decisions stay
 * in the models behind them. Input is copied from a widget into the model's form state and then a
 * model handler is called; the editor reports changes through on_changed, and Sync copies the form
 * state back to the widgets. Widgets and form controls are matched by name. The graph is made by a
 * factory once the picture box exists, and mouse events on it go to the editor's handlers. The
 * state belongs to the registered menu opener, so it outlives each window.
 */
#include "drive_compensation/compensation_windows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "drive_compensation/compensation_graph.h"
#include "platform/ui/ole_color.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/twips.h"

namespace drivara2::compensation {
namespace {

using platform::ui::TwipsRect;
using platform::ui::TwipsToPixels;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Call this after the size is set: the widget's current rectangle decides how far its corner lies
// from the screen's centre. Without a screen the window stays where it is.
void CentreOnScreen(QWidget& w) {
  if (QScreen* screen = w.screen()) w.move(screen->availableGeometry().center() - w.rect().center());
}

// Row order on the window: X forward, X backward, Y forward, Y backward.
constexpr std::int16_t kRowTables[kTableCount] = {1, 3, 2, 4};
// Tops in twips, matched by index with kRowTables: the second row shows table 3 and starts at 750.
constexpr int kRowTops[kTableCount] = {405, 750, 1080, 1410};

}  // namespace

// --- Chooser -----------------------------------------------------------------

FrmSettingsTkxSelect::FrmSettingsTkxSelect(ChooserState& state, QWidget* parent) : QDialog(parent), model_(state) {
  setObjectName("frmSettings_TKX_Select");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // The model's form must be filled before Sync at the end of the constructor copies it to the
  // widgets.
  model_.Form_Load();

  const auto frame = [this](const char* name, const char* caption, QRect rect) {
    auto* box = new QGroupBox(caption, this);
    box->setObjectName(name);
    box->setGeometry(rect);
    controls_[name] = box;
    return box;
  };
  // Radio buttons exclude each other within one parent, so each group box keeps its own choice. A
  // change fires toggled on both the button going off and the one going on; only the latter is
  // passed to the model.
  const auto option = [this](const char* name, const char* caption, QWidget* parent, int top) {
    auto* o = new QRadioButton(caption, parent);
    o->setObjectName(name);
    o->setGeometry(TwipsRect(240, top, 2500, 285));
    connect(o, &QRadioButton::toggled, this, [this, name](bool on) {
      if (on) model_.Select(name);
    });
    controls_[name] = o;
  };
  QGroupBox* load = frame("freLoad", "Load", TwipsRect(420, 220, 2900, 1150));
  option("optLoadfromKERV", "from KERV", load, 330);
  option("optLoadfromFile", "from Text file", load, 720);
  // Both frames take the same rectangle; the visible flags that Sync applies decide which of them
  // is seen.
  QGroupBox* save = frame("freSave", "Save", TwipsRect(420, 220, 2900, 1150));
  option("optSavetoKERV", "to KERV", save, 330);
  option("optSavetoFile", "to Text file", save, 720);
  QGroupBox* tables = frame("fmeTKXorTKA", "Data type selection", TwipsRect(420, 1600, 2900, 1800));
  // Table numbers start at 1 and kTableOptions at 0. Rows are 360 twips apart, so table 4 gets the
  // top 300 + 3 * 360 = 1380.
  for (int t = 1; t <= kTableCount; ++t) option(kTableOptions[t - 1], TableInfo(t)->chooser_caption, tables, 300 + (t - 1) * 360);

  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("cmdOK");
  ok->setGeometry(TwipsRect(3600, 300, 1065, 450));
  // The model handles the choice before accept() ends exec(), so the code that opened the chooser
  // finds it settled.
  connect(ok, &QPushButton::clicked, this, [this] {
    model_.cmdOK_Click();
    accept();
  });
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("cmdCancel");
  cancel->setGeometry(TwipsRect(3600, 900, 1065, 450));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  controls_["cmdOK"] = ok;
  controls_["cmdCancel"] = cancel;
  setFixedSize(TwipsToPixels(4900), TwipsToPixels(3700));
  Sync();
  CentreOnScreen(*this);
}

// Returns null for an unknown name. The widget still belongs to its Qt parent, so callers must not
// delete it.
QWidget* FrmSettingsTkxSelect::Control(const std::string& name) const {
  const auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}

void FrmSettingsTkxSelect::Sync() {
  FormState& form = model_.Form();
  setWindowTitle(Q(form.caption));
  for (auto& [name, widget] : controls_) {
    const FormControl* c = form.Find(name);
    if (!c) continue;
    if (auto* o = qobject_cast<QRadioButton*>(widget)) {
      // setChecked would fire toggled and send the model's own choice back to it as a new
      // selection.
      const QSignalBlocker quiet(o);
      o->setChecked(c->value == 1);
    } else if (qobject_cast<QGroupBox*>(widget)) {
      widget->setVisible(c->visible);
    }
  }
}

// --- Editor ------------------------------------------------------------------

FrmSettingsTkx::FrmSettingsTkx(Drivara2Host& host, CompensationState& state, const GraphFactory& graph,
                               QWidget* parent)
    : QDialog(parent), forward_(std::make_unique<GraphSlot>()), editor_(host, state, *forward_) {
  setObjectName("frmSettings_TKX");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  Build();
  // The editor needs a graph when it is constructed, but the graph needs the editor and its
  // picture box. The editor therefore gets the slot first, and the slot is pointed at the real
  // graph here, after Build has made picTKX. Without a factory the target stays null.
  if (graph) graph_ = graph(*controls_.at("picTKX"), editor_);
  forward_->target = graph_.get();
  // Both callbacks are set before Form_Load, so that changes it reports already reach the widgets.
  editor_.show_chooser = [this] { ShowChooser(); };
  editor_.on_changed = [this] { Sync(); };
  editor_.Form_Load();
  setFixedSize(TwipsToPixels(9135), TwipsToPixels(6390));
  CentreOnScreen(*this);
}

// The callbacks hold this and the slot holds a bare pointer into graph_. They are cut before the
// members are destroyed, so nothing running during the teardown can call through them.
FrmSettingsTkx::~FrmSettingsTkx() {
  editor_.on_changed = nullptr;
  editor_.show_chooser = nullptr;
  forward_->target = nullptr;
}

// Each name serves three times: as the key in controls_, as the Qt object name from which
// eventFilter finds the control, and as the control's name in the form state. The three must stay
// equal.
void FrmSettingsTkx::Build() {
  const auto label = [this](const std::string& name, const char* text, QRect rect, QWidget* parent) {
    auto* l = new QLabel(text, parent ? parent : this);
    l->setObjectName(Q(name));
    l->setGeometry(rect);
    controls_[name] = l;
    return l;
  };
  const auto box = [this](const std::string& name, QRect rect, QWidget* parent) {
    auto* b = new QLineEdit(Q(editor_.Form()[name].text), parent ? parent : this);
    b->setObjectName(Q(name));
    b->setGeometry(rect);
    b->installEventFilter(this);
    // textEdited fires for the user's typing but not for setText, so the texts Sync writes do not
    // come back as input.
    connect(b, &QLineEdit::textEdited, this, [this, name](const QString& t) { editor_.Form()[name].text = t.toStdString(); });
    controls_[name] = b;
  };

  label("Label4", "Pitch", TwipsRect(1455, 150, 1050, 240), nullptr);
  label("Label5", "dat #", TwipsRect(2625, 150, 1050, 240), nullptr);
  label("Label6", "Data", TwipsRect(3810, 150, 1050, 240), nullptr);
  label("Label7", "X", TwipsRect(225, 405, 255, 630), nullptr)->setAlignment(Qt::AlignCenter);
  label("Label8", "Y", TwipsRect(225, 1080, 255, 615), nullptr)->setAlignment(Qt::AlignCenter);
  for (int row = 0; row < kTableCount; ++row) {
    const std::int16_t t = kRowTables[row];
    const int top = kRowTops[row];
    // Tables 1 and 2 are the forward tables of X and Y, 3 and 4 the backward ones.
    QLabel* title = label(CompensationEditor::BoxName("labTitle_New", t), t <= 2 ? "Forward" : "Backward",
                          TwipsRect(480, top, 900, 285), nullptr);
    title->setAlignment(Qt::AlignCenter);
    box(CompensationEditor::BoxName("txtPitch", t), TwipsRect(1455, top, 1050, 285), nullptr);
    box(CompensationEditor::BoxName("txtDataNum", t), TwipsRect(2625, top, 1050, 285), nullptr);
    box(CompensationEditor::BoxName("txtData", t), TwipsRect(3810, top, 1050, 285), nullptr);
    const std::string check = CompensationEditor::BoxName("chkDisplay", t);
    auto* c = new QCheckBox(TableInfo(t)->display_caption, this);
    c->setObjectName(Q(check));
    c->setGeometry(TwipsRect(4980, top, 2400, 285));
    // The filter catches the mouse release, which is what hides or shows the table.
    c->installEventFilter(this);
    // A change from the keyboard changes the mark only.
    connect(c, &QCheckBox::toggled, this, [this, check](bool on) { editor_.Form()[check].value = on ? 1 : 0; });
    controls_[check] = c;
  }

  auto* frame = new QGroupBox("Graph Limits", this);
  frame->setObjectName("Frame1");
  frame->setGeometry(TwipsRect(225, 1800, 4575, 1140));
  controls_["Frame1"] = frame;
  label("Label1", "Number of data", TwipsRect(150, 360, 1500, 285), frame);
  box("XMax", TwipsRect(1650, 330, 800, 285), frame);
  label("Label2", "Y-max", TwipsRect(2650, 360, 700, 285), frame);
  box("YMax", TwipsRect(3400, 330, 900, 285), frame);
  label("Label3", "Y-min", TwipsRect(2650, 750, 700, 285), frame);
  box("YMin", TwipsRect(3400, 720, 900, 285), frame);

  const auto button = [this](const char* name, const char* caption, int top, std::function<void()> click) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    // Push buttons in a dialog are auto-default, so Return in an input box would click one of
    // them. Here Return must only commit the box.
    b->setAutoDefault(false);
    b->setGeometry(TwipsRect(7845, top, 1065, 450));
    connect(b, &QPushButton::clicked, this, [click = std::move(click)] { click(); });
    controls_[name] = b;
  };
  button("cmdOK", "Load...", 525, [this] { editor_.cmdOK_Click(); });
  button("cmdSave", "Save...", 1185, [this] { editor_.cmdSave_Click(); });
  // close() leads to closeEvent, where the editor can still refuse.
  button("cmdCancel", "Cancel", 1860, [this] { close(); });

  // The graph's picture box: black until a graph draws into it.
  auto* pic = new platform::ui::PictureBox(this, platform::ui::OleColor{0x000000});
  pic->setObjectName("picTKX");
  pic->setGeometry(TwipsRect(180, 3045, 8790, 3195));
  // Without this Qt would not paint the palette's window colour, and the black set below would not
  // show.
  pic->setAutoFillBackground(true);
  QPalette black = pic->palette();
  black.setColor(QPalette::Window, Qt::black);
  pic->setPalette(black);
  // A press on the graph ends the entry of the box that had the focus (its
  // commit runs) before the cursor, which waits for that, takes the press.
  pic->setFocusPolicy(Qt::ClickFocus);
  controls_["picTKX"] = pic;
}

QWidget* FrmSettingsTkx::Control(const std::string& name) const {
  const auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}

// exec() blocks until the chooser closes. It lives on the stack, so chooser_ is valid only during
// that call and null otherwise. The outcome is read from the chooser state, not from the result of
// exec().
void FrmSettingsTkx::ShowChooser() {
  FrmSettingsTkxSelect chooser(editor_.State().chooser, this);
  chooser_ = &chooser;
  chooser.exec();
  chooser_ = nullptr;
}

// The order matters: the focus is saved before the window is disabled and given back after it is
// enabled, and the single controls are updated last.
void FrmSettingsTkx::Sync() {
  FormState& form = editor_.Form();
  setWindowTitle(Q(form.caption));
  // Only the call that actually disables the window saves the focus. A further Sync while it is
  // disabled would overwrite the saved control.
  if (!form.enabled && isEnabled()) {
    // Disabling the window takes the focus from its control (a box, or the
    // check box, button or graph the focus is just moving to); it goes back
    // when the handler ends, without counting as a new focus.
    focus_to_restore_ = focusWidget();
    // -1 means that no selection was saved.
    selection_anchor_ = selection_cursor_ = -1;
    auto* box = qobject_cast<QLineEdit*>(focus_to_restore_);
    if (box && box->hasSelectedText()) {
      const int start = box->selectionStart();
      const int end = box->selectionEnd();
      // A cursor at the start means the text was selected from right to left, and the direction is
      // kept. With characters 1 to 3 selected backwards, the anchor is 3 and the cursor 1,
      // restored below as setSelection(3, -2).
      const bool backward = box->cursorPosition() == start;
      selection_anchor_ = backward ? end : start;
      selection_cursor_ = backward ? start : end;
    }
  }
  // A disabled window's children cannot take the focus, so this comes before setFocus.
  setEnabled(form.enabled);
  if (form.enabled && focus_to_restore_) {
    QWidget* control = focus_to_restore_;
    // Cleared before setFocus, because the focus event can run a handler that leads to Sync again,
    // which must not restore a second time.
    focus_to_restore_ = nullptr;
    if (control->isEnabled()) {
      // A box that was just given the focus when the handler started has
      // not seen it yet: its focus counts. While a message box still holds
      // the activation, the box takes the focus when the editor is active
      // again; the focus it then gets is the one it had.
      restoring_focus_ = control == last_focus_in_;
      control->setFocus(Qt::OtherFocusReason);
      restoring_focus_ = false;
      auto* box = qobject_cast<QLineEdit*>(control);
      if (box && selection_anchor_ >= 0) box->setSelection(selection_anchor_, selection_cursor_ - selection_anchor_);
    }
  }
  for (auto& [name, widget] : controls_) {
    const FormControl* c = form.Find(name);
    if (!c) continue;
    widget->setEnabled(c->enabled);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      // setText moves the cursor to the end and drops the selection, so equal text is left alone;
      // otherwise each Sync would disturb typing.
      if (edit->text().toStdString() != c->text) edit->setText(Q(c->text));
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
      const QSignalBlocker quiet(check);
      check->setChecked(c->value == 1);
    } else if (auto* l = qobject_cast<QLabel*>(widget); l && name.rfind("labTitle_New", 0) == 0) {
      // The table number is found by building each table's label name and comparing. Build makes
      // one such label for each row's table, so a match replaces the 0 before TableInfo is asked.
      std::int16_t table = 0;
      for (std::int16_t t = 1; t <= kTableCount; ++t)
        if (name == CompensationEditor::BoxName("labTitle_New", t)) table = t;
      // The table's colour is painted only while the value is 1, with black text on it. Otherwise
      // the fill is off and the text takes the dialog's own colour.
      l->setAutoFillBackground(c->value == 1);
      QPalette palette = l->palette();
      palette.setColor(QPalette::Window, platform::ui::ToQColor(platform::ui::OleColor{TableInfo(table)->colour}));
      palette.setColor(QPalette::WindowText, c->value == 1 ? QColor(Qt::black) : this->palette().color(QPalette::WindowText));
      l->setPalette(palette);
    }
  }
}

bool FrmSettingsTkx::eventFilter(QObject* watched, QEvent* event) {
  const std::string name = watched->objectName().toStdString();
  // While the form is disabled or Sync is giving the focus back, focus events come from the window
  // itself and not from the user. They pass on to Qt without starting an entry or a commit.
  if (!editor_.Form().enabled || restoring_focus_) return QDialog::eventFilter(watched, event);
  if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
    // A key pressed in another window (Return closing a message box) does
    // nothing here when it is let go.
    if (!key_presses_.Owns(edit, *event)) return true;
    if (event->type() == QEvent::FocusOut) key_presses_.Left(edit);
    switch (event->type()) {
      case QEvent::FocusIn:
        if (edit == last_focus_in_ && edit->hasFocus() && focus_seen_) break;  // the same focus, delivered again
        last_focus_in_ = edit;
        focus_seen_ = true;
        // Handlers read the form state and not the widget, so the text is copied first. This is
        // also the text a refused entry returns to.
        editor_.Form()[name].text = edit->text().toStdString();
        editor_.GotFocus(name);
        break;
      case QEvent::FocusOut:
        // A popup such as the box's context menu takes the focus only for a while, so nothing is
        // committed. focus_seen_ stays true, and the return counts as the same focus.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) break;
        // From here on a new FocusIn of the same box starts a new entry.
        focus_seen_ = false;
        editor_.Form()[name].text = edit->text().toStdString();
        editor_.LostFocus(name);
        break;
      case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        editor_.Form()[name].text = edit->text().toStdString();
        // The main Return key and the keypad's Enter are two keys in Qt but one to the editor;
        // other key codes pass unchanged.
        editor_.KeyUp(name, key == Qt::Key_Return || key == Qt::Key_Enter ? kEnterKey : key);
        break;
      }
      default:
        break;
    }
  } else if (auto* check = qobject_cast<QCheckBox*>(watched);
             check && event->type() == QEvent::MouseButtonRelease) {
    // After the box has taken the release and changed its mark.
    QMetaObject::invokeMethod(
        this,
        [this, check, name] {
          for (std::int16_t t = 1; t <= kTableCount; ++t)
            if (name == CompensationEditor::BoxName("chkDisplay", t))
              editor_.chkDisplay_MouseUp(t, check->isChecked() ? 1 : 0);
        },
        Qt::QueuedConnection);
  }
  return QDialog::eventFilter(watched, event);
}

// A true result from Form_Unload means the window must stay open. QDialog::closeEvent calls
// reject() for a visible dialog, so Form_Unload can be asked twice during one close.
void FrmSettingsTkx::closeEvent(QCloseEvent* event) {
  if (editor_.Form_Unload()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// Escape arrives here without a close event, so the editor has to be asked here as well.
void FrmSettingsTkx::reject() {
  if (editor_.Form_Unload()) return;
  QDialog::reject();
}

// Returns only when the window has closed. Each call builds a new window, while the caller's state
// carries the tables from one to the next.
void OpenCompensationEditor(Drivara2Host& host, CompensationState& state, const GraphFactory& graph, QWidget* parent) {
  FrmSettingsTkx editor(host, state, graph, parent);
  editor.exec();
}

namespace {

// The graph on the editor's picture box, with the box's mouse events routed
// to the editor's graph handlers.
class PictureGraph final : public CompensationGraph {
 public:
  PictureGraph(platform::ui::PictureBox& box, CompensationEditor& editor)
      : CompensationGraph(box, editor.Store(), editor.Form(), editor.Cursor()), box_(box) {
    // The handler keeps a reference to the editor, which must therefore outlive this graph. The
    // button must equal kLeft exactly, so a value that combines the left button with another
    // counts as not left.
    box_.on_mouse = [&editor](platform::ui::MouseAction action, int button, int, double x, double) {
      constexpr int kLeft = 1;
      switch (action) {
        case platform::ui::MouseAction::kDown: editor.picTKX_MouseDown(button == kLeft, x); break;
        case platform::ui::MouseAction::kMove: editor.picTKX_MouseMove(button == kLeft, x); break;
        case platform::ui::MouseAction::kUp: editor.picTKX_MouseUp(button == kLeft, x); break;
      }
    };
  }
  // The picture box is a child widget and outlives the graph, so its handler is removed here.
  ~PictureGraph() override { box_.on_mouse = nullptr; }
  PictureGraph(const PictureGraph&) = delete;
  PictureGraph& operator=(const PictureGraph&) = delete;

 private:
  platform::ui::PictureBox& box_;
};

}  // namespace

// Returns null if the widget is not a PictureBox; the editor window then runs with an empty graph
// slot.
std::unique_ptr<CompensationGraphView> MakePictureGraph(QWidget& picTKX, CompensationEditor& editor) {
  auto* box = dynamic_cast<platform::ui::PictureBox*>(&picTKX);
  if (!box) return nullptr;
  return std::make_unique<PictureGraph>(*box, editor);
}

void RegisterCompensationEditor(Drivara2Host& host, GraphFactory graph) {
  auto state = std::make_shared<CompensationState>();
  // The closure shares ownership of the state, so it lives as long as the opener is registered and
  // every opening of the editor works on the same tables. The host is held by reference, which
  // fits because the opener is stored in that host.
  host.window_openers["mnuParameter_TKX"] = [&host, state, graph = std::move(graph)] {
    OpenCompensationEditor(host, *state, graph);
  };
}

}  // namespace drivara2::compensation
