/*
 * Builds three small Qt widgets: a modeless progress dialog, a dockable list of history lines and
 * an about dialog. A cancel request on the progress dialog only calls back to the owner, who
 * decides when the dialog goes away. The history bar mirrors a deque that the caller passes in
 * whole, changing single rows where the row counts allow it and refilling the list otherwise.
 */
#include "comtera_ui/small_windows.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "comtera/history_log.h"
#include "comtera_ui/toolbar_icons.h"

namespace comtera_ui {

ProgressWindow::ProgressWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("ProgressWindow");
  setWindowTitle("Processing...");
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  bar_ = new QProgressBar;
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(true);
  bar_->setMinimumWidth(360);
  layout->addWidget(bar_);
  auto* row = new QHBoxLayout;
  row->addStretch();
  cancel_ = new QPushButton("Cancel");
  row->addWidget(cancel_);
  row->addStretch();
  layout->addLayout(row);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (on_cancel) on_cancel();
  });
}

void ProgressWindow::SetPercent(int percent) { bar_->setValue(std::clamp(percent, 0, 100)); }
int ProgressWindow::Percent() const { return bar_->value(); }

// Escape and the window's close button both end here. The base reject is not called, so the dialog
// stays visible until its owner hides it.
void ProgressWindow::reject() {
  if (on_cancel) on_cancel();
}

namespace {
QListWidget* MakeHistoryList() {
  auto* list = new QListWidget;
  list->setObjectName("HistoryList");
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list->setMinimumHeight(60);
  list->setUniformItemSizes(true);
  return list;
}
}  // namespace

HistoryBar::HistoryBar(QWidget* parent) : ResizableDialogBar("History", MakeHistoryList(), parent) {
  setObjectName("HistoryBar");
  // The cast holds only while the widget given to the base constructor is the QListWidget from
  // MakeHistoryList.
  list_ = static_cast<QListWidget*>(widget());
  setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
}

void HistoryBar::closeEvent(QCloseEvent* event) {
  ResizableDialogBar::closeEvent(event);
  if (on_closed) on_closed();
}

// Chooses the update by counts alone: 4 rows and 5 lines append just the last line. At the limit
// equal counts are taken as one line dropped and one added, so callers must show the lines after
// each addition.
void HistoryBar::ShowLines(const std::deque<std::string>& lines) {
  const int have = list_->count();
  const auto n = static_cast<int>(lines.size());
  // Lines are only ever added (at the limit the oldest goes first).
  if (have + 1 == n) {
    list_->addItem(QString::fromStdString(lines.back()));
  } else if (have == n && n == static_cast<int>(comtera::HistoryLog::kMaxLines)) {
    // takeItem hands the row's ownership to the caller, hence the delete.
    delete list_->takeItem(0);
    list_->addItem(QString::fromStdString(lines.back()));
  } else {
    list_->clear();
    for (const auto& l : lines) list_->addItem(QString::fromStdString(l));
  }
  // An empty deque has no last row to select.
  if (n > 0) {
    list_->setCurrentRow(n - 1);
    list_->scrollToBottom();
  }
}

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("AboutBox");
  setWindowTitle("About Drivara");
  setMinimumWidth(320);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 18, 18, 12);
  layout->setSpacing(14);
  auto* row = new QHBoxLayout;
  auto* left = new QLabel;
  left->setPixmap(ProgramIcon().pixmap(32, 32));
  auto* text = new QLabel("Drivara Version 1.3");
  text->setObjectName("AboutVersion");
  auto* right = new QLabel;
  right->setPixmap(CommandIcon(CommandIconKind::kBoard).pixmap(32, 32));
  row->addWidget(left);
  row->addSpacing(12);
  row->addWidget(text, 1);
  row->addSpacing(12);
  row->addWidget(right);
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  buttons->setCenterButtons(true);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

}  // namespace comtera_ui
