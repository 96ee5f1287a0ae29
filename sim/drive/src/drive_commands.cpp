// Commands of the main firmware and of the boot monitor.
#include <cmath>

#include "kerv_sim/capture_model.h"
#include "compensation_tables.h"
#include "kerv_sim/drive_engine.h"

namespace kerv_sim {
namespace {

std::string Joined(const std::vector<std::string>& values) {
  std::string out;
  for (const std::string& v : values) {
    out += ' ';
    out += v;
  }
  return out;
}

std::string Whole(double v) { return std::to_string(std::lround(v)); }

bool ParseCount(const std::string& text, long* value) {
  const std::optional<double> v = NumberValue(text);
  if (!v || *v != std::floor(*v) || *v < 0 || *v > 1e9) return false;
  *value = static_cast<long>(*v);
  return true;
}

}  // namespace

// A group keyword alone queries; with values it sets the leading elements.
void DriveEngine::GroupCommand(const CommandLine& c) {
  if (c.args.empty()) {
    Reply(Joined(params_.Values(c.keyword)));
  } else if (params_.Write(c.keyword, c.args)) {
    Reply("");
  } else {
    ReplyUnknown();
  }
}

void DriveEngine::Fx(const CommandLine& c) {
  std::string& state = params_.Values("FX").at(0);
  if (c.args.empty()) {
    Reply(" " + state);
  } else if (c.args.size() == 1 && (c.args[0] == "0" || c.args[0] == "2")) {
    state = c.args[0];
    Reply("");
  } else if (c.args.size() == 1 && c.args[0] == "1") {
    StartProcedure(
        "FX1", [this] { params_.Values("FX").at(0) = "1"; },
        [this] { params_.Values("FX").at(0) = "2"; });
  } else {
    ReplyUnknown();
  }
}

void DriveEngine::We(const CommandLine& c) {
  if (!c.args.empty()) return ReplyUnknown();
  StoreParameters();
  Reply("");
}

void DriveEngine::Ver(const CommandLine& c) { Reply(c.args.empty() ? " " + config_.version : ""); }

void DriveEngine::Ver2(const CommandLine&) { Reply("\r\n" + config_.version_line); }

void DriveEngine::Gs(const CommandLine&) {
  StartProcedure("GS", [this] {
    x_um_ = y_um_ = 0;
    params_.Write("FR", {"1", "1"});
  });
}

void DriveEngine::Sl(const CommandLine&) { StartProcedure("SL"); }

void DriveEngine::Np(const CommandLine&) {
  StartProcedure("NP", [this] { StoreSubPeriods(status_, params_); });
}

void DriveEngine::Cl(const CommandLine&) {
  StartProcedure("CL", [this] { StoreCalibration(status_, x_um_, y_um_, params_); });
}

void DriveEngine::Move(const CommandLine& c) {
  if (c.args.empty() || c.args.size() > 2) return ReplyUnknown();
  const std::optional<double> x = NumberValue(c.args[0]);
  const std::optional<double> y = c.args.size() > 1 ? NumberValue(c.args[1]) : 0.0;
  if (!x || !y) return ReplyUnknown();
  const std::array<double, 2> from = {x_um_, y_um_};
  if (c.keyword == "PR") {
    x_um_ += *x;
    y_um_ += *y;
  } else {
    x_um_ = *x;
    if (c.args.size() > 1) y_um_ = *y;
  }
  // A move records as "CB" does; one whose record the drive refuses moves all the same.
  (void)capture_->Start(params_, from, {x_um_, y_um_}, now_ms_);
  Reply("");
}

void DriveEngine::Positions(const CommandLine& c) {
  if (!c.args.empty()) return ReplyUnknown();
  if (c.keyword == "DD") {
    Reply(" " + Whole(x_um_) + " " + Whole(y_um_));
  } else if (status_.fixed_signals) {
    Reply(FixedSignalsAnswer(*status_.fixed_signals));
  } else {
    // Six raw sensor signals; each value is followed by a blank.
    std::string answer;
    for (int i = 0; i < 6; ++i) answer += " " + Whole(SensorWave(i, x_um_, x_um_, y_um_));
    Reply(answer + " ");
  }
}

void DriveEngine::Fixed(const CommandLine& c) {
  if (c.keyword == "DE") return Reply(ErrorCodesAnswer(status_));
  if (c.keyword == "BF" && c.args.size() == 1 && c.args[0] == "0") ResetErrorCodes(status_);
  Reply("");
}

void DriveEngine::CaptureStart(const CommandLine&) {
  if (!capture_->Start(params_, {x_um_, y_um_}, {x_um_, y_um_}, now_ms_)) return ReplyUnknown();
  Reply("");
}

// The block follows the echo of "O", which is its unexamined first byte.
void DriveEngine::CaptureOut(const CommandLine& c) {
  if (!c.args.empty()) return ReplyUnknown();
  std::string text = capture_->Block(now_ms_);
  const bool silent = capture_->Faults().silent_after.has_value();
  if (!faults_.drop_prompt && !silent) text += '>';
  EmitAnswer(std::move(text));
}

void DriveEngine::TableRead(const CommandLine& c) {
  long first = 0, count = 0;
  if (c.args.size() != 2 || !ParseCount(c.args[0], &first) || !ParseCount(c.args[1], &count))
    return ReplyUnknown();
  const auto values = tables_->Read(CompensationTables::TableOf(c.keyword), first, count);
  if (!values) return ReplyUnknown();
  Reply(*values);
}

// The announce and every value line, the last one included, are answered
// without a prompt: the host sends its next line (or the "WE" after the last
// one) as soon as the line end arrives, and a prompt still on its way would
// end that next exchange's wait early with an empty reply.
void DriveEngine::TableWrite(const CommandLine& c) {
  long first = 0, count = 0;
  if (c.args.size() != 2 || !ParseCount(c.args[0], &first) || !ParseCount(c.args[1], &count) ||
      !tables_->BeginUpload(CompensationTables::TableOf(c.keyword), first, count))
    return ReplyUnknown();
  if (count > 0) state_ = State::kTableInput;
  ReplyLine("");
}

void DriveEngine::TableValues(const CommandLine& c) {
  if (!tables_->TakeValues(c.args)) {
    state_ = State::kCommand;
    return ReplyUnknown();
  }
  if (!tables_->Uploading()) state_ = State::kCommand;
  ReplyLine("");
}

// --- Boot monitor ----------------------------------------------------------

void DriveEngine::MonitorId(const CommandLine&) { Reply(" " + config_.monitor_id); }

void DriveEngine::MonitorVer(const CommandLine&) { Reply(" " + config_.monitor_id); }

// "EF n": erase room for an image of exactly n bytes.
void DriveEngine::EraseFlash(const CommandLine& c) {
  long length = 0;
  if (c.args.size() != 1 || !ParseCount(c.args[0], &length) || length < 1 ||
      length > static_cast<long>(config_.flash_capacity))
    return ReplyUnknown();
  erased_length_ = 0;
  state_ = State::kErasing;
  busy_line_typed_ = false;
  Schedule(now_ms_ + config_.erase_ms, [this, length] {
    state_ = State::kCommand;
    erased_length_ = static_cast<std::uint32_t>(length);
    Reply("");
  });
}

// "PF": the next n bytes on the line are the image, taken raw and unechoed;
// the answer (CR LF and the prompt) follows the last byte.
void DriveEngine::ProgramFlash(const CommandLine& c) {
  if (!c.args.empty() || erased_length_ == 0) return ReplyUnknown();
  flash_data_.clear();
  state_ = State::kFlashData;
  after_cr_ = false;  // an LF right after "PF" CR is the image's first byte
}

}  // namespace kerv_sim
