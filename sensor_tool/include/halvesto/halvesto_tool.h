#pragma once
// The main form's logic without its window: the port and its receive
// handler, the terminal box, the collection page's boxes, the six buttons,
// and the two message windows' state. Its window is a thin view over it.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "halvesto/channel_table.h"
#include "halvesto/collection_inputs.h"
#include "halvesto/collection_run.h"
#include "halvesto/drive_line.h"
#include "halvesto/list_items.h"
#include "halvesto/wait_clock.h"
#include "platform/serial_port.h"
#include "platform/terminal_text.h"
#include "platform/ui/file_dialog_service.h"
#include "platform/ui/message_service.h"

namespace halvesto {

inline constexpr const char* kStartCaption = "Collection Start ";
inline constexpr const char* kCollectingCaption = "Collecting...";
inline constexpr const char* kStartCaptionAfterRun = "Collection Start";
inline constexpr const char* kCollectingLabel = "DATA COLLECTING....";
inline constexpr const char* kStoppingLabel = "STOP COLLECTING\n             PLEASE WAIT......";
inline constexpr const char* kTimeoutText = "No reply from the drive. Collection stopped.";

// The most Load File reads of a chosen file: twice the sensor compensation
// file of the longest run (16 records of 16384 short values, some 2 MiB),
// which at one item each 20 ms already takes hours to send.
inline constexpr std::size_t kLongestLoadFile = std::size_t{4} << 20;

struct ToolServices {
  platform::SerialPort& port;
  TickSourceFactory ticks;
  platform::ui::MessageService& messages;
  platform::ui::FileDialogService& files;
  // Where the raw data file goes; empty: the current folder at save time.
  std::filesystem::path raw_data_folder;
  // Where the save and open dialogs start; empty: the home folder.
  std::filesystem::path dialog_folder;
};

struct ButtonState {
  std::string start_caption = kStartCaption;
  bool start_bold = false;
  bool start_enabled = true;
  bool save_enabled = true;
  bool home_enabled = true;
  bool load_enabled = true;
  bool operator==(const ButtonState&) const = default;
};

// How long received characters may gather in the port while the drive keeps
// sending: a stream then wakes the tool some 25 times a second instead of
// once a character, and a reply's end comes at most this much later, against
// the run's reply waits of seconds.
inline constexpr std::chrono::milliseconds kReceiveBatching{40};

class HalvestoTool {
 public:
  explicit HalvestoTool(ToolServices services);
  ~HalvestoTool();
  HalvestoTool(const HalvestoTool&) = delete;
  HalvestoTool& operator=(const HalvestoTool&) = delete;

  // The form's load: close loop and X axis, the port opened with its
  // settings (a port that does not open is reported and stays closed).
  void Load();

  void StartClicked();
  // Stop always ends what runs here (a run's collecting, a file being sent)
  // and tells the drive with CR LF.
  void StopClicked();
  void HomeClicked();
  void SaveClicked();
  void LoadFileClicked();
  // Gives the drive its fa line back (during a run), closes the port after
  // 20 ms and ends the program.
  void ExitClicked();
  // A key typed into the terminal box: sent to the drive when the port is
  // open (the box then shows only its echo), else typed into the box. A line
  // that was lost is opened again first; while it stays lost, keys go
  // nowhere and that is said once.
  void TerminalKey(char c);

  CollectionInputs inputs;

  platform::SerialPort& Port() { return services_.port; }
  const platform::TerminalTextBox& Terminal() const { return terminal_; }
  const ButtonState& Buttons() const { return buttons_; }
  const ChannelTables& Tables() const { return tables_; }
  const CollectionRun& Run() const { return run_; }
  bool CollectingWindowShown() const { return collecting_window_; }
  const std::string& CollectingLabel() const { return collecting_label_; }
  bool TransmittingWindowShown() const { return transmitting_window_; }
  bool Sending() const { return sending_file_; }
  bool Ended() const { return ended_; }

  // The view refreshes on every change; the program ends on OnEnd (whose
  // listener must not destroy the tool: it runs inside the tool).
  void OnChanged(std::function<void()> listener) { changed_ = std::move(listener); }
  void OnEnd(std::function<void(int)> listener) { end_ = std::move(listener); }

 private:
  void Received(int comm_event);
  platform::PeerResult Send(const std::string& text);
  // The line made usable for a button's command, else said why and false.
  bool PortReady(const char* action);
  // A write outside a run that did not go out, said once until one goes out.
  void WriteFailed(const std::string& what, const platform::PeerResult& result);
  // Where the save and open dialogs start.
  std::filesystem::path DialogFolder() const;
  void RunFinished(const RunEnd& end);
  void SendNextItem();
  void EndSending(const std::string& failure);
  void Changed();
  void Show(const std::string& text, const std::string& caption);

  ToolServices services_;
  DriveLine line_;
  bool failure_said_ = false;
  ChannelTables tables_;
  CollectionRun run_;
  platform::TerminalTextBox terminal_;
  ButtonState buttons_;
  int step_count_ = 0;
  bool collecting_window_ = false;
  std::string collecting_label_ = kCollectingLabel;
  bool transmitting_window_ = false;

  bool sending_file_ = false;
  std::unique_ptr<ListItemReader> items_;
  OneShotWait item_wait_;

  bool exiting_ = false;
  bool ended_ = false;
  OneShotWait exit_wait_;
  std::unique_ptr<QObject> context_;

  std::function<void()> changed_;
  std::function<void(int)> end_;
};

}  // namespace halvesto
