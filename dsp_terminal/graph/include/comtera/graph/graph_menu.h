#pragma once
// The main frame's "Graph" menu: its commands, when each is enabled, and
// what each does, with the boxes and file dialogs behind services.
#include <array>
#include <functional>
#include <string>

#include "comtera/graph/graph_decoding.h"

namespace platform::ui {
class MessageService;
class FileDialogService;
}  // namespace platform::ui

namespace comtera {

enum class GraphCommand {
  kReadGraphData = 32795,
  kWriteGraphData = 32794,
  kOverwriteGraphData = 32842,
  kSetArrayParameters = 32803,
  kDisplayGraph = 32797,
  kReadGraphDataAndOptions = 32854,
  kExportGraphData = 32805,
};

struct GraphCommandText {
  GraphCommand command;
  const char* menu_text;
  const char* key;  // "F5", "Ctrl+F6", ...
  const char* prompt;
  const char* tooltip;
};

// The menu in its order.
const std::array<GraphCommandText, 7>& GraphMenuTexts();

bool GraphCommandEnabled(GraphCommand command, const GraphRawBlock& block);

struct GraphMenuServices {
  platform::ui::MessageService* messages = nullptr;
  platform::ui::FileDialogService* files = nullptr;
  GraphData::AskParameters ask_parameters;  // the "Array parameters." dialog
  std::function<void()> show_graph_window;  // modal; returns when it closes
};

class GraphMenuActions {
 public:
  GraphMenuActions(GraphData& data, GraphMenuServices services);

  // Runs the command when it is enabled; returns whether it ran.
  bool Run(GraphCommand command);

  void ReadGraphData();
  void WriteGraphData();
  void OverwriteGraphData();
  void SetArrayParameters();
  void ShowGraphWindow();
  void ReadGraphDataAndOptions();
  void ExportGraphData();
  // The data-and-options file, read or written; true when done completely.
  bool GraphDataOptionsFileIO(bool read);

  GraphData& Data() { return data_; }

 private:
  void Inform(const std::string& text);
  void WriteRaw(const std::string& path);

  GraphData& data_;
  GraphMenuServices services_;
};

}  // namespace comtera
