#include "comtera/transfer_runner.h"

#include <algorithm>
#include <cstring>

#include "comtera/serial_reader.h"
#include "platform/com_port_path.h"

namespace comtera {
namespace {

using platform::ComTimeouts;
using platform::kNoLimit;

constexpr std::size_t kHeldLimit = 65000;  // ReadLinesUntilPrompt's line
constexpr std::size_t kLineLimit = 2000;   // a line longer than this goes in pieces
constexpr std::size_t kStreamPiece = 400;  // program images go in writes of this size
constexpr std::size_t kEchoRead = 1024;    // the answer to "PF" and "L"
// The wait for the answer that ends a load reads in slices of this length,
// so that a line lost meanwhile is said at once.
constexpr std::uint32_t kEndWaitSliceMs = 50;
constexpr std::uint64_t kMostBitsPerCharacter = 12;  // start, 8 data, parity, 2 stop

ComTimeouts WithRead(ComTimeouts t, std::uint32_t interval, std::uint32_t multiplier,
                     std::uint32_t constant) {
  t.read_interval = interval;
  t.read_total_multiplier = multiplier;
  t.read_total_constant = constant;
  return t;
}

ComTimeouts AtOnce(const ComTimeouts& t) { return WithRead(t, kNoLimit, 0, 0); }

}  // namespace

TransferRunner::TransferRunner(platform::TimedSerialPort& port, TransferShared& shared,
                               NotificationSink notify, MessageBox box, const Timings& timings)
    : port_(port),
      shared_(shared),
      notify_(std::move(notify)),
      box_(std::move(box)),
      timings_(timings),
      receive_buffer_(kReceiveBufferSize) {}

TransferOutcome TransferRunner::Run(TransferMode mode, TransferFile& file,
                                    const TransferSettings& settings,
                                    const std::function<bool()>& cancelled) {
  file_ = &file;
  settings_ = settings;
  cancelled_ = &cancelled;
  normal_ = port_.Timeouts();
  TransferOutcome outcome;
  try {
    UseSet(normal_);
    Drain();
    shared_.progress_total = static_cast<long>(file.Size());
    shared_.progress_remaining = shared_.progress_total.load();
    notify_({NotificationCode::kStarted, static_cast<long>(mode), {}, {}});
    switch (mode) {
      case TransferMode::kSymbol: Symbol(); break;
      case TransferMode::kFlash: Flash(false); break;
      case TransferMode::kRam: Flash(true); break;
      case TransferMode::kBinary: Binary(); break;
      case TransferMode::kIdle: break;
    }
  } catch (const Stop& stop) {
    outcome.error = stop.error;
    outcome.cancelled = stop.error.empty();
    if (!stop.error.empty()) box_(stop.error);
  }
  port_.SetUnlimitedWaitCap(0);
  const TransferEnd end = outcome.cancelled ? TransferEnd::kCancelled : TransferEnd::kFinished;
  notify_({NotificationCode::kEnded, static_cast<long>(end), outcome.error, {}});
  UseSet(normal_);
  return outcome;
}

void TransferRunner::Fail(const std::string& error) {
  CheckCancel();  // a wait cut short by Cancel is no time-out
  // Nothing comes on a line that hung up: a wait that ended so is the loss.
  if (port_.LineLost())
    throw Stop{"Loading stopped: " + std::string(platform::DescribeOutcome(platform::PeerOutcome::kLineLost)) +
               " (" + platform::ComPortLinkName(port_.PortNumber()) + ": the line has hung up)"};
  throw Stop{error};
}

void TransferRunner::CheckCancel() {
  if ((*cancelled_)()) throw Stop{};
}

// A file loop that stopped at Cancel (the flag or the request) is no end.
void TransferRunner::EndOfData() {
  CheckCancel();
  if (shared_.cancel_flag != 0) throw Stop{};
}

void TransferRunner::Show(const char* bytes, std::size_t n) {
  // The frame takes the text up to its first NUL, as from ReceiveBuffer.
  n = std::min(n, kReceiveBufferSize - 1);
  std::memcpy(receive_buffer_.data(), bytes, n);
  receive_buffer_[n] = '\0';
  notify_({NotificationCode::kTextArrived, 0, std::string_view(receive_buffer_.data()), {}});
}

void TransferRunner::ReadAndShow(std::size_t up_to) {
  std::vector<char> got(up_to);
  const std::size_t n = port_.Read(got.data(), up_to);
  if (n > 0) Show(got.data(), n);
}

void TransferRunner::Progress() { notify_({NotificationCode::kProgress, 0, {}, {}}); }

void TransferRunner::Pause(std::uint32_t ms) {
  if (ms > 0 && !port_.Pause(ms)) CheckCancel();
  CheckCancel();
}

void TransferRunner::Write(const std::string& bytes) {
  if (bytes.empty()) return;
  const platform::PeerResult sent = port_.Send(bytes);
  switch (sent.outcome) {
    case platform::PeerOutcome::kDone: return;
    case platform::PeerOutcome::kWriteFailed:
      // An open line that did not take the bytes in time; a closed port is said as such.
      if (port_.IsOpen()) Fail("Write timeout error");
      break;
    default: break;
  }
  Fail("Loading stopped: " + std::string(platform::DescribeOutcome(sent.outcome)) + " (" + sent.reason + ")");
}

void TransferRunner::WriteSlowly(const std::string& bytes, std::uint32_t delay_ms) {
  for (const char c : bytes) {
    Pause(delay_ms);
    Write(std::string(1, c));
  }
}

std::size_t TransferRunner::ReadFile(char* buffer, std::size_t size) {
  std::error_code error;
  const std::size_t n = file_->Read(buffer, size, error);
  if (error) Fail(file_->ReadFailureText(error));
  return n;
}

// Single bytes with the normal time-outs as long as they come, each shown;
// no more than the input queue holds.
void TransferRunner::Drain() {
  char c = 0;
  for (std::size_t n = 0; n < settings_.input_queue && port_.Read(&c, 1) == 1; ++n) Show(&c, 1);
}

bool TransferRunner::ReadUntilPrompt() {
  char c = 0;
  while (port_.Read(&c, 1) == 1) {
    Show(&c, 1);
    if (c == settings_.prompt) return true;
  }
  return false;
}

bool TransferRunner::ReadLinesUntilPrompt() {
  std::string held;
  const std::size_t waiting = std::min(port_.BytesWaiting(), settings_.input_queue);
  if (waiting > 0) {
    held.resize(waiting);
    held.resize(port_.Read(held.data(), waiting));
    if (held.find(settings_.prompt) != std::string::npos) {
      Show(held.data(), held.size());
      return true;
    }
  }
  char c = 0;
  while (port_.Read(&c, 1) == 1) {
    if (held.size() < kHeldLimit) {
      held += c;
    } else {
      held.back() = c;
    }
    if (c == '\n') {
      Show(held.data(), held.size());
      held.clear();
    } else if (c == settings_.prompt) {
      Show(held.data(), held.size());
      return true;
    }
  }
  Show(held.data(), held.size());
  return false;
}

void TransferRunner::OpenExchange(std::uint32_t delay_ms) {
  Pause(delay_ms);
  Write("\r");
  if (!ReadLinesUntilPrompt()) Fail("Echo timeout error");
}

void TransferRunner::Symbol() {
  const std::uint32_t d = settings_.symbol_delay_ms;
  prompt_set_ = WithRead(normal_, 0, normal_.read_total_multiplier, timings_.symbol_prompt_ms);
  echo_set_ = AtOnce(normal_);
  UseSet(prompt_set_);
  shared_.cancel_flag = 0;
  OpenExchange(d);
  shared_.lines_sent = 0;
  const EolFlags eol = settings_.symbol_eol;
  std::string line;
  char c = 0;
  while (shared_.progress_remaining > 0 && shared_.cancel_flag == 0) {
    CheckCancel();
    if (ReadFile(&c, 1) == 0) break;
    --shared_.progress_remaining;
    const auto b = static_cast<std::uint8_t>(c);
    if (!eol.lf && b == '\n') continue;  // LF is not sent while its flag is off
    const bool ends = eol.Ends(b);
    if (d > 0) {
      Pause(d);
      Write(std::string(1, c));
      if (ends) {
        ++shared_.lines_sent;
        if (!ReadLinesUntilPrompt()) Fail("Echo timeout error");
      }
      Progress();
      continue;
    }
    line += c;
    if (ends) {
      Write(line);
      ++shared_.lines_sent;
      if (!ReadLinesUntilPrompt()) Fail("Echo timeout error");
      Progress();
      line.clear();
    } else if (line.size() >= kLineLimit) {
      Write(line);
      UseSet(echo_set_);
      ReadAndShow(kLineLimit);
      UseSet(prompt_set_);
      Progress();
      line.clear();
    }
  }
  EndOfData();  // a cancelled send does not send its last line
  if (!line.empty()) {
    Write(line);
    Progress();
  }
}

void TransferRunner::Flash(bool to_ram) {
  const std::uint32_t d = settings_.symbol_delay_ms;
  prompt_set_ = WithRead(normal_, 0, normal_.read_total_multiplier, timings_.program_prompt_ms);
  echo_set_ = WithRead(normal_, timings_.program_echo_interval_ms, 0, 0);
  port_.SetUnlimitedWaitCap(timings_.program_wait_cap_ms);
  UseSet(prompt_set_);
  shared_.cancel_flag = 0;
  OpenExchange(d);
  OpenExchange(d);
  std::vector<char> got(kEchoRead);
  if (!to_ram) {
    WriteSlowly("EF " + std::to_string(shared_.progress_total.load()), d);
    Pause(d);
    Write("\r");
    if (!ReadUntilPrompt()) Fail("Echo timeout error (EF)");
    UseSet(echo_set_);
    WriteSlowly("PF", d);
    Pause(d);
    Write("\r");
    const std::size_t n = port_.Read(got.data(), got.size());
    if (n == 0) Fail("Echo timeout error (PF)");
    Show(got.data(), n);
  } else {
    UseSet(echo_set_);
    Pause(d);
    Write("L");
    Pause(d);
    Write("\r");
    const std::size_t n = port_.Read(got.data(), got.size());
    if (n == 0) Fail("Echo timeout error");
    Show(got.data(), n);
  }
  char piece[kStreamPiece];
  while (shared_.progress_remaining > 0 && shared_.cancel_flag == 0) {
    CheckCancel();
    const std::size_t n = ReadFile(piece, sizeof piece);
    if (n == 0) break;
    shared_.progress_remaining -= static_cast<long>(n);
    Pause(d);
    Write(std::string(piece, n));
    Progress();
  }
  EndOfData();
  if (shared_.progress_total > 0) AwaitLoadEnd();  // an empty program has no end to answer
}

// The last byte written is not yet the board's: the load is over when the
// monitor answers it (CR LF and the prompt), which comes once the line has
// passed on all it held. Silence until then, or a lost line, is a failure.
void TransferRunner::AwaitLoadEnd() {
  const std::uint64_t baud = std::max(port_.Settings().baud, 1);
  const std::uint64_t bound_ms =
      timings_.load_end_ms + std::uint64_t{timings_.line_buffer_bytes} * kMostBitsPerCharacter * 1000 / baud;
  UseSet(WithRead(normal_, 0, 0, kEndWaitSliceMs));
  std::string held;
  std::uint64_t waited_ms = 0;
  char c = 0;
  while (waited_ms < bound_ms && held.size() < settings_.input_queue) {
    if (port_.Read(&c, 1) == 0) {
      CheckCancel();
      if (port_.LineLost()) Fail({});
      waited_ms += kEndWaitSliceMs;
      continue;
    }
    held += c;
    if (c == settings_.prompt) {
      Show(held.data(), held.size());
      return;
    }
  }
  if (!held.empty()) Show(held.data(), held.size());
  Fail("Loading not confirmed: the board did not answer the end of the program within " +
       std::to_string(bound_ms) + " ms");
}

void TransferRunner::Binary() {
  const std::uint32_t b = settings_.binary_delay_ms;
  port_.SetUnlimitedWaitCap(timings_.binary_wait_cap_ms);
  UseSet(WithRead(normal_, 0, normal_.read_total_multiplier, timings_.binary_first_prompt_ms));
  OpenExchange(b);
  echo_set_ = WithRead(normal_, settings_.binary_stream_timeout_ms, 0,
                       settings_.binary_end_of_line_delay_ms);
  prompt_set_ = AtOnce(normal_);
  UseSet(prompt_set_);
  shared_.cancel_flag = 0;
  shared_.lines_sent = 0;
  const EolFlags eol = settings_.binary_eol;
  auto acknowledge = [&] {
    UseSet(echo_set_);
    ReadLinesUntilPrompt();  // a missing prompt does not stop the send
    UseSet(prompt_set_);
  };
  std::string line;
  char c = 0;
  while (shared_.progress_remaining > 0 && shared_.cancel_flag == 0) {
    CheckCancel();
    if (ReadFile(&c, 1) == 0) break;
    --shared_.progress_remaining;
    const bool ends = eol.Ends(static_cast<std::uint8_t>(c));
    if (b > 0) {
      Pause(b);
      Write(std::string(1, c));
      Progress();
      if (ends) {
        acknowledge();
      } else {
        ReadAndShow(1);
      }
      continue;
    }
    line += c;
    if (ends) {
      Write(line);
      Progress();
      acknowledge();
      line.clear();
    } else if (line.size() >= kLineLimit) {
      Write(line);
      ReadAndShow(kLineLimit);
      Progress();
      line.clear();
    }
  }
  EndOfData();  // a cancelled send does not send its last line
  if (!line.empty()) {
    Write(line);
    Progress();
  }
}

}  // namespace comtera
