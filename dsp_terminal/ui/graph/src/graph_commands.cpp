/*
 * Supplies the graph menu actions with callbacks that open the array parameters dialog and the
 * graph window, both modal. The graph window in turn gets a callback into the same actions for
 * writing options.
 */
#include "comtera/ui/graph/graph_commands.h"

#include "comtera/ui/graph/array_parameters_dialog.h"
#include "comtera/ui/graph/graph_window.h"
#include "platform/ui/message_service.h"

namespace comtera::ui {

// MenuServices() reads services_, so services_ must be initialised before actions_.
GraphCommands::GraphCommands(GraphData& data, GraphUiServices services, QWidget* parent)
    : data_(data), services_(services), parent_(parent), actions_(data, MenuServices()) {}

GraphMenuServices GraphCommands::MenuServices() {
  GraphMenuServices menu{services_.messages, services_.files, {}, {}};
  menu.ask_parameters = [this](ArrayParametersForm& form) {
    // The dialog needs a message service; without one the request counts as cancelled.
    if (!services_.messages) return false;
    ArrayParametersDialog dialog(form, *services_.messages, parent_);
    return dialog.exec() == QDialog::Accepted;
  };
  menu.show_graph_window = [this] {
    GraphWindowServices window;
    window.messages = services_.messages;
    window.colours = services_.colours;
    window.fonts = services_.fonts;
    window.write_options = [this] { return actions_.GraphDataOptionsFileIO(false); };
    GraphWindow graph(data_.Curves(), data_.Settings(), std::move(window), parent_);
    if (on_window_) on_window_(graph);
    graph.exec();
  };
  return menu;
}

}  // namespace comtera::ui
