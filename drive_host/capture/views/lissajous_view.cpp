/*
 * Builds a fixed-size modal dialog with a picture and the controls beside it, and carries values
 * between these Qt widgets and the form of a model that does the plotting. Each widget is
 * registered under its name, and that name is also its key in the form. User input goes one way:
 * list choices at once, number boxes on Enter or on leaving, through the event filter. Sync brings
 * the form's state back to the widgets and has to follow every call that may change the form.
 */
#include "lissajous_view.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "drivara2_host/drivara2_host.h"
#include "platform/ui/twips.h"

namespace drivara2 {
namespace {

using platform::ui::TwipsRect;

// The event filter commits only boxes named here, so a number box added in the constructor needs
// its name in this list too.
constexpr const char* kNumberBoxes[] = {"txtData_Offset_X", "txtData_Offset_Y", "txtPerGrid_X", "txtPerGrid_Y"};

}  // namespace

// A width of 0 means that only the position is set and the widget keeps its own size. The dialog
// is the parent and deletes the widget; the map only borrows the pointer.
template <class W>
W* FrmLissajous::Add(const std::string& name, int left, int top, int width, int height) {
  auto* w = new W(this);
  w->setObjectName(QString::fromStdString(name));
  if (width > 0)
    w->setGeometry(TwipsRect(left, top, width, height));
  else
    w->move(TwipsRect(left, top, 0, 0).topLeft());
  controls_[name] = w;
  return w;
}

FrmLissajous::FrmLissajous(Drivara2Host& host, LissajousState& state, QWidget* parent)
    : QDialog(parent),
      picture_(new platform::ui::PictureBox(this, platform::ui::OleColor{0})),
      model_(host, *picture_, state) {
  setWindowTitle("Lissajous Circle");
  setModal(true);
  setFixedSize(TwipsRect(0, 0, 8640, 5985).size());
  picture_->setObjectName("picLissajous");
  picture_->setGeometry(TwipsRect(0, 0, 6000, 6000));
  // The picture already exists by now, so it is registered by hand and not through Add.
  controls_["picLissajous"] = picture_;

  const struct {
    const char* name;
    const char* caption;
    int left, top;
  } labels[] = {{"Label1", "X Axis", 6090, 315},        {"Label2", "Y Axis", 6090, 1005},
                {"Label3", "X Offset", 6090, 1830},     {"Label4", "Y Offset", 6090, 2175},
                {"Label5", "X,Y Grid", 6090, 2520},     {"Label6", "Y Axis Grid", 6090, 2865},
                {"Label7", "Sensor signals offset", 6615, 4035},
                {"Label17", "A", 6780, 4305},           {"Label8", "B", 7845, 4305},
                {"Label9", "X1", 6075, 4575},           {"Label10", "X2", 6075, 4965},
                {"Label11", "Y", 6075, 5355}};
  for (const auto& l : labels) {
    auto* label = Add<QLabel>(l.name, l.left, l.top, 0, 0);
    label->setText(l.caption);
    // The size can only be fitted once the text is set, as Add was given none.
    label->adjustSize();
  }
  Add<QComboBox>("cboData_X", 6090, 585, 2400, 300);
  Add<QComboBox>("cboData_Y", 6090, 1260, 2400, 300);
  const struct {
    const char* name;
    int left, top;
  } boxes[] = {{"txtData_Offset_X", 7140, 1785}, {"txtData_Offset_Y", 7140, 2135}, {"txtPerGrid_X", 7140, 2485},
               {"txtPerGrid_Y", 7140, 2835}};
  // Only the number boxes pass through the event filter; the lists and the button use signals.
  for (const auto& b : boxes) Add<QLineEdit>(b.name, b.left, b.top, 1095, 270)->installEventFilter(this);
  auto* plot = Add<QPushButton>("cmdPlot", 7170, 3345, 1125, 345);
  plot->setText("Plot");
  // Enter belongs to the number box it is typed in: a dialog's default
  // button would take it and plot anew over the typed value.
  plot->setAutoDefault(false);
  plot->setDefault(false);
  const struct {
    const char* name;
    int left, top;
  } values[] = {{"labLisX1_A_P1", 6420, 4545}, {"labLisX1_B_P1", 7500, 4545}, {"labLisX2_A_P1", 6420, 4935},
                {"labLisX2_B_P1", 7500, 4935}, {"labLisY_A_P1", 6420, 5340},  {"labLisY_B_P1", 7500, 5325}};
  for (const auto& v : values) {
    auto* label = Add<QLabel>(v.name, v.left, v.top, 1005, 240);
    label->setFrameShape(QFrame::Box);
    // Stands until the form holds a text for this label, since Sync skips empty ones.
    label->setText("None");
  }

  for (const char* list : {"cboData_X", "cboData_Y"}) {
    const std::string n = list;
    // This signal comes only from the user's choice, not from setCurrentIndex, so Sync cannot
    // trigger it. The name is captured by copy because the loop variable is gone when the slot
    // runs.
    connect(static_cast<QComboBox*>(controls_[n]), &QComboBox::activated, this,
            [this, n](int i) { model_.Form()[n].list_index = i; });
  }
  connect(plot, &QPushButton::clicked, this, [this] {
    model_.cmdPlot_Click();
    Sync();
  });
}

QWidget* FrmLissajous::Control(const std::string& name) const {
  const auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}

// Widgets without an entry in the form, which may include fixed captions, are left as they are.
void FrmLissajous::Sync() {
  FormState& form = model_.Form();
  for (const auto& [name, widget] : controls_) {
    const FormControl* c = form.Find(name);
    if (!c) continue;
    widget->setEnabled(c->enabled);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      // Setting a text moves the caret to the end and drops the undo history, so an equal text is
      // not set again.
      if (edit->text().toStdString() != c->text) edit->setText(QString::fromStdString(c->text));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (!c->text.empty()) label->setText(QString::fromStdString(c->text));
    } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
      // Only the number of items is compared. Refilling resets the selection, so the index from
      // the form is set afterwards.
      if (static_cast<int>(c->items.size()) != list->count()) {
        list->clear();
        for (const std::string& item : c->items) list->addItem(QString::fromStdString(item));
      }
      list->setCurrentIndex(c->list_index);
    }
  }
}

bool FrmLissajous::eventFilter(QObject* watched, QEvent* event) {
  // A key pressed in another window (Return closing a message box) does
  // nothing here when it is let go.
  if (!key_presses_.Owns(watched, *event)) return true;
  if (event->type() == QEvent::FocusOut) key_presses_.Left(watched);
  const std::string name = watched->objectName().toStdString();
  // Return is the main key and Enter the one on the keypad. The cast is reached only when the
  // event is a key release.
  const bool enter = event->type() == QEvent::KeyRelease && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                                            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
  bool leave = event->type() == QEvent::FocusOut;
  if (leave) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // A context menu or a switch to another window takes the focus only for a while, so a
    // half-typed number is not committed then.
    leave = reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
  }
  if (enter || leave) {
    for (const char* box : kNumberBoxes) {
      if (name != box) continue;
      // The commit gets only the box's name and works on the form, so the typed text must be
      // stored there first. Sync then shows whatever the model made of it.
      model_.Form()[name].text = static_cast<QLineEdit*>(watched)->text().toStdString();
      model_.Box_Commit(name);
      Sync();
    }
  }
  // The event is passed on after a commit, so the box still does its own handling of the key or
  // the lost focus.
  return QDialog::eventFilter(watched, event);
}

}  // namespace drivara2
