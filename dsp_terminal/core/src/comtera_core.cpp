/*
 * Joins the settings, the port, the two workers and the frame model into one program object driven
 * from the window thread. User actions go down to the workers; their notifications, boxes and
 * state lines come back through calls_, which runs them on the window thread while the worker
 * waits. Start loads the settings and opens the port before the workers run, and Exit takes things
 * down in the reverse direction. The frame is disabled when a transfer is started and enabled
 * again by the frame model when its end is notified.
 */
#include "comtera/comtera_core.h"

#include "comtera/code_page_1251.h"
#include "comtera/com_port_setup.h"
#include "comtera/sys_state_archive.h"
#include "comtera/transfer_file.h"
#include "platform/ui/message_service.h"

namespace comtera {
namespace {

using platform::ui::Message;
using platform::ui::MessageButtons;
using platform::ui::MessageIcon;

EolFlags EolOf(const EndOfLineSymbols& e) {
  return {e.nul != 0, e.lf != 0, e.cr != 0, e.semicolon != 0};
}

// A negative stored time becomes 0, which for the Symbol and Binary delays means line mode,
// instead of wrapping to a wait of weeks.
std::uint32_t Ms(std::int32_t v) { return static_cast<std::uint32_t>(std::max(v, 0)); }

}  // namespace

ComteraCore::ComteraCore(CoreSetup setup)
    : setup_(std::move(setup)),
      calls_(setup_.wake_window),
      frame_(*setup_.view, shared_, setup_.decode_block) {
  if (setup_.settings_file.empty()) setup_.settings_file = DefaultSysStateFile();
  auto notify = [this](const ThreadNotification& n) {
    // Capturing n by reference is enough, because Call returns only when the handler has run or
    // will not run at all.
    calls_.Call([this, &n] { frame_.OnNotification(n); });
  };
  auto box = [this](const std::string& text) {
    calls_.Call([this, &text] { setup_.messages->Show(Message{text, "", MessageIcon::None, MessageButtons::Ok}); });
  };
  workers_ = std::make_unique<Workers>(port_, shared_, notify, box, setup_.timings);
  // The quiet open is used because a lost line may be opened again on a worker thread, where
  // OpenComPort would show its box directly.
  workers_->SetPortOpener([this] { return OpenComPortQuietly(port_, settings_, setup_.timings); });
  workers_->SetLineReport([this](const std::string& text) { SayLine(text); });
}

ComteraCore::~ComteraCore() { Exit(); }

void ComteraCore::Start() {
  if (started_) return;
  started_ = true;
  SysStateReporter report{setup_.messages, [this](const std::string& l) { frame_.AddHistoryLine(l); }};
  LoadSysState(setup_.settings_file, &settings_, report);
  frame_.SetDosText(settings_.format_dos_text != 0);
  // Set before the workers start, since SayLine compares against it from their threads.
  window_thread_ = std::this_thread::get_id();
  OpenComPort(port_, settings_, setup_.timings, *setup_.messages);
  // Recorded even when the open failed: these are the values a refused ReopenPort goes back to.
  CopyPortFields(settings_, port_fields_applied_);
  workers_->SetReceiveChunk(settings_.receive_chunk);
  workers_->SetInputQueue(settings_.input_queue);
  workers_->Start();
}

void ComteraCore::Exit() {
  if (!started_) return;
  started_ = false;
  // The calls must be ended before the threads are joined. A worker waiting in Call for this
  // thread would otherwise never return, and the join would wait for it forever.
  calls_.Quit();
  workers_->Exit();
  port_.SetQueueSizes(1024, 512);
  // Closed only after both threads are joined, so neither can still be using the port.
  port_.Close();  // puts the line back as it was found
}

bool ComteraCore::SaveSettings() {
  SysStateReporter report{setup_.messages, [this](const std::string& l) { frame_.AddHistoryLine(l); }};
  return SaveSysState(setup_.settings_file, settings_, report) == SaveResult::kSaved;
}

bool ComteraCore::CanStart(TransferMode mode) const {
  switch (mode) {
    // A lost line counts as open: the transfer opens it again first.
    case TransferMode::kSymbol: return PortUsable() && settings_.user_program_flag != 0;
    case TransferMode::kFlash:
    case TransferMode::kRam: return PortUsable() && settings_.dsp_program_flag != 0;
    case TransferMode::kBinary: return true;
    case TransferMode::kIdle: return false;
  }
  return false;
}

TransferSettings ComteraCore::TransferSettingsNow() const {
  const CSysState& s = settings_;
  TransferSettings t;
  // Only the first character of the stored prompt is used; an empty one gives a NUL.
  t.prompt = s.prompt.empty() ? '\0' : s.prompt[0];
  t.symbol_delay_ms = Ms(s.symbol_delay_ms);
  t.symbol_eol = EolOf(s.symbol_eol);
  t.binary_delay_ms = Ms(s.binary_delay_ms);
  t.binary_eol = EolOf(s.binary_eol);
  t.binary_end_of_line_delay_ms = Ms(s.binary_end_of_line_delay_ms);
  t.binary_stream_timeout_ms = Ms(s.binary_stream_timeout_ms);
  t.input_queue = static_cast<std::size_t>(std::max(s.input_queue, 1));
  return t;
}

void ComteraCore::StartTransfer(TransferMode mode) {
  if (workers_->TransferRunning()) return;
  // This comes before the frame is disabled, so the early return has nothing to undo. Only
  // kLineLost stops the start here.
  if (const platform::PeerResult line = workers_->ReopenLostLine();
      line.outcome == platform::PeerOutcome::kLineLost) {
    frame_.AddHistoryLine("Loading not started: " + std::string(platform::DescribeOutcome(line.outcome)) +
                          " (" + line.reason + ")");
    return;
  }
  setup_.view->EnableFrame(false);
  // Only a regular file is sent: a FIFO, a device or a /proc file is refused here, at once.
  TransferFile file;
  std::error_code error;
  if (!file.Open(settings_.selected_path, error)) {
    ReportCannotOpen(*setup_.messages, [this](const std::string& l) { frame_.AddHistoryLine(l); },
                     settings_.selected_path, error);
    // No transfer was started, so no kEnded will arrive to enable the frame; it has to be done
    // here.
    setup_.view->EnableFrame(true);
    return;
  }
  workers_->StartTransfer(mode, std::move(file), TransferSettingsNow());  // none runs: looked at above
}

void ComteraCore::Cancel() {
  shared_.cancel_flag = 1;
  workers_->CancelTransfer();
}

void ComteraCore::TypeCharacter(char32_t ch) {
  const auto byte = Cp1251ByteOf(ch);
  if (!byte) return;
  const platform::PeerResult sent = workers_->WriteTypedByte(*byte, Ms(settings_.symbol_delay_ms));
  // Dropped on purpose (a block arriving, the port busy for a moment): as
  // before, without a word. A failed write is said once per run of failures.
  if (sent.outcome == platform::PeerOutcome::kBusy) return;
  if (!sent.ok()) {
    // Three keys typed on a lost line give one History line. A different kind of failure is said
    // again, and so is the same one after a key has got through. A busy port returns earlier and
    // leaves this memory as it is.
    if (sent.outcome != typed_failure_)
      frame_.AddHistoryLine("Typed key not sent: " + std::string(platform::DescribeOutcome(sent.outcome)) +
                            " (" + sent.reason + ")");
    typed_failure_ = sent.outcome;
    return;
  }
  typed_failure_ = platform::PeerOutcome::kDone;
  if (settings_.echo != 0) {
    // The echo shows the byte that was sent, not the character typed, and only after the write
    // succeeded.
    frame_.Terminal().InsertTyped(static_cast<char>(*byte));
    setup_.view->TerminalChanged();
  }
}

void ComteraCore::PressF12() { workers_->DiscardInput(); }

void ComteraCore::ReopenPort() {
  std::optional<std::string> refused;
  bool taken = false;
  const std::string drained = workers_->ReopenPort(
      [this, &refused](platform::TimedSerialPort& port) {
        refused = SwitchComPort(port, settings_, setup_.timings);
      },
      &taken);
  if (!taken) refused = "The port is busy: the new port settings were not applied";
  if (refused) {
    // The settings already hold the new port choice, so a refusal must put back the last applied
    // fields, or they would show and save a line that is not in use.
    CopyPortFields(port_fields_applied_, settings_);
    setup_.messages->Show(Message{*refused, "", MessageIcon::None, MessageButtons::Ok});
  } else {
    CopyPortFields(settings_, port_fields_applied_);
  }
  // Receive chunk, input queue and DOS text are not among the port fields put back, so they take
  // effect even when the switch was refused.
  ApplySettings();
  // The text ends at its first NUL: from the drained bytes "ab", NUL, "cd" only "ab" reaches the
  // terminal.
  frame_.AppendTerminalText(std::string_view(drained.c_str()));  // as from ReceiveBuffer
}

void ComteraCore::SayLine(const std::string& text) {
  // The window thread must not go through Call: it would wait for a call that only it can run.
  if (std::this_thread::get_id() == window_thread_) {
    frame_.AddHistoryLine(text);
  } else {
    calls_.Call([this, &text] { frame_.AddHistoryLine(text); });
  }
}

void ComteraCore::ApplySettings() {
  workers_->SetReceiveChunk(settings_.receive_chunk);
  workers_->SetInputQueue(settings_.input_queue);
  frame_.SetDosText(settings_.format_dos_text != 0);
}

}  // namespace comtera
