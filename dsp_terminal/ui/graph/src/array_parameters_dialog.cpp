/*
 * Edits the fields of an ArrayParametersForm in a fixed-size dialog. ShowFields copies the form
 * into the widgets, and ReadFields parses the widgets back and lets the form check the result. OK,
 * Apply and a change of variable kind all start with ReadFields and stop there if the input is
 * refused. Apply and a kind change then let the form work on the fields and show them again, while
 * OK leaves the parsed fields in the form and closes.
 */
#include "comtera/ui/graph/array_parameters_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

#include "comtera/graph/graph_decoding.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/message_service.h"

namespace comtera::ui {
namespace {

// Fifteen significant digits bring a typed decimal back unchanged: 0.1 shows as 0.1, where
// seventeen digits would show 0.10000000000000001.
QString Number(double v) { return QString::number(v, 'g', 15); }

}  // namespace

ArrayParametersDialog::ArrayParametersDialog(ArrayParametersForm& form, platform::ui::MessageService& messages,
                                             QWidget* parent)
    : QDialog(parent), form_(form), messages_(messages) {
  setWindowTitle("Array parameters.");
  setFont(platform::ui::DialogFont());
  // The units are derived from font(), so the dialog font has to be set before this line.
  const platform::ui::DialogUnits du(font());
  setFixedSize(du.X(421), du.Y(210));
  auto label = [&](const char* text, int x, int y, int w) {
    auto* l = new QLabel(text, this);
    l->setGeometry(du.Rect(x, y, w, 10));
  };
  auto edit = [&](int x, int y, int w) {
    auto* e = new QLineEdit(this);
    e->setGeometry(du.Rect(x, y, w, 13));
    return e;
  };
  label("Data type", 7, 9, 50);
  type_ = new QComboBox(this);
  type_->setGeometry(du.Rect(60, 7, 70, 13));
  for (const char* name : kDataTypeNames) type_->addItem(name);
  label("Space discrete", 140, 9, 55);
  space_ = edit(197, 7, 50);
  label("mkm", 250, 9, 20);
  label("Interrupt period", 140, 26, 55);
  period_ = edit(197, 24, 50);
  label("mks", 250, 26, 20);
  label("Multiplicity", 290, 9, 45);
  multiplicity_ = edit(338, 7, 50);
  for (int k = 0; k < kVariableCount; ++k) {
    const int x = 7 + k * 82;
    auto* group = new QGroupBox(QString("Variable %1").arg(k + 1), this);
    group->setGeometry(du.Rect(x, 48, 78, 130));
    // The labels and edits are children of the dialog, not of the group box, so the box goes to
    // the bottom of the stack to keep from covering them.
    group->lower();
    label("Variable type", x + 5, 60, 65);
    auto* kind = new QComboBox(this);
    kind->setGeometry(du.Rect(x + 5, 70, 66, 13));
    for (const char* name : kVariableKindNames) kind->addItem(name);
    kind_[static_cast<std::size_t>(k)] = kind;
    label("Factor", x + 5, 92, 60);
    factor_[static_cast<std::size_t>(k)] = edit(x + 5, 102, 66);
    label("Offset", x + 5, 124, 60);
    offset_[static_cast<std::size_t>(k)] = edit(x + 5, 134, 66);
    // Connected only after the box is filled: the first addItem moves the index from -1 to 0, and
    // that signal would reach KindChanged before all the edits exist.
    connect(kind, &QComboBox::currentIndexChanged, this, [this, k] { KindChanged(k); });
  }
  auto* ok = new QPushButton("OK", this);
  ok->setGeometry(du.Rect(250, 188, 50, 14));
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setGeometry(du.Rect(307, 188, 50, 14));
  auto* apply = new QPushButton("Apply", this);
  apply->setGeometry(du.Rect(364, 188, 50, 14));
  connect(ok, &QPushButton::clicked, this, &ArrayParametersDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &ArrayParametersDialog::reject);
  connect(apply, &QPushButton::clicked, this, &ArrayParametersDialog::ApplyPressed);
  ShowFields();
}

void ArrayParametersDialog::ShowFields() {
  // Setting the combo boxes below emits index changes; the flag makes KindChanged ignore them, so
  // half-filled widgets are not read back.
  showing_ = true;
  const ArrayParametersFields& f = form_.fields;
  // A stored type outside 0 to 3 shows as no selection, and ReadFields then keeps the stored
  // number.
  type_->setCurrentIndex(f.data_type >= 0 && f.data_type < 4 ? f.data_type : -1);
  space_->setText(Number(f.space_discrete));
  period_->setText(Number(f.interrupt_period));
  multiplicity_->setText(QString::number(f.multiplicity));
  for (std::size_t k = 0; k < kVariableCount; ++k) {
    kind_[k]->setCurrentIndex(f.kind[k] >= 0 && f.kind[k] <= 4 ? f.kind[k] : 0);
    factor_[k]->setText(Number(f.factor[k]));
    offset_[k]->setText(Number(f.offset[k]));
    factor_[k]->setEnabled(form_.FactorEnabled(static_cast<int>(k)));
  }
  showing_ = false;
}

bool ArrayParametersDialog::ReadFields() {
  ArrayParametersFields f = form_.fields;
  bool ok = true;
  // Text that does not parse becomes NaN instead of leaving the old number, so Check sees the
  // entry as bad.
  auto real = [&ok](QLineEdit* e, double& v) {
    bool good = false;
    const double d = e->text().trimmed().toDouble(&good);
    if (good) v = d;
    else v = std::numeric_limits<double>::quiet_NaN();
    ok = ok && good;
  };
  f.data_type = type_->currentIndex() < 0 ? f.data_type : type_->currentIndex();
  real(space_, f.space_discrete);
  real(period_, f.interrupt_period);
  bool good = false;
  const long long m = multiplicity_->text().trimmed().toLongLong(&good);
  // Unparsable or out-of-range text becomes -1, which also keeps the cast from overflowing:
  // 3000000000 gives -1.
  f.multiplicity = good && m >= -1 && m <= 2147483647LL ? static_cast<std::int32_t>(m) : -1;
  for (std::size_t k = 0; k < kVariableCount; ++k) {
    f.kind[k] = kind_[k]->currentIndex();
    real(factor_[k], f.factor[k]);
    real(offset_[k], f.offset[k]);
  }
  const ArrayParametersFields before = form_.fields;
  form_.fields = f;
  // Check works on the form's own fields, so the parsed copy is stored first and the earlier
  // fields are put back on refusal. The widgets keep the typed text for correction.
  if (const auto refusal = form_.Check()) {
    messages_.Show(platform::ui::Message{refusal->message, "", platform::ui::MessageIcon::Exclamation});
    using F = FieldRefusal::Field;
    QLineEdit* edit = refusal->field == F::kSpace          ? space_
                      : refusal->field == F::kPeriod       ? period_
                      : refusal->field == F::kMultiplicity ? multiplicity_
                      : refusal->field == F::kFactor       ? factor_[static_cast<std::size_t>(refusal->variable)]
                                                           : offset_[static_cast<std::size_t>(refusal->variable)];
    edit->setFocus();
    edit->selectAll();
    form_.fields = before;
    return false;
  }
  return true;
}

void ArrayParametersDialog::KindChanged(int k) {
  if (showing_) return;
  const int kind = kind_[static_cast<std::size_t>(k)]->currentIndex();
  if (!ReadFields()) return;
  // ReadFields has already stored the new kind; the form now adapts to it, and ShowFields brings
  // the fields and the enabled state of the factors up to date.
  form_.KindChanged(k, kind);
  ShowFields();
}

void ArrayParametersDialog::ApplyPressed() {
  if (!ReadFields()) return;
  form_.Apply();
  ShowFields();
}

void ArrayParametersDialog::accept() {
  // Refused input keeps the dialog open. Apply() is not called on this path; the caller acts on
  // the Accepted result.
  if (!ReadFields()) return;
  QDialog::accept();
}

}  // namespace comtera::ui
