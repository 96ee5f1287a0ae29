#pragma once
// The views of the wizard pages, the axis-direction page and the two
// monitors, and the main window's menu entries that open them.
#include <memory>

#include "drivara2_host/servo_procedures.h"
#include "drive_setup/axis_direction_page.h"
#include "drive_setup/form_dialog.h"
#include "drive_setup/sensor_signal_monitor.h"
#include "drive_setup/status_monitor.h"
#include "drive_setup/wizard_page.h"

namespace drivara2::setup {

// One view for each of the three wizard pages, built by the page's name.
class WizardPageView final : public FormDialog {
 public:
  WizardPageView(WizardPage& page, QWidget* parent = nullptr);
  ~WizardPageView() override;

 private:
  void BuildCalibration();
  void BuildAlignmentData();
  void BuildAlignmentSave();
  WizardPage& page_;
};

class AxisDirectionView final : public FormDialog {
 public:
  AxisDirectionView(AxisDirectionPage& page, Drivara2Host& host, QWidget* parent = nullptr);

 private:
  AxisDirectionPage& page_;
  HostChangeHook hook_;
};

class SensorMonitorView final : public FormDialog {
 public:
  SensorMonitorView(SensorSignalMonitor& monitor, QWidget* parent = nullptr);
  ~SensorMonitorView() override;

 private:
  SensorSignalMonitor& monitor_;
};

class StatusMonitorView final : public FormDialog {
 public:
  StatusMonitorView(StatusMonitor& monitor, Drivara2Host& host, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  StatusMonitor& monitor_;
  Drivara2Host& host_;
};

class StatusX1X2View final : public FormDialog {
 public:
  StatusX1X2View(Drivara2Host& host, QWidget* parent = nullptr);
};

// "&Advanced initialize" (after its stand-alone check), "&Axis directions",
// "P&osition sensor signals" and "&Position and status", registered with the
// host's window openers.
void RegisterProcedureWindows(Drivara2Host& host, ServoProcedures& servo);

}  // namespace drivara2::setup
