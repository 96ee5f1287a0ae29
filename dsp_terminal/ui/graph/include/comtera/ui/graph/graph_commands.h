#pragma once
// The Graph menu for the main frame: one object that knows when each command
// is enabled and runs it with its dialogs and windows. The frame gives it
// the graph data, its services and itself as the parent, and routes the
// menu, toolbar and accelerators (F5..F9, Ctrl+F6, Ctrl+E) to Run.
#include <QObject>
#include <functional>

#include "comtera/graph/graph_menu.h"

class QWidget;

namespace platform::ui {
class ColorDialogService;
class FileDialogService;
class FontDialogService;
class MessageService;
}  // namespace platform::ui

namespace comtera::ui {

class GraphWindow;

struct GraphUiServices {
  platform::ui::MessageService* messages = nullptr;
  platform::ui::FileDialogService* files = nullptr;
  platform::ui::FontDialogService* fonts = nullptr;
  platform::ui::ColorDialogService* colours = nullptr;
};

class GraphCommands {
 public:
  GraphCommands(GraphData& data, GraphUiServices services, QWidget* parent);

  static const std::array<GraphCommandText, 7>& Menu() { return GraphMenuTexts(); }
  bool Enabled(GraphCommand command) const { return GraphCommandEnabled(command, data_.Block()); }
  // Runs an enabled command; false when it is disabled.
  bool Run(GraphCommand command) { return actions_.Run(command); }

  GraphMenuActions& Actions() { return actions_; }
  // Called with each graph window before it runs (the frame's tour and tests).
  void OnWindowShown(std::function<void(GraphWindow&)> hook) { on_window_ = std::move(hook); }

 private:
  GraphMenuServices MenuServices();

  GraphData& data_;
  GraphUiServices services_;
  QWidget* parent_;
  std::function<void(GraphWindow&)> on_window_;
  GraphMenuActions actions_;
};

}  // namespace comtera::ui
