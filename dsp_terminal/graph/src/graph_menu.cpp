/*
 * Carries out the commands of the graph menu: reading, writing, decoding, showing and exporting.
 * Run checks GraphCommandEnabled and passes control to one method, which asks for a file through
 * the services, does its work on GraphData and reports failures with Inform. Commands that write
 * raw data need raw_present, while display and export need decoded, so a block has to be read and
 * decoded before its curves can be used. The paths kept in the settings become the starting points
 * of later dialogs.
 */
#include "comtera/graph/graph_menu.h"

#include "comtera/graph/graph_files.h"
#include "platform/chosen_file.h"
#include "platform/ui/file_dialog_service.h"
#include "platform/ui/message_service.h"

namespace comtera {
namespace {

using platform::ui::FileRequest;
using platform::ui::Message;
using platform::ui::MessageAnswer;
using platform::ui::MessageButtons;
using platform::ui::MessageIcon;

FileRequest AllFiles(const std::string& start) {
  FileRequest request;
  request.filters = {{"All files", "*.*"}};
  request.initial = start;
  return request;
}

}  // namespace

const std::array<GraphCommandText, 7>& GraphMenuTexts() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::array<GraphCommandText, 7> kMenu{{
      {GraphCommand::kReadGraphData, "Read graph data from file", "F5", "Read graph data from file",
       "Read graph data ( F5 )"},
      {GraphCommand::kWriteGraphData, "Write graph data to file", "F6", "Write graph data into new file",
       "Write graph data  into new file ( F6 )"},
      {GraphCommand::kOverwriteGraphData, "Write graph data  into the file", "Ctrl+F6",
       "Write graph data into the file", "Write graph data into the file ( Ctrl+F6 )"},
      {GraphCommand::kSetArrayParameters, "Set array parameters", "F7", "Set array parameters",
       "Array parameters ( F7 )"},
      {GraphCommand::kDisplayGraph, "Display graph", "F8", "Display graph", "Display graph ( F8 )"},
      {GraphCommand::kReadGraphDataAndOptions, "Read graph data and options from file", "F9",
       "Read graph options from file ", "Read graph options from file ( F9 )"},
      {GraphCommand::kExportGraphData, "Write graph data to &export file", "Ctrl+E",
       "Write graph data to export file", "Write graph data ( export )"},
  }};
  return kMenu;
}

// Raw bytes are enough for writing and for setting parameters, which itself decodes; display and
// export use the curves and so need a decoded block.
bool GraphCommandEnabled(GraphCommand command, const GraphRawBlock& block) {
  switch (command) {
    case GraphCommand::kReadGraphData:
    case GraphCommand::kReadGraphDataAndOptions: return true;
    case GraphCommand::kWriteGraphData:
    case GraphCommand::kOverwriteGraphData:
    case GraphCommand::kSetArrayParameters: return block.raw_present != 0;
    case GraphCommand::kDisplayGraph:
    case GraphCommand::kExportGraphData: return block.decoded != 0;
  }
  // Reached only for a value that is none of the enumerators.
  return false;
}

GraphMenuActions::GraphMenuActions(GraphData& data, GraphMenuServices services)
    : data_(data), services_(std::move(services)) {}

// Tests the state again, so a command can't run while disabled however it was called. True means
// the command was started, not that it succeeded: a cancelled dialog or a failed write also
// returns true.
bool GraphMenuActions::Run(GraphCommand command) {
  if (!GraphCommandEnabled(command, data_.Block())) return false;
  switch (command) {
    case GraphCommand::kReadGraphData: ReadGraphData(); break;
    case GraphCommand::kWriteGraphData: WriteGraphData(); break;
    case GraphCommand::kOverwriteGraphData: OverwriteGraphData(); break;
    case GraphCommand::kSetArrayParameters: SetArrayParameters(); break;
    case GraphCommand::kDisplayGraph: ShowGraphWindow(); break;
    case GraphCommand::kReadGraphDataAndOptions: ReadGraphDataAndOptions(); break;
    case GraphCommand::kExportGraphData: ExportGraphData(); break;
  }
  return true;
}

void GraphMenuActions::Inform(const std::string& text) {
  // Without a message service the text is dropped.
  if (services_.messages) services_.messages->Show(Message{text, "", MessageIcon::Information});
}

// Leaves the present block and path untouched until the new file has been read in full.
void GraphMenuActions::ReadGraphData() {
  if (!services_.files) return;
  CSysState& s = data_.Settings();
  const auto chosen = services_.files->OpenFile(AllFiles(s.raw_graph_path));
  if (!chosen) return;
  std::error_code error;
  const std::string bytes = platform::ReadChosenFile(*chosen, kRawBlockCapacity, error);
  // Tested before the general case, because a file that is too large also sets error and deserves
  // its own message.
  if (error == platform::ChosenFileRefusal::kTooLarge) {
    Inform("The file " + chosen->string() + " is longer than " + std::to_string(kRawBlockCapacity) +
           " bytes; it was not read.");
    return;
  }
  if (error) {
    Inform("file not found\r\n" + platform::DescribeChosenFileError(*chosen, error));
    return;
  }
  // Only a file that was read becomes the one Ctrl+F6 writes to.
  s.raw_graph_path = chosen->string();
  s.raw_graph_name = chosen->filename().string();
  // Copies the bytes into the block, so the local string may go away afterwards.
  data_.ReplaceBlock({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  // If the user cancels the parameters here, the new block stays loaded but not decoded; setting
  // the array parameters later decodes it.
  data_.Decode(services_.ask_parameters);
}

// Writes exactly byte_count bytes, without the zero byte that ReplaceBlock appends.
void GraphMenuActions::WriteRaw(const std::string& path) {
  const auto raw = data_.RawBytes();
  if (const auto error = WriteFileReplacing(path, std::string(raw.begin(), raw.end())))
    Inform("file not found\r\n" + *error);
}

void GraphMenuActions::WriteGraphData() {
  const GraphRawBlock& b = data_.Block();
  // Run has already tested raw_present; this also stops an empty block from being written.
  if (b.byte_count == 0 || !b.raw_present || !services_.files) return;
  CSysState& s = data_.Settings();
  const auto chosen = services_.files->SaveFile(AllFiles(s.raw_graph_path));
  if (!chosen) return;
  // Stored before the write, so the path is kept even if writing fails, and OverwriteGraphData
  // will then offer it.
  s.raw_graph_path = chosen->string();
  s.raw_graph_name = chosen->filename().string();
  WriteRaw(s.raw_graph_path);
}

// Writes back to the remembered path without a file dialog, so the question is the only safeguard;
// with no message service to ask it, nothing is written.
void GraphMenuActions::OverwriteGraphData() {
  if (!services_.messages) return;
  const std::string& path = data_.Settings().raw_graph_path;
  const auto answer = services_.messages->Show(
      Message{"Write to\r\n " + path + "?", "", MessageIcon::Question, MessageButtons::YesNo});
  if (answer != MessageAnswer::Yes) return;
  WriteRaw(path);
}

// Decodes the present block again with the edited parameters; cancelling leaves parameters and
// curves as they were.
void GraphMenuActions::SetArrayParameters() { data_.Decode(services_.ask_parameters); }

void GraphMenuActions::ShowGraphWindow() {
  if (services_.show_graph_window) services_.show_graph_window();
}

void GraphMenuActions::ExportGraphData() {
  const GraphRawBlock& b = data_.Block();
  if (b.byte_count == 0 || !b.raw_present || !services_.files) return;
  CSysState& s = data_.Settings();
  const auto chosen = services_.files->SaveFile(AllFiles(s.export_path));
  if (!chosen) return;
  s.export_path = chosen->string();
  s.export_name = chosen->filename().string();
  // The text comes from the decoded curves, not the raw bytes, and the settings decide on
  // differences, row order and decimal comma.
  const std::string text = FormatExport(data_.Curves(), s.array, ExportOptionsOf(s));
  if (const auto error = WriteFileReplacing(*chosen, text)) Inform("Open file error\r\n" + *error);
}

// Saves or loads block and options together. False means cancelled or failed; where it failed, the
// user has already been told, so callers need no message of their own.
bool GraphMenuActions::GraphDataOptionsFileIO(bool read) {
  if (!services_.files) return false;
  CSysState& s = data_.Settings();
  // Writing may create a file (the save dialog asks before one is replaced).
  const auto chosen = read ? services_.files->OpenFile(AllFiles(s.graph_options_path))
                           : services_.files->SaveFile(AllFiles(s.graph_options_path));
  if (!chosen) return false;
  if (!read) {
    s.graph_options_path = chosen->string();
    // Encoded after the path is set and before the file is touched, so the file gets the settings
    // as they stand now.
    const std::string bytes = EncodeGraphOptions(data_.RawBytes(), s);
    if (const auto error = WriteFileReplacing(*chosen, bytes)) {
      Inform("error opening the file\r\n" + *error);
      return false;
    }
    return true;
  }
  // The raw block, its settings and a little over 1.4 KiB of records and fonts,
  // and the captions: anything far beyond that is no graph file of ours.
  constexpr std::size_t kLimit = 17 + 4 + kRawBlockCapacity + 1448 + 16 * (4 + 65536);
  std::error_code error;
  const std::string bytes = platform::ReadChosenFile(*chosen, kLimit, error);
  if (error == platform::ChosenFileRefusal::kTooLarge) {
    Inform("The file " + chosen->string() + " is too long for a graph data and options file; it was not read.");
    return false;
  }
  if (error) {
    Inform("error opening the file\r\n" + platform::DescribeChosenFileError(*chosen, error));
    return false;
  }
  GraphOptionsParse parsed = ParseGraphOptions(bytes);
  // parsed.error holds the reason whenever content is empty. Returning here leaves the current
  // data and settings unchanged.
  if (!parsed.content) {
    Inform(parsed.error);
    return false;
  }
  // Only a file that was read becomes the next dialog's start.
  s.graph_options_path = chosen->string();
  // Moves the content out of parsed, which must not be used for it afterwards. The block is then
  // loaded but not decoded; ReadGraphDataAndOptions does that next.
  ApplyGraphOptions(std::move(*parsed.content), data_);
  return true;
}

void GraphMenuActions::ReadGraphDataAndOptions() {
  if (!GraphDataOptionsFileIO(true)) return;
  // No dialog is passed, because the parameters have just come from the file. This has to come
  // before the window opens, or it would show the earlier curves.
  data_.Decode();
  ShowGraphWindow();
}

}  // namespace comtera
