#include "halvesto/halvesto_tool.h"

#include <QDir>
#include <QObject>
#include <QTimer>
#include <sstream>
#include <system_error>

#include "halvesto/output_files.h"
#include "halvesto/table_records_check.h"
#include "platform/chosen_file.h"

namespace halvesto {
namespace {

namespace fs = std::filesystem;
using platform::ui::MessageIcon;

const std::vector<platform::ui::FileFilter> kTextFiles = {{"Text file", "*.txt"}};
constexpr const char* kDialogTitle = "SaveData";

using platform::PeerOutcome;
using platform::PeerResult;

// The saved FA line as a message shows it.
std::string WithoutLineEnd(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

// Why a run ended, as the box after it says it; empty for a run that ended
// as planned.
std::string RunEndText(const RunEnd& end) {
  const PeerResult& r = end.result;
  std::string text;
  switch (r.outcome) {
    case PeerOutcome::kDone:
    case PeerOutcome::kAbandoned:
    case PeerOutcome::kBusy: break;
    case PeerOutcome::kTimedOut: text = kTimeoutText; break;
    case PeerOutcome::kLineLost: text = "The line to the drive was lost (" + r.reason + ")."; break;
    case PeerOutcome::kWriteFailed: text = "A command could not be sent to the drive (" + r.reason + ")."; break;
    case PeerOutcome::kRefused: text = "The drive answered \"" + r.reason + "\" unexpectedly."; break;
  }
  if (r.outcome != PeerOutcome::kTimedOut && !text.empty()) text += " Collection stopped.";
  if (!end.fa_line_kept.empty())
    text += (text.empty() ? "" : " ") + std::string("The drive did not get its FA values back: ") +
            WithoutLineEnd(end.fa_line_kept) + ".";
  return text;
}

}  // namespace

HalvestoTool::HalvestoTool(ToolServices services)
    : services_(std::move(services)),
      line_(services_.port),
      run_(services_.ticks, tables_,
           {.send = [this](const std::string& text) { return Send(text); },
            .finished = [this](const RunEnd& end) { RunFinished(end); }}),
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
  port.SetReceiveBatching(kReceiveBatching);
  if (!port.IsOpen()) {
    if (const platform::SerialError error = port.Open(); error.failed())
      Show(line_.Name() + " could not be opened: " + error.description, "ERROR");
  }
  Changed();
}

// --- The run ------------------------------------------------------------------

void HalvestoTool::StartClicked() {
  if (run_.Active() || sending_file_ || exiting_) return;
  // Every refused Start (a line that cannot be used, inputs the run does not
  // take) keeps the last run's readings for Save: the tables are made new
  // only for a run that starts.
  if (!PortReady("collect")) return;
  if (!InputsAccepted(inputs)) {
    services_.messages.Show({.text = "Parameter Error!", .caption = "ERROR", .icon = MessageIcon::Exclamation});
    return;
  }
  if (const std::optional<int> steps = StepCountOf(inputs.step_count)) step_count_ = *steps;
  tables_.Recreate(step_count_);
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
  // The drive is told first, also with nothing to stop here; what runs here
  // stops whatever became of that write, which is said once if it failed.
  PeerResult sent = line_.Recover();
  if (sent.ok()) sent = Send("\r\n");
  collecting_label_ = kStoppingLabel;
  run_.Stop();
  if (sending_file_) EndSending({});
  Changed();
  if (!sent.ok()) WriteFailed("Stop", sent);
}

void HalvestoTool::RunFinished(const RunEnd& end) {
  buttons_ = {.start_caption = kStartCaptionAfterRun};
  collecting_window_ = false;
  Changed();
  // Shown once the run's last step has returned, never from inside it.
  if (const std::string text = RunEndText(end); !text.empty())
    QTimer::singleShot(0, context_.get(), [this, text] {
      services_.messages.Show({.text = text, .caption = "ERROR", .icon = MessageIcon::Exclamation});
    });
}

void HalvestoTool::HomeClicked() {
  if (exiting_ || !PortReady("home")) return;
  if (const PeerResult sent = Send("GS\n"); !sent.ok()) WriteFailed("Home", sent);
}

// --- Files ----------------------------------------------------------------------

void HalvestoTool::SaveClicked() {
  if (run_.Active() || exiting_) return;
  // Tables are made only for a run that starts: no file for a run that never
  // happened.
  if (!tables_.Exist()) {
    Show("There is nothing to save: no collection has run yet.", kDialogTitle);
    return;
  }
  // A run that stopped early holds fewer readings than its tables declare;
  // written, its records would tell the drive of points it never got.
  if (!tables_.Complete()) {
    Show("The last collection stopped before its end (" + std::to_string(tables_.PointsRead()) + " of " +
             std::to_string(tables_.LastPoint() + 1) +
             " points read): an incomplete run is not saved. Start the collection again to save its readings.",
         kDialogTitle);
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
  // Read whole at once, within a bound: a FIFO, a device or a /proc file is
  // refused here instead of holding the tool while it is sent.
  std::error_code error;
  std::string text = platform::ReadChosenFile(*chosen, kLongestLoadFile, error);
  if (error) {
    std::string why = platform::DescribeChosenFileError(*chosen, error);
    if (error == platform::ChosenFileRefusal::kTooLarge)
      why += " (at most " + std::to_string(kLongestLoadFile) + " bytes)";
    Show("Could not read " + why + ".", "Load File");
    return;
  }
  // A table cut short is not sent at all: the drive would take the next
  // record's header for its missing values.
  if (const std::string fault = TableRecordFault(text); !fault.empty()) {
    Show("Could not send " + chosen->string() + ": " + fault + ". Nothing of it was sent.", "Load File");
    return;
  }
  items_ = std::make_unique<ListItemReader>(std::make_unique<std::istringstream>(std::move(text)));
  sending_file_ = true;
  transmitting_window_ = true;
  buttons_.start_enabled = false;
  buttons_.load_enabled = false;
  Changed();
  SendNextItem();
}

// Each item goes out 20 ms after the one before, with CR LF; the file is read
// one item ahead of its sending.
void HalvestoTool::SendNextItem() {
  std::optional<std::string> item = items_->Next();
  if (!item) return EndSending(std::string(items_->Failure()));  // a copy: the reader goes
  item_wait_.Start(20, [this, item = std::move(*item)] {
    if (const PeerResult sent = Send(item + "\r\n"); !sent.ok())
      return EndSending(std::string(platform::DescribeOutcome(sent.outcome)) + ": " + sent.reason);
    SendNextItem();
  });
}

void HalvestoTool::EndSending(const std::string& failure) {
  item_wait_.Cancel();
  sending_file_ = false;
  transmitting_window_ = false;
  items_.reset();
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
  if (!fa_line.empty()) {
    // The drive gets its FA values back over a line opened again if it was lost.
    PeerResult sent = line_.Recover();
    if (sent.ok()) sent = Send(fa_line);
    if (!sent.ok())
      Show("The drive did not get its FA values back (" + std::string(platform::DescribeOutcome(sent.outcome)) +
               ": " + sent.reason + "): " + WithoutLineEnd(fa_line) + ".",
           "ERROR");
  }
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
  if (port.IsOpen() || line_.ReopenPending()) {
    PeerResult sent = line_.Recover();
    if (sent.ok()) {
      port.SetInputLength(0);
      sent = Send(std::string(1, c));
    }
    if (!sent.ok()) WriteFailed("Typed keys", sent);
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

PeerResult HalvestoTool::Send(const std::string& text) {
  PeerResult sent = line_.Send(text);
  if (sent.ok()) failure_said_ = false;
  return sent;
}

void HalvestoTool::WriteFailed(const std::string& what, const PeerResult& result) {
  if (failure_said_) return;
  failure_said_ = true;
  Show(what + " did not reach the drive (" + std::string(platform::DescribeOutcome(result.outcome)) + ": " +
           result.reason + ").",
       "ERROR");
}

// A closed or lost line is opened once more here, so a drive that is back
// (or a cable plugged in) is reached by pressing the button again; the
// settings form is only reached by starting the tool again.
bool HalvestoTool::PortReady(const char* action) {
  const PeerResult ready = line_.Recover();
  if (ready.ok()) return true;
  Show(line_.Name() + " is not open: cannot " + action + " (" + ready.reason +
           "). Check the drive and its cable and try again, or Exit and start the tool again to choose "
           "another port in RS232 Settings.",
       "ERROR");
  return false;
}

void HalvestoTool::Changed() {
  if (changed_) changed_();
}

void HalvestoTool::Show(const std::string& text, const std::string& caption) {
  services_.messages.Show({.text = text, .caption = caption, .icon = MessageIcon::Exclamation});
}

}  // namespace halvesto
