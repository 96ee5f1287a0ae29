/*
 * Builds the editor's combo box, number boxes, radio buttons and picture buttons, and ties them to
 * an EditorForm that holds the state. User input goes into the form first; most handlers then call
 * after_input_, through which the owner brings its windows up to date. Refresh carries state the
 * other way, from the form into the widgets. The form can go away before the window does, so
 * handlers and Refresh test form_ for null, which Detach sets.
 */
#include "editor_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "button_layout.h"
#include "buttara/pic_command.h"
#include "parameter_window.h"
#include "platform/ui/twips.h"

namespace movanta::views {

namespace {
const QColor kDisabledText(0x80, 0x80, 0x80);
}  // namespace

// The window has no Qt parent, so its creator must delete it; MainWindow does so by deleteLater or
// in its destructor. The form is kept as a pointer so that Detach can clear it.
EditorWindow::EditorWindow(EditorForm& form, std::function<void()> after_input)
    : QWidget(nullptr,
              Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                  Qt::WindowCloseButtonHint),
      form_(&form),
      after_input_(std::move(after_input)) {
  setObjectName("frmEditor");
  setWindowTitle("Editor");
  setFixedSize(platform::ui::TwipsRect(0, 0, 5580, 5640).size());

  auto* outer = new QVBoxLayout(this);
  auto* frame = new QGroupBox("Editor", this);
  outer->addWidget(frame);
  auto* grid = new QGridLayout(frame);

  kind_ = new QComboBox(frame);
  kind_->setObjectName("cboMotionType");
  // Items go in by RowKind value from 0 to 2, so list position and RowKind number agree.
  for (int k = 0; k < 3; ++k) kind_->addItem(KindText(static_cast<RowKind>(k)), k);
  // The activated signal comes from a user's choice and not from setCurrentIndex, so Refresh can
  // set the position without calling the form back.
  QObject::connect(kind_, &QComboBox::activated, [this](int position) {
    if (form_) form_->cboMotionType_Click(position);
    after_input_();
  });
  grid->addWidget(new QLabel("Motion : ", frame), 0, 0);
  grid->addWidget(kind_, 0, 1, 1, 2);

  QPalette box_palette;
  box_palette.setColor(QPalette::Base, QColor(0, 0x40, 0));
  // This lambda captures by reference and may run only inside the constructor. The two callbacks
  // it hands to NumberEdit outlive it, so they capture this and b by value.
  const auto make_box = [&](EditorBox b) {
    // Each typed character is put to the form first, and once the form is detached every key is
    // refused.
    auto* edit = new NumberEdit(
        frame, [this, b](char key, std::size_t, std::size_t) { return form_ != nullptr && form_->AcceptsKey(b, key); },
        [this, b](const std::string& text) {
          if (form_) form_->SetText(b, text);
          after_input_();
        });
    edit->Line()->setPalette(box_palette);
    boxes_[static_cast<std::size_t>(b)] = edit;
    return edit;
  };
  // Row 0 holds the motion list. From here the counter gives Speed row 1, a heading row 2, the
  // destination rows 3 and 4, a heading row 5, the reference rows 6 and 7, a heading row 8, the
  // direction row 9 and the buttons row 10.
  int row = 1;
  const auto add_row = [&](const char* label, EditorBox b, const char* unit) {
    grid->addWidget(new QLabel(label, frame), row, 0);
    grid->addWidget(make_box(b), row, 1);
    grid->addWidget(new QLabel(unit, frame), row, 2);
    ++row;
  };
  add_row("Speed : ", EditorBox::Speed, "pulse/sec");
  Box(EditorBox::Speed)->setToolTip("QMX_FeedSpeed");
  grid->addWidget(new QLabel("Destination Position for Line(Arc) Motion", frame), row++, 0, 1, 3);
  add_row("0 :", EditorBox::DestX, "Pulses");
  add_row("1 :", EditorBox::DestY, "Pulses");
  grid->addWidget(new QLabel("Reference(Center) Pos. for Arc(Circle) Motion", frame), row++, 0, 1, 3);
  add_row("0 :", EditorBox::RefX, "Pulses");
  add_row("1 :", EditorBox::RefY, "Pulses");
  grid->addWidget(new QLabel("Direction for Circle Motion", frame), row++, 0, 1, 3);
  cw_ = new QRadioButton("CW", frame);
  ccw_ = new QRadioButton("CCW", frame);
  // Setting the check mark from code emits no clicked signal, so the form hears of a direction
  // only when the user clicks one.
  cw_->setChecked(true);
  grid->addWidget(cw_, row, 1);
  grid->addWidget(ccw_, row++, 2);
  QObject::connect(cw_, &QRadioButton::clicked, [this] {
    if (form_) form_->ClickDirection(CircleDirection::Clockwise);
  });
  QObject::connect(ccw_, &QRadioButton::clicked, [this] {
    if (form_) form_->ClickDirection(CircleDirection::CounterClockwise);
  });

  add_ = CreateButton(frame, "ADD", ButtonLook::Plain);
  cancel_ = CreateButton(frame, "Cancel", ButtonLook::Plain);
  add_->SetPicBlue(true);
  cancel_->SetPicBlue(true);
  grid->addWidget(add_, row, 0, 1, 2, Qt::AlignCenter);
  grid->addWidget(cancel_, row, 2, Qt::AlignCenter);
  add_->OnMouseDown([this](auto&, auto&, auto&, auto&) {
    if (form_) form_->picCmdAdd_MouseDown();
    after_input_();
  });
  add_->OnMouseUp([this](auto&, auto&, auto&, auto&) {
    if (form_) form_->picCmdAdd_MouseUp();
    add_->SetPicBlue(true);
    after_input_();
  });
  // Cancelling may unload the form. The call to after_input_ then lets MainWindow detach this
  // window and schedule its deletion, which waits until this handler has returned.
  cancel_->OnMouseDown([this](auto&, auto&, auto&, auto&) {
    if (form_) form_->picCmdCancel_MouseDown();
    after_input_();
  });
  Refresh();
}

// The close box unloads the editor as Cancel does, so the Editor button
// opens it afresh.
void EditorWindow::closeEvent(QCloseEvent* event) {
  // After this call the form may no longer exist, so form_ must not be used again here;
  // after_input_ gives the owner its chance to detach the window.
  if (form_) form_->picCmdCancel_MouseDown();
  event->accept();
  after_input_();
}

// Works only for boxes the constructor has made, since the entries of boxes_ start out null.
QLineEdit* EditorWindow::Box(EditorBox box) const { return boxes_[static_cast<std::size_t>(box)]->Line(); }

void EditorWindow::Refresh() {
  if (form_ == nullptr) return;
  kind_->setCurrentIndex(form_->KindPosition());
  kind_->setToolTip(QString::fromStdString(form_->KindTip()));
  for (int b = 0; b < kEditorBoxCount; ++b) {
    const EditorTextBox& model = form_->Box(static_cast<EditorBox>(b));
    QLineEdit* line = Box(static_cast<EditorBox>(b));
    // setText moves the cursor to the end, so it is called only when the texts differ. Otherwise
    // the refresh that follows each typed character would disturb editing in the middle of a
    // number.
    if (line->text().toStdString() != model.text) line->setText(QString::fromStdString(model.text));
    line->setEnabled(model.enabled);
    // The model's colour for a box that takes input; a disabled box shows
    // gray text on the window's colour, so it is told apart at a glance.
    QPalette palette = line->palette();
    const QColor fore(model.fore.r, model.fore.g, model.fore.b);
    palette.setColor(QPalette::Active, QPalette::Text, fore);
    palette.setColor(QPalette::Inactive, QPalette::Text, fore);
    palette.setColor(QPalette::Disabled, QPalette::Text, kDisabledText);
    // Only the disabled group gets the window's colour as its base; the active and inactive groups
    // keep the dark base given when the box was made.
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Active, QPalette::Window));
    line->setPalette(palette);
  }
  cw_->setEnabled(form_->DirectionEnabled());
  ccw_->setEnabled(form_->DirectionEnabled());
}

}  // namespace movanta::views
