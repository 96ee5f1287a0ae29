#include "halvesto/halvesto_tool.h"

#include <QDir>
#include <QObject>
#include <QTimer>
#include <fstream>
#include <sstream>
#include <system_error>

#include "halvesto/list_items.h"
#include "halvesto/output_files.h"

namespace halvesto {
namespace {

namespace fs = std::filesystem;
using platform::ui::MessageIcon;

const std::vector<platform::ui::FileFilter> kTextFiles = {{"Text file", "*.txt"}};
constexpr const char* kDialogTitle = "SaveData";

std::string PortName(const platform::SerialPort& port) { return "COM" + std::to_string(port.PortNumber()); }

}  // namespace

HalvestoTool::HalvestoTool(ToolServices services)
    : services_(std::move(services)),
      run_(services_.ticks, tables_,
           {.send = [this](const std::string& text) { Send(text); },
            .finished = [this](bool timed_out) { RunFinished(timed_out); }}),
      item_wait_(services_.ticks),
      exit_wait_(services_.ticks),
      context_(std::make_unique<QObject>()) {
  services_.port.SetReceiveHandler([this](int comm_event) { Received(comm_event); });
}

HalvestoTool::~HalvestoTool() { services_.port.SetReceiveHandler(nullptr); }

void HalvestoTool::Load() {
  inputs.close_loop = true;
  inputs.axis = Axis::kX;
  platform::SerialPort& port = services_.port;
  port.SetInputLength(0);
  port.SetReceiveThreshold(1);
  if (!port.IsOpen()) {
    if (const platform::SerialError error = port.Open(); error.failed())
      Show(PortName(port) + " could not be opened: " + error.description, "ERROR");
  }
  Changed();
}

// --- The run ------------------------------------------------------------------

void HalvestoTool::StartClicked() {
  if (run_.Active() || sending_file_ || exiting_) return;
  if (const std::optional<int> steps = StepCountOf(inputs.step_count)) step_count_ = *steps;
  tables_.Recreate(step_count_);
  if (!InputsAccepted(inputs)) {
    services_.messages.Show({.text = "Parameter Error!", .caption = "ERROR", .icon = MessageIcon::Exclamation});
    return;
  }
  if (!PortReady("collect")) return;
  buttons_ = {.start_caption = kCollectingCaption,
              .start_bold = true,
              .start_enabled = false,
              .save_enabled = false,
              .home_enabled = false,
              .load_enabled = false};
  collecting_window_ = true;
  collecting_label_ = kCollectingLabel;
  Changed();
  run_.Start(inputs);
}

void HalvestoTool::StopClicked() {
  if (exiting_) return;
  services_.port.Write("\r\n");  // unchecked: Stop also works with nothing to stop
  collecting_label_ = kStoppingLabel;
  run_.Stop();
  Changed();
}

void HalvestoTool::RunFinished(bool timed_out) {
  buttons_ = {.start_caption = kStartCaptionAfterRun};
  collecting_window_ = false;
  Changed();
  // Shown once the run's last step has returned, never from inside it.
  if (timed_out)
    QTimer::singleShot(0, context_.get(), [this] {
      services_.messages.Show({.text = kTimeoutText, .caption = "ERROR", .icon = MessageIcon::Exclamation});
    });
}

void HalvestoTool::HomeClicked() {
  if (exiting_ || !PortReady("home")) return;
  Send("GS\n");
}

// --- Files ----------------------------------------------------------------------

void HalvestoTool::SaveClicked() {
  if (run_.Active() || exiting_) return;
  if (!tables_.Exist()) {
    Show("There is nothing to save: no collection has run yet.", kDialogTitle);
    return;
  }
  const std::optional<fs::path> chosen = services_.files.SaveFile({kDialogTitle, kTextFiles, DialogFolder(), "txt"});
  if (!chosen) return;
  const Axis axis = inputs.axis;
  if (const std::string why = WriteFileReplacing(*chosen, CompensationFileText(tables_, axis)); !why.empty())
    Show("Could not write " + chosen->string() + ": " + why, kDialogTitle);
  std::error_code ignored;
  const fs::path raw_folder = services_.raw_data_folder.empty() ? fs::current_path(ignored) : services_.raw_data_folder;
  const fs::path raw = raw_folder / RawDataFileName(axis);
  if (const std::string why = WriteFileReplacing(raw, RawDataFileText(tables_)); !why.empty())
    Show("Could not write " + raw.string() + ": " + why, kDialogTitle);
}

void HalvestoTool::LoadFileClicked() {
  if (run_.Active() || sending_file_ || exiting_) return;
  if (!PortReady("send a file")) return;
  const std::optional<fs::path> chosen = services_.files.OpenFile({kDialogTitle, kTextFiles, DialogFolder()});
  if (!chosen) return;
  std::ifstream file(*chosen, std::ios::binary);
  std::ostringstream text;
  if (file) text << file.rdbuf();
  if (!file || file.bad() || fs::is_directory(*chosen)) {
    Show("Could not read " + chosen->string() + ".", "Load File");
    return;
  }
  items_ = ListInputItems(text.str());
  next_item_ = 0;
  sending_file_ = true;
  transmitting_window_ = true;
  buttons_.start_enabled = false;
  buttons_.load_enabled = false;
  Changed();
  SendNextItem();
}

// Each item goes out 20 ms after the one before, with CR LF.
void HalvestoTool::SendNextItem() {
  if (next_item_ >= items_.size()) return EndSending({});
  item_wait_.Start(20, [this] {
    const platform::SerialError error = services_.port.Write(items_[next_item_++] + "\r\n");
    if (error.failed()) return EndSending(error.description);
    SendNextItem();
  });
}

void HalvestoTool::EndSending(const std::string& failure) {
  item_wait_.Cancel();
  sending_file_ = false;
  transmitting_window_ = false;
  items_.clear();
  buttons_.start_enabled = true;
  buttons_.load_enabled = true;
  Changed();
  if (!failure.empty()) Show("Sending the file stopped: " + failure, "Load File");
}

// --- Exit, the terminal and the port ------------------------------------------------

void HalvestoTool::ExitClicked() {
  if (exiting_) return;
  exiting_ = true;
  const std::string fa_line = run_.SavedFaLine();
  run_.Abandon();
  item_wait_.Cancel();
  sending_file_ = false;
  transmitting_window_ = false;
  collecting_window_ = false;
  if (!fa_line.empty()) services_.port.Write(fa_line);
  exit_wait_.Start(20, [this] {
    services_.port.Close();
    ended_ = true;
    Changed();
    if (end_) end_(0);
  });
}

void HalvestoTool::TerminalKey(char c) {
  if (exiting_) return;
  platform::SerialPort& port = services_.port;
  if (port.IsOpen()) {
    port.SetInputLength(0);
    port.Write(std::string(1, c));
    return;
  }
  platform::AppendTerminalText(terminal_, std::string(1, c));
  Changed();
}

void HalvestoTool::Received(int comm_event) {
  if (comm_event != platform::kCommEventReceive) return;
  platform::SerialPort& port = services_.port;
  port.SetInputLength(0);
  const std::string chunk = port.Input();
  if (chunk.empty()) return;
  platform::AppendTerminalText(terminal_, chunk);
  run_.OnReceived(chunk);
  Changed();
}

std::filesystem::path HalvestoTool::DialogFolder() const {
  return services_.dialog_folder.empty() ? fs::path(QDir::homePath().toStdString()) : services_.dialog_folder;
}

void HalvestoTool::Send(const std::string& text) { services_.port.Write(text); }

bool HalvestoTool::PortReady(const char* action) {
  if (services_.port.IsOpen()) return true;
  Show(PortName(services_.port) + " is not open: cannot " + action + ". Choose a port in RS232 Settings.", "ERROR");
  return false;
}

void HalvestoTool::Changed() {
  if (changed_) changed_();
}

void HalvestoTool::Show(const std::string& text, const std::string& caption) {
  services_.messages.Show({.text = text, .caption = caption, .icon = MessageIcon::Exclamation});
}

}  // namespace halvesto
