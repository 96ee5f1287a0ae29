#pragma once
// One transfer to the DSP board's monitor, run on the transfer thread while
// it owns the port: Symbol lines acknowledged by the prompt, a program into
// flash ("EF n", "PF", the image), a program into RAM ("L", the image), or
// Binary data in lines or characters. No checksums, no retries: a missing
// prompt or echo, a write the port did not take, a lost line and a file that
// cannot be read to its announced end each end the transfer with a message.
// A flash or RAM load has ended only when the monitor has answered its end.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "comtera/thread_notification.h"
#include "comtera/timings.h"
#include "comtera/transfer_file.h"
#include "platform/timed_serial_port.h"

namespace comtera {

struct EolFlags {
  bool nul = true, lf = false, cr = true, semicolon = true;
  bool Ends(std::uint8_t c) const {
    return (c == '\n' && lf) || (c == '\r' && cr) || (c == ';' && semicolon) || (c == 0 && nul);
  }
};

// The settings a transfer reads, copied when it is started.
struct TransferSettings {
  char prompt = '>';
  std::uint32_t symbol_delay_ms = 0;  // 0: line mode
  EolFlags symbol_eol;
  std::uint32_t binary_delay_ms = 0;  // 0: line mode
  EolFlags binary_eol{true, true, true, true};
  std::uint32_t binary_end_of_line_delay_ms = 2;
  std::uint32_t binary_stream_timeout_ms = 2;
  std::size_t input_queue = 16384;
};

struct TransferOutcome {
  bool cancelled = false;
  std::string error;  // the message shown, empty when none
};

class TransferRunner {
 public:
  using MessageBox = std::function<void(const std::string& text)>;

  TransferRunner(platform::TimedSerialPort& port, TransferShared& shared, NotificationSink notify,
                 MessageBox box, const Timings& timings);

  // Steps 3 to 7 of a transfer after the port has been taken and the pause
  // made: drain, code 1, the mode, code 3 (with the error, if any), the
  // time-outs put back. `cancelled` is polled between steps.
  TransferOutcome Run(TransferMode mode, TransferFile& file, const TransferSettings& settings,
                      const std::function<bool()>& cancelled);

 private:
  struct Stop {
    std::string error;  // empty: ended as by Cancel
  };

  void Drain();
  void Symbol();
  void Flash(bool to_ram);
  void Binary();
  // The CR exchange that opens a mode.
  void OpenExchange(std::uint32_t delay_ms);

  bool ReadUntilPrompt();
  bool ReadLinesUntilPrompt();
  std::size_t ReadFile(char* buffer, std::size_t size);
  void Write(const std::string& bytes);
  void WriteSlowly(const std::string& bytes, std::uint32_t delay_ms);
  void Pause(std::uint32_t ms);
  void Show(const char* bytes, std::size_t n);
  void ReadAndShow(std::size_t up_to);
  void Progress();
  void Fail(const std::string& error);
  void CheckCancel();
  void EndOfData();
  void AwaitLoadEnd();
  void UseSet(const platform::ComTimeouts& set) { port_.SetTimeouts(set); }

  platform::TimedSerialPort& port_;
  TransferShared& shared_;
  NotificationSink notify_;
  MessageBox box_;
  const Timings& timings_;

  TransferFile* file_ = nullptr;
  TransferSettings settings_;
  const std::function<bool()>* cancelled_ = nullptr;
  platform::ComTimeouts normal_;
  platform::ComTimeouts prompt_set_;
  platform::ComTimeouts echo_set_;
  std::vector<char> receive_buffer_;
};

}  // namespace comtera
