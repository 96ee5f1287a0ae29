#pragma once
// The "Error compensation" editor and its "Load/Save" chooser on the screen:
// thin Qt views over CompensationEditor and CompensationChooser, and their
// place behind the main window's menu entry.
#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "drive_compensation/chooser.h"
#include "drive_compensation/compensation_editor.h"
#include "platform/ui/key_press_owners.h"

class QLineEdit;

namespace drivara2::compensation {

// Makes the graph that draws into the editor's picture box `picTKX`; without
// one the picture stays black.
using GraphFactory = std::function<std::unique_ptr<CompensationGraphView>(QWidget& picTKX, CompensationEditor& editor)>;

class FrmSettingsTkxSelect final : public QDialog {
 public:
  FrmSettingsTkxSelect(ChooserState& state, QWidget* parent = nullptr);
  CompensationChooser& Model() { return model_; }
  QWidget* Control(const std::string& name) const;
  void Sync();

 private:
  CompensationChooser model_;
  std::map<std::string, QWidget*> controls_;
};

class FrmSettingsTkx final : public QDialog {
 public:
  FrmSettingsTkx(Drivara2Host& host, CompensationState& state, const GraphFactory& graph = {},
                 QWidget* parent = nullptr);
  ~FrmSettingsTkx() override;

  CompensationEditor& Model() { return editor_; }
  QWidget* Control(const std::string& name) const;
  // The chooser while it is up (tests reach it through this).
  FrmSettingsTkxSelect* Chooser() const { return chooser_; }
  void Sync();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void Build();
  void ShowChooser();

  std::unique_ptr<GraphSlot> forward_;
  CompensationEditor editor_;
  std::unique_ptr<CompensationGraphView> graph_;
  std::map<std::string, QWidget*> controls_;
  FrmSettingsTkxSelect* chooser_ = nullptr;
  QWidget* focus_to_restore_ = nullptr;
  // The box's selection when the window was disabled: a key release disables
  // it, and losing the focus drops a selection the operator just made.
  int selection_anchor_ = -1;
  int selection_cursor_ = -1;
  bool restoring_focus_ = false;
  QLineEdit* last_focus_in_ = nullptr;  // the box whose focus was handled last
  bool focus_seen_ = false;             // and it has kept it since
  platform::ui::KeyPressOwners key_presses_;
};

// The graph on the editor's picture box `picTKX` (a picture box): frame,
// curves, marker line and the cursor of its mouse.
std::unique_ptr<CompensationGraphView> MakePictureGraph(QWidget& picTKX, CompensationEditor& editor);

// Opens the editor modally over the program's store.
void OpenCompensationEditor(Drivara2Host& host, CompensationState& state, const GraphFactory& graph = {},
                            QWidget* parent = nullptr);
// The editor behind "mnuParameter_TKX", with a store that lives as long as
// the registration.
void RegisterCompensationEditor(Drivara2Host& host, GraphFactory graph = {});

}  // namespace drivara2::compensation
