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

  std::unique_ptr<ParameterPage> model_;
  std::map<std::string, QWidget*> controls_;
  std::map<std::string, QLine> lines_;
  bool syncing_ = false;
};

// Opens a page modally by name ("frmSettings_PID"); returns when it closed.
void OpenPage(Drivara2Host& host, const std::string& name, QWidget* parent = nullptr);

// The main window's menu entries that open setup pages, registered with the
// host's window openers.
void RegisterSetupPages(Drivara2Host& host);

}  // namespace drivara2::setup
