#pragma once
// The thin Qt view the wizard pages, the axis-direction page and the
// monitors share: a fixed, centred dialog whose named labels, buttons,
// options and progress bar mirror a FormState (texts, enabled states, the
// value labels' colours), whose buttons hand clicks to the model, and whose
// close box asks the model first.
#include <QDialog>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "drivara2_host/drivara2_host.h"
#include "drivara2_host/form_state.h"
#include "drive_setup/text_colour.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QProgressBar;

namespace drivara2::setup {

class FormDialog : public QDialog {
 public:
  FormDialog(std::string_view name, FormState& form, QWidget* parent = nullptr);
  ~FormDialog() override;

  QWidget* Control(const std::string& name) const;
  // Mirrors the form into the widgets.
  void Sync();

  // Asked before the window closes; true refuses the close.
  std::function<bool()> refuse_close;
  // The value labels' text colours; the default colour when not given.
  std::function<TextColour(std::string_view)> colour_of;

 protected:
  QLabel* AddLabel(const std::string& name, const QString& text);
  // A label bordered like a read-only value field.
  QLabel* AddValue(const std::string& name);
  QPushButton* AddButton(const std::string& name, const QString& caption, std::function<void()> click);
  QRadioButton* AddOption(const std::string& name, const QString& caption, QWidget* parent);
  QProgressBar* AddProgress(const std::string& name);
  // Sizes the dialog in twips (0: to its layout) and centres it on the screen.
  void FixAndCentre(int width_twips = 0, int height_twips = 0);

  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  FormState& form_;
  std::map<std::string, QWidget*> controls_;
};

// Chains a view's Sync behind the host's change notice for as long as it
// lives, for views over forms the host's routines change.
class HostChangeHook {
 public:
  HostChangeHook(Drivara2Host& host, std::function<void()> also);
  ~HostChangeHook();
  HostChangeHook(const HostChangeHook&) = delete;
  HostChangeHook& operator=(const HostChangeHook&) = delete;

 private:
  Drivara2Host& host_;
  std::function<void()> previous_;
};

}  // namespace drivara2::setup
