#pragma once
// How the simulated drive behaves: its firmware texts, the durations and
// outcomes of its long procedures, its flash, and the faults it injects.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace kerv_sim {

// How a procedure ends. The reply carries the outcome's text after the echo.
enum class Outcome {
  kOk,           // " OK"
  kBad,          // " bad"
  kErr,          // " Err"
  kSensorFault,  // " - Not correct Hall sensor signales ! "
};

// A text that replaces the outcome's when set.
struct AnswerText {
  bool set = false;
  std::string text;
  static AnswerText Of(std::string t) { return {true, std::move(t)}; }
};

struct ProcedureSetting {
  ProcedureSetting(std::uint32_t duration = 0, Outcome end = Outcome::kOk) : duration_ms(duration), outcome(end) {}
  std::uint32_t duration_ms = 0;
  Outcome outcome = Outcome::kOk;
  // The text answered at the end instead of the outcome's text (the outcome
  // still decides what the procedure changes).
  AnswerText answer;
  // The text answered when a bare CR aborts the procedure, instead of " bad"
  // (close loop) or " Err" (the others).
  AnswerText abort_answer;
};

// Procedures answered only at their end: close loop "FX 1" (named "FX1"),
// homing "GS", alignment "SL", alignment data "NP", calibration "CL".
std::map<std::string, ProcedureSetting> DefaultProcedures();

struct FaultInjection {
  bool mute = false;                 // nothing is sent, not even the echo
  std::uint32_t reply_delay_ms = 0;  // the answer after the echo comes this much later
  bool garble = false;               // the answer's characters are corrupted (never into ">")
  bool drop_prompt = false;          // answers end without ">"
  std::string extra_before_prompt;   // printed between an answer and its prompt
  std::string extra_after_prompt;    // printed after the prompt, unsolicited
};

struct DriveConfig {
  // Parameter file in the host's text format, read at start-up and written by
  // "WE"; empty: the built-in table, and "WE" keeps it in memory only.
  std::string parameter_file;
  std::string version = "2.13";                            // answer to "VER"
  std::string version_line = "KERV-2 main firmware 2.13";  // second line of "VER2"
  std::string monitor_id = "KERV boot monitor 1.02";       // boot monitor's answer to "ID"
  std::map<std::string, ProcedureSetting> procedures = DefaultProcedures();
  std::uint32_t erase_ms = 200;                // boot monitor flash erase
  std::uint32_t flash_capacity = 512 * 1024;   // largest "EF" length accepted
  // Counting direction of the X1, X2 and Y position sensors as mounted; a
  // "DR" reading is the position times this times the drive's own sign for
  // the sensor (PX elements 1 to 3).
  std::array<int, 3> sensor_direction = {1, 1, 1};
  // How far the sub-period values the drive reports to "FF" after its
  // alignment ("SL") lie from its sub-period group (NPS), per sensor.
  std::array<double, 3> sub_period_offset = {0, 0, 0};
  bool start_in_boot_monitor = false;
};

}  // namespace kerv_sim
