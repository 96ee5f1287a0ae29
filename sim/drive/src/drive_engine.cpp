// Line discipline, answers with their faults, timed events and the
// simulator's controls.
#include "kerv_sim/drive_engine.h"

#include <algorithm>
#include <stdexcept>

#include "kerv_sim/capture_model.h"
#include "compensation_tables.h"
#include "oa_command.h"

namespace kerv_sim {
namespace {

constexpr char kCr = '\r', kLf = '\n', kBs = 8, kPrompt = '>';
constexpr std::size_t kMaxLine = 255;

const char* OutcomeText(Outcome o) {
  switch (o) {
    case Outcome::kOk: return " OK";
    case Outcome::kBad: return " bad";
    case Outcome::kErr: return " Err";
    case Outcome::kSensorFault: return " - Not correct Hall sensor signales ! ";
  }
  return " Err";
}

// Corrupts a character as line noise would, without producing the prompt or
// a line end, so the frame of the reply survives.
char Garbled(char c) {
  const char g = static_cast<char>((~static_cast<unsigned char>(c)) & 0x7F);
  // '0' (0x30) turns into 'O' (0x4F), while 'A' (0x41) would give the prompt 0x3E and so becomes
  // '#'.
  return (g == kPrompt || g == kCr || g == kLf || g < 32) ? '#' : g;
}

}  // namespace

std::map<std::string, ProcedureSetting> DefaultProcedures() {
  return {{"FX1", {2000, Outcome::kOk}},
          {"GS", {3000, Outcome::kOk}},
          {"SL", {3000, Outcome::kOk}},
          {"NP", {3000, Outcome::kOk}},
          {"CL", {2000, Outcome::kOk}}};
}

DriveEngine::DriveEngine(DriveConfig config)
    : config_(std::move(config)),
      tables_(std::make_unique<CompensationTables>()),
      capture_(std::make_unique<CaptureModel>()) {
  if (!config_.parameter_file.empty()) {
    std::string error;
    // A parameter file that does not load stops the construction.
    if (!params_.LoadFile(config_.parameter_file, &error)) throw std::runtime_error(error);
  }
  monitor_ = config_.start_in_boot_monitor;
  (void)capture_->Start(params_, {0, 0}, {0, 0}, 0);  // a set-up it refuses records nothing

  // The groups go in first, so a later entry under the same keyword wins: that is how "FX", whose
  // state is also a parameter group, gets its own handler.
  for (const std::string& keyword : params_.Keywords()) main_commands_[keyword] = &DriveEngine::GroupCommand;
  main_commands_["FX"] = &DriveEngine::Fx;
  main_commands_["WE"] = &DriveEngine::We;
  main_commands_["LNS"] = &DriveEngine::We;  // the alignment parameters go to EEPROM too
  main_commands_["VER"] = &DriveEngine::Ver;
  main_commands_["VER2"] = &DriveEngine::Ver2;
  main_commands_["GS"] = &DriveEngine::Gs;
  main_commands_["SL"] = &DriveEngine::Sl;
  main_commands_["NP"] = &DriveEngine::Np;
  main_commands_["CL"] = &DriveEngine::Cl;
  main_commands_["PR"] = &DriveEngine::Move;
  main_commands_["PA"] = &DriveEngine::Move;
  for (const char* k : {"DD", "G"}) main_commands_[k] = &DriveEngine::Positions;
  for (const char* k : {"DE", "BF"}) main_commands_[k] = &DriveEngine::Fixed;
  main_commands_["CB"] = &DriveEngine::CaptureStart;
  main_commands_["O"] = &DriveEngine::CaptureOut;
  for (const char* k : {"NKX", "NKY", "NKA", "NKB"}) main_commands_[k] = &DriveEngine::TableRead;
  for (const char* k : {"TKX", "TKY", "TKA", "TKB"}) main_commands_[k] = &DriveEngine::TableWrite;

  RegisterSensorCommands();
  AddOaCommand(*this);

  monitor_commands_["ID"] = &DriveEngine::MonitorId;
  monitor_commands_["VER"] = &DriveEngine::MonitorVer;
  monitor_commands_["EF"] = &DriveEngine::EraseFlash;
  monitor_commands_["PF"] = &DriveEngine::ProgramFlash;
}

// Defined here because the owned CompensationTables and CaptureModel must be complete types where
// they are deleted.
DriveEngine::~DriveEngine() = default;

// --- The line ---------------------------------------------------------------

void DriveEngine::Receive(std::string_view bytes, std::uint64_t now_ms) {
  // Events already due run before the new bytes are looked at, so a CR that arrives after a
  // procedure's end time no longer aborts it.
  Advance(now_ms);
  for (char c : bytes) TakeByte(static_cast<std::uint8_t>(c));
  Notify();
}

void DriveEngine::Advance(std::uint64_t now_ms) {
  // The clock never runs backwards; an older time leaves it where it is.
  now_ms_ = std::max(now_ms_, now_ms);
  while (!events_.empty() && events_.begin()->first <= now_ms_) {
    // The event leaves the queue before its action runs, because the action may itself schedule,
    // cancel or clear events. Actions see the new time, not their own due time: with Advance(500),
    // an event due at 100 that answers with a 50 ms delay puts that answer at 550.
    auto action = std::move(events_.begin()->second.action);
    events_.erase(events_.begin());
    action();
  }
  Notify();
}

std::optional<std::uint64_t> DriveEngine::NextDeadline() const {
  if (events_.empty()) return std::nullopt;
  return events_.begin()->first;
}

std::string DriveEngine::TakeOutput() {
  std::string out;
  out.swap(output_);
  return out;
}

void DriveEngine::TakeByte(std::uint8_t b) {
  switch (state_) {
    case State::kFlashData:
      // Only the byte count ends the image, so CR, LF and '>' are plain data here. ProgramFlash
      // refuses to start with an erased length of zero, which this comparison could never meet.
      flash_data_.push_back(b);
      if (flash_data_.size() == erased_length_) {
        flash_image_ = std::move(flash_data_);
        flash_data_.clear();
        erased_length_ = 0;  // a new image needs a new erase
        state_ = State::kCommand;
        Reply("");
      }
      return;
    case State::kProcedure:
    case State::kErasing:
      // Busy: input is neither echoed nor run. A bare CR aborts a procedure;
      // a line typed meanwhile is dropped at its end.
      if (b == kCr || b == kLf) {
        const bool bare = !busy_line_typed_;
        busy_line_typed_ = false;
        // Remembered even while busy: after the CR that aborts a procedure the state is kCommand
        // again, and the LF of the same line end would otherwise be dispatched as an empty line.
        after_cr_ = b == kCr;
        if (b == kCr && bare && state_ == State::kProcedure) {
          Log("");
          FinishProcedure(true);
        }
      } else {
        busy_line_typed_ = true;
        after_cr_ = false;
      }
      return;
    case State::kCommand:
    case State::kTableInput:
      break;
  }

  if (b == kLf && after_cr_) {  // second half of CR LF
    after_cr_ = false;
    return;
  }
  after_cr_ = false;
  if (b == kCr || b == kLf) {
    after_cr_ = b == kCr;
    std::string line;
    // line_ is emptied before the command runs, so the next line starts fresh whatever the handler
    // does.
    line.swap(line_);
    Dispatch(line);
    return;
  }
  if (b == kBs) {
    if (!line_.empty()) {
      line_.pop_back();
      Echo(kBs);
    }
    return;
  }
  // These bytes are dropped without an echo: control characters, DEL, the prompt character and
  // whatever exceeds 255 characters. Bytes from 128 up are accepted.
  if (b < 32 || b == 127 || b == kPrompt || line_.size() >= kMaxLine) return;
  line_ += static_cast<char>(b);
  Echo(static_cast<char>(b));
}

void DriveEngine::Log(const std::string& line) {
  // Bounded: a host polling for hours keeps the latest commands only.
  if (log_.size() >= 2 * kCommandsLogged) log_.erase(log_.begin(), log_.begin() + kCommandsLogged);
  log_.push_back({now_ms_, line, monitor_});
}

void DriveEngine::Echo(char c) { Emit(std::string(1, c)); }

void DriveEngine::Emit(const std::string& bytes) {
  // Mute is checked when bytes go out, not when the answer is made, so a delayed answer is lost if
  // mute is on by then.
  if (!faults_.mute) output_ += bytes;
}

// The delay applies to answers only; echoes go straight to Emit. A delayed answer waits as an
// ordinary event, so clearing events_ discards it.
void DriveEngine::EmitAnswer(std::string text) {
  if (faults_.reply_delay_ms > 0) {
    Schedule(now_ms_ + faults_.reply_delay_ms, [this, text] { Emit(text); });
  } else {
    Emit(text);
  }
}

void DriveEngine::Reply(const std::string& answer) {
  std::string text = answer;
  // Garbling comes before the line end, the extra texts and the prompt are added, so those stay
  // intact.
  if (faults_.garble) std::transform(text.begin(), text.end(), text.begin(), Garbled);
  text += "\r\n";
  text += faults_.extra_before_prompt;
  if (!faults_.drop_prompt) text += kPrompt;
  text += faults_.extra_after_prompt;
  EmitAnswer(std::move(text));
}

void DriveEngine::ReplyLine(const std::string& answer) {
  std::string text = answer;
  if (faults_.garble) std::transform(text.begin(), text.end(), text.begin(), Garbled);
  EmitAnswer(text + "\r\n");
}

void DriveEngine::Dispatch(const std::string& line) {
  Log(line);
  CommandLine c;
  c.text = line;
  std::vector<std::string> words = SplitWords(line);
  // Tested before anything else, since value lines carry no keyword: "12 5" must reach TableValues
  // whole, and an empty line must not be answered as a bare CR.
  if (state_ == State::kTableInput) {
    c.args = std::move(words);
    TableValues(c);
    return;
  }
  if (words.empty()) {
    Reply(BareCrAnswer(status_));
    return;
  }
  c.keyword = UpperAscii(words[0]);
  c.args.assign(words.begin() + 1, words.end());
  if (monitor_) {
    const auto it = monitor_commands_.find(c.keyword);
    if (it == monitor_commands_.end())
      ReplyUnknown();
    else
      (this->*(it->second))(c);
    return;
  }
  // Extensions are looked up before the built-in commands, so AddCommand can replace one of these.
  // The boot monitor has returned by now and does not see them.
  if (const auto ext = extensions_.find(c.keyword); ext != extensions_.end()) {
    ext->second(*this, c);
    return;
  }
  const auto it = main_commands_.find(c.keyword);
  if (it == main_commands_.end())
    ReplyUnknown();
  else
    (this->*(it->second))(c);
}

// --- Timed events and procedures --------------------------------------------

void DriveEngine::Schedule(std::uint64_t due, std::function<void()> action, std::uint64_t* id) {
  const std::uint64_t event_id = next_event_id_++;
  if (id) *id = event_id;
  events_.emplace(due, Event{event_id, std::move(action)});
}

// An id that is no longer queued is ignored. FinishProcedure relies on this when its own event
// calls it, as Advance has already removed that event.
void DriveEngine::Cancel(std::uint64_t id) {
  for (auto it = events_.begin(); it != events_.end(); ++it) {
    if (it->second.id == id) {
      events_.erase(it);
      return;
    }
  }
}

void DriveEngine::StartProcedure(const std::string& name, std::function<void()> on_success,
                                 std::function<void()> on_failure) {
  const ProcedureSetting& setting = Procedure(name);
  state_ = State::kProcedure;
  busy_line_typed_ = false;
  // Has to precede Schedule, which writes the event id into running_; assigning afterwards would
  // reset the id to 0 and an abort could not cancel the event.
  running_ = {name, 0, std::move(on_success), std::move(on_failure)};
  Schedule(now_ms_ + setting.duration_ms, [this] { FinishProcedure(false); }, &running_.event_id);
}

void DriveEngine::FinishProcedure(bool aborted) {
  if (state_ != State::kProcedure) return;
  Cancel(running_.event_id);
  // The state and running_ are reset before the callbacks and the answer, so these already find
  // the drive ready for commands.
  state_ = State::kCommand;
  Running done = std::move(running_);
  running_ = {};
  // An aborted close loop reports "bad", other aborted procedures "Err".
  const ProcedureSetting& setting = Procedure(done.name);
  // An abort overrides the configured outcome. Aborting "FX1" gives kBad, runs the failure
  // callback that sets FX to "2", and answers " bad" unless an abort text is set.
  const Outcome outcome = aborted ? (done.name == "FX1" ? Outcome::kBad : Outcome::kErr) : setting.outcome;
  const AnswerText& text = aborted ? setting.abort_answer : setting.answer;
  if (outcome == Outcome::kOk) {
    if (done.on_success) done.on_success();
  } else if (done.on_failure) {
    done.on_failure();
  }
  // A configured text replaces only the wording; which callback ran was decided by the outcome.
  Reply(text.set ? text.text : std::string(OutcomeText(outcome)));
}

void DriveEngine::SetProcedure(const std::string& name, ProcedureSetting setting) {
  // StartProcedure reads the duration and FinishProcedure reads the outcome and texts, so a change
  // during a run affects its result but not its end time.
  config_.procedures[name] = setting;
}

const ProcedureSetting& DriveEngine::Procedure(const std::string& name) const {
  // Static because a reference to it is returned. A procedure without an entry runs with the
  // default-constructed setting.
  static const ProcedureSetting kImmediate{};
  const auto it = config_.procedures.find(name);
  return it == config_.procedures.end() ? kImmediate : it->second;
}

// --- Controls ---------------------------------------------------------------

void DriveEngine::Notify() {
  if (listener_) listener_();
}

void DriveEngine::EnterBootMonitor() {
  monitor_ = true;
  state_ = State::kCommand;
  // Drops a running procedure, an erase and delayed answers alike. The state must be reset along
  // with it, as the event that would have ended the busy state is gone.
  events_.clear();
  line_.clear();
  erased_length_ = 0;
  flash_data_.clear();
  Notify();
}

void DriveEngine::EnterMainFirmware() {
  monitor_ = false;
  state_ = State::kCommand;
  events_.clear();
  line_.clear();
  Notify();
}

void DriveEngine::RaiseAlarm(const std::string& text) {
  // Bypasses Reply and EmitAnswer: an alarm has no prompt and is neither garbled nor delayed, and
  // only mute holds it back.
  Emit("\r\nALARM " + text + "\r\n");
  Notify();
}

void DriveEngine::AddCommand(const std::string& keyword, CommandHandler handler) {
  // Stored in upper case because Dispatch looks keywords up that way; registering a keyword again
  // replaces its handler.
  extensions_[UpperAscii(keyword)] = std::move(handler);
}

void DriveEngine::StoreParameters() {
  // Without a parameter file nothing is stored, and "WE" still answers with the prompt.
  if (config_.parameter_file.empty()) return;
  std::string error;
  params_.SaveFile(config_.parameter_file, config_.version_line, &error);
}

}  // namespace kerv_sim
