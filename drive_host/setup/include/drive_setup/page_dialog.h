#pragma once
// The one Qt view of every setup page: a fixed, centred dialog built from the
// page's description (grid of labelled boxes, option frames, check boxes, the
// motor-type list, or the field-weakening diagram), mirroring the page model
// and handing focus changes, option clicks and buttons to it.
#include <QDialog>
#include <QLine>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "drive_setup/parameter_page.h"
#include "drive_setup/posted_steps.h"

class QPushButton;

namespace drivara2::setup {

class PageDialog final : public QDialog {
 public:
  PageDialog(const PageDescription& description, Drivara2Host& host, QWidget* parent = nullptr);
  ~PageDialog() override;

  ParameterPage& model() { return *model_; }
  QWidget* Control(const std::string& name) const;
  // A diagram line in pixels of the client area.
  QLine LinePixels(const std::string& name) const;
  // Mirrors the model into the widgets.
  void Sync();
  // Box checks and buttons of clicks and keys already delivered are still to
  // run.
  bool StepsPending() const { return posted_.Pending(); }

  // Shows an advanced page modally over this one.
  std::function<void(const std::string& page, QWidget* parent)> open_page;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void BuildGrid();
  void BuildDiagram();
  QPushButton* AddButton(const std::string& name, const QString& caption);
  void ApplyTabOrder();
  void TrackOperator();

  // A button's handler, after the click or key that pressed it and the box
  // commits before it; one run however often it was pressed meanwhile, none
  // when what ran before greyed it.
  void PostButton(const std::string& name, std::function<void()> handler);

  std::unique_ptr<ParameterPage> model_;
  std::map<std::string, QWidget*> controls_;
  std::map<std::string, QLine> lines_;
  bool syncing_ = false;
  // The box the operator is in, as the focus events tell it (the model
  // hears of it only when the posted entry runs).
  std::string entered_box_;
  // Box entries and commits, option choices and buttons, in the order the
  // operator made them, each after the event that caused it. Last: its
  // steps never outlive the model.
  PostedSteps posted_;
};

// Opens a page modally by name ("frmSettings_PID"); returns when it closed.
void OpenPage(Drivara2Host& host, const std::string& name, QWidget* parent = nullptr);

// The main window's menu entries that open setup pages, registered with the
// host's window openers.
void RegisterSetupPages(Drivara2Host& host);

}  // namespace drivara2::setup
