/*
 * Shows a FormState as a fixed-size Qt dialog. The Add functions declare a control in the form and
 * create a widget under the same name, and Sync() later copies the form's state onto those
 * widgets. In the other direction, option buttons write their value back to the form and push
 * buttons run their callback. Closing can be refused through refuse_close, and HostChangeHook lets
 * further code run on a host change for as long as the hook lives.
 */
#include "drive_setup/form_dialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "platform/ui/twips.h"

namespace drivara2::setup {

using platform::ui::TwipsToPixels;

FormDialog::FormDialog(std::string_view name, FormState& form, QWidget* parent) : QDialog(parent), form_(form) {
  // The length is passed along because a string_view need not end in a null character.
  setObjectName(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
  setWindowTitle(QString::fromStdString(form.caption));
  // A fixed dialog: title and close box, no minimise or maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

FormDialog::~FormDialog() = default;

// Returns null for a name that was not added.
QWidget* FormDialog::Control(const std::string& name) const {
  const auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}

QLabel* FormDialog::AddLabel(const std::string& name, const QString& text) {
  form_.Declare(name);
  auto* label = new QLabel(text, this);
  label->setObjectName(QString::fromStdString(name));
  controls_[name] = label;
  return label;
}

QLabel* FormDialog::AddValue(const std::string& name) {
  QLabel* label = AddLabel(name, QString::fromStdString(form_[name].text));
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setMinimumWidth(TwipsToPixels(1100));
  return label;
}

QPushButton* FormDialog::AddButton(const std::string& name, const QString& caption, std::function<void()> click) {
  form_.Declare(name);
  auto* button = new QPushButton(caption, this);
  button->setObjectName(QString::fromStdString(name));
  // Otherwise Qt could let the Enter key press this button as the dialog's default.
  button->setAutoDefault(false);
  connect(button, &QPushButton::clicked, this, [click = std::move(click)] { click(); });
  controls_[name] = button;
  return button;
}

// Qt makes radio buttons with the same parent exclude one another, so each group of options needs
// a parent of its own.
QRadioButton* FormDialog::AddOption(const std::string& name, const QString& caption, QWidget* parent) {
  form_.Declare(name);
  auto* option = new QRadioButton(caption, parent);
  option->setObjectName(QString::fromStdString(name));
  // Both buttons of a change report it: choosing B while A is on sets B's value to 1 and A's to 0.
  connect(option, &QRadioButton::toggled, this, [this, name](bool on) {
    if (on) form_[name].value = 1;
    else form_[name].value = 0;
  });
  controls_[name] = option;
  return option;
}

QProgressBar* FormDialog::AddProgress(const std::string& name) {
  form_.Declare(name);
  auto* bar = new QProgressBar(this);
  bar->setObjectName(QString::fromStdString(name));
  bar->setTextVisible(false);
  // Its place is kept while it is hidden: the dialog has a fixed size.
  QSizePolicy policy = bar->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  bar->setSizePolicy(policy);
  controls_[name] = bar;
  return bar;
}

// A width of 0 or less ignores the height too and takes the size from the layout. The size is
// fixed first because the centring uses it.
void FormDialog::FixAndCentre(int width_twips, int height_twips) {
  if (width_twips > 0) setFixedSize(TwipsToPixels(width_twips), TwipsToPixels(height_twips));
  else setFixedSize(sizeHint().expandedTo(minimumSize()));
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

void FormDialog::Sync() {
  setWindowTitle(QString::fromStdString(form_.caption));
  setEnabled(form_.enabled);
  for (auto& [name, widget] : controls_) {
    const FormControl* c = form_.Find(name);
    if (!c) continue;
    // While the dialog itself is disabled, Qt keeps its children disabled whatever is set here.
    widget->setEnabled(c->enabled);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      label->setText(QString::fromStdString(c->text));
      const TextColour colour = colour_of ? colour_of(name) : TextColour::kButtonText;
      QPalette palette = label->palette();
      palette.setColor(QPalette::WindowText, colour == TextColour::kRed     ? QColor(255, 0, 0)
                                             : colour == TextColour::kBlack ? QColor(0, 0, 0)
                                                                            : this->palette().color(QPalette::ButtonText));
      label->setPalette(palette);
    } else if (auto* option = qobject_cast<QRadioButton*>(widget)) {
      // Without the blocker, setChecked would fire toggled and write back into the form being
      // read.
      const QSignalBlocker quiet(option);
      // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
      // lifted while the value is set and then restored for the operator's clicks.
      option->setAutoExclusive(false);  // an axis may show neither option
      option->setChecked(c->value == 1);
      option->setAutoExclusive(true);
    } else if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
      bar->setVisible(c->visible);
      // The maximum goes first, because QProgressBar ignores a value outside its range: 150 would
      // be lost while the maximum was still 100.
      bar->setMaximum(c->max);
      bar->setValue(c->value);
    }
  }
}

void FormDialog::closeEvent(QCloseEvent* event) {
  if (refuse_close && refuse_close()) {
    event->ignore();
    return;
  }
  // For a visible dialog Qt's handler calls reject(), so refuse_close may be asked twice during
  // one close.
  QDialog::closeEvent(event);
}

// The Escape key arrives here without a close event, so the refusal is checked here as well.
void FormDialog::reject() {
  if (refuse_close && refuse_close()) return;
  QDialog::reject();
}

HostChangeHook::HostChangeHook(Drivara2Host& host, std::function<void()> also)
    : host_(host), previous_(host.on_changed) {
  // The earlier callback is copied into the new one and runs first, if there is one.
  host_.on_changed = [previous = previous_, also = std::move(also)] {
    if (previous) previous();
    also();
  };
}

// Puts back the callback found at construction, so nested hooks must be destroyed in the reverse
// order of their creation.
HostChangeHook::~HostChangeHook() { host_.on_changed = previous_; }

}  // namespace drivara2::setup
