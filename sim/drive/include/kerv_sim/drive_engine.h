#pragma once
// The simulated servo drive behind its RS-232 line: bytes in, bytes and timed
// events out, on a clock the caller supplies (milliseconds, never decreasing).
//
// Line discipline: every accepted character is echoed at once; CR, LF or CR LF
// ends a line; keywords in any case; runs of blanks separate arguments; BS
// takes back the last character. A reply is the echo, the answer (values each
// after one blank), CR LF and the prompt ">"; an unknown command answers "?"
// after its echo ("ID" to the main firmware gives exactly "ID?" CR LF ">").
// ">" is never sent except as the prompt. Long procedures answer at their end;
// a bare CR while one runs aborts it.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kerv_sim/drive_config.h"
#include "kerv_sim/line_engine.h"
#include "kerv_sim/parameter_store.h"
#include "kerv_sim/sensor_status.h"

namespace kerv_sim {

struct LoggedCommand {
  std::uint64_t time_ms;
  std::string line;  // as received, without its line end
  bool boot_monitor;
};

// One received command line.
struct CommandLine {
  std::string text;                // as received
  std::string keyword;             // first word in upper case
  std::vector<std::string> args;   // further words
};

class CompensationTables;
class CaptureModel;

class DriveEngine final : public LineEngine {
 public:
  explicit DriveEngine(DriveConfig config = {});
  ~DriveEngine() override;
  DriveEngine(const DriveEngine&) = delete;
  DriveEngine& operator=(const DriveEngine&) = delete;

  // --- The line.
  void Receive(std::string_view bytes, std::uint64_t now_ms) override;
  // Runs what is due by now (procedure ends, delayed replies).
  void Advance(std::uint64_t now_ms) override;
  std::optional<std::uint64_t> NextDeadline() const override;
  std::string TakeOutput() override;
  bool HasOutput() const { return !output_.empty(); }
  // Called whenever output or deadlines may have changed.
  void SetActivityListener(std::function<void()> listener) override { listener_ = std::move(listener); }

  // --- Simulator controls.
  void EnterBootMonitor();
  void EnterMainFirmware();
  bool InBootMonitor() const { return monitor_; }
  FaultInjection& Faults() { return faults_; }
  void SetProcedure(const std::string& name, ProcedureSetting setting);
  const ProcedureSetting& Procedure(const std::string& name) const;
  bool ProcedureRunning() const { return state_ == State::kProcedure; }
  // Sensor calibration, signals, error codes and a persistent alarm.
  SensorStatus& Status() { return status_; }
  // Unsolicited "ALARM <text>" line, as the drive prints on a fault.
  void RaiseAlarm(const std::string& text);
  // Sensors as mounted and the alignment's sub-period offsets (see DriveConfig).
  void SetSensorDirections(const std::array<int, 3>& directions);
  void SetSubPeriodOffsets(const std::array<double, 3>& offsets);
  // An alignment ("SL") has ended OK since power-on.
  bool Aligned() const { return aligned_; }

  // --- Inspection.
  // The commands received, oldest first; at least the latest kCommandsLogged
  // are kept (older ones are dropped in blocks, so it never grows without end).
  static constexpr std::size_t kCommandsLogged = 4096;
  const std::vector<LoggedCommand>& CommandLog() const { return log_; }
  ParameterStore& Parameters() { return params_; }
  const std::vector<std::uint8_t>& FlashImage() const { return flash_image_; }
  const CompensationTables& Tables() const { return *tables_; }
  CompensationTables& Tables() { return *tables_; }
  // The capture's record, its axes and the faults of its block.
  CaptureModel& Capture() { return *capture_; }
  std::uint64_t Now() const { return now_ms_; }
  const DriveConfig& Config() const { return config_; }

  // --- Extension by later command sets: a handler for an upper-case keyword
  // of the main firmware, tried before the built-in commands.
  using CommandHandler = std::function<void(DriveEngine&, const CommandLine&)>;
  void AddCommand(const std::string& keyword, CommandHandler handler);

  // --- Answers, for handlers. Each completes the reply begun by the echo.
  void Reply(const std::string& answer);       // answer, CR LF, prompt
  void ReplyUnknown() { Reply("?"); }
  void ReplyLine(const std::string& answer);   // answer, CR LF, no prompt
  // Starts a named procedure; its outcome's text is the answer at its end,
  // and `on_success` runs when it ends OK.
  void StartProcedure(const std::string& name, std::function<void()> on_success = {},
                      std::function<void()> on_failure = {});

 private:
  enum class State { kCommand, kProcedure, kErasing, kFlashData, kTableInput };
  using Handler = void (DriveEngine::*)(const CommandLine&);

  void TakeByte(std::uint8_t b);
  void Log(const std::string& line);
  void Echo(char c);
  void Emit(const std::string& bytes);
  void EmitAnswer(std::string text);
  void Dispatch(const std::string& line);
  void Schedule(std::uint64_t due, std::function<void()> action, std::uint64_t* id = nullptr);
  void Cancel(std::uint64_t id);
  void FinishProcedure(bool aborted);
  void Notify();
  void StoreParameters();

  // Main firmware.
  void GroupCommand(const CommandLine& c);
  void Fx(const CommandLine& c);
  void We(const CommandLine& c);
  void Ver(const CommandLine& c);
  void Ver2(const CommandLine& c);
  void Gs(const CommandLine& c);
  void Sl(const CommandLine& c);
  void Np(const CommandLine& c);
  void Cl(const CommandLine& c);
  void Move(const CommandLine& c);
  void Positions(const CommandLine& c);
  void Fixed(const CommandLine& c);
  void CaptureStart(const CommandLine& c);
  void CaptureOut(const CommandLine& c);
  void TableRead(const CommandLine& c);
  void TableWrite(const CommandLine& c);
  void TableValues(const CommandLine& c);
  // Position readings and the alignment (sensor_readings.cpp).
  void RegisterSensorCommands();
  void SensorReadings(const CommandLine& c);
  void SubPeriods(const CommandLine& c);
  void Alignment(const CommandLine& c);
  // Boot monitor.
  void MonitorId(const CommandLine& c);
  void MonitorVer(const CommandLine& c);
  void EraseFlash(const CommandLine& c);
  void ProgramFlash(const CommandLine& c);

  DriveConfig config_;
  ParameterStore params_;
  std::unique_ptr<CompensationTables> tables_;
  std::unique_ptr<CaptureModel> capture_;
  FaultInjection faults_;
  std::function<void()> listener_;
  std::map<std::string, CommandHandler> extensions_;
  std::map<std::string, Handler> main_commands_;
  std::map<std::string, Handler> monitor_commands_;

  std::uint64_t now_ms_ = 0;
  std::string output_;
  std::string line_;
  bool busy_line_typed_ = false;  // something was typed on the line while busy (it is dropped)
  bool after_cr_ = false;
  bool monitor_ = false;
  bool aligned_ = false;  // an alignment ("SL") ended OK since power-on
  State state_ = State::kCommand;
  std::vector<LoggedCommand> log_;

  struct Event {
    std::uint64_t id;
    std::function<void()> action;
  };
  std::multimap<std::uint64_t, Event> events_;
  std::uint64_t next_event_id_ = 1;

  struct Running {
    std::string name;
    std::uint64_t event_id = 0;
    std::function<void()> on_success;
    std::function<void()> on_failure;
  };
  Running running_;

  std::uint32_t erased_length_ = 0;
  std::vector<std::uint8_t> flash_data_;
  std::vector<std::uint8_t> flash_image_;
  double x_um_ = 0, y_um_ = 0;
  SensorStatus status_;
};

}  // namespace kerv_sim
