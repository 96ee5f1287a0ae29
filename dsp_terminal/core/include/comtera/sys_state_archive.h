#pragma once
// "Sysstate.ini": the binary file of every CSysState item in a fixed order,
// little-endian, without header, version or padding. Texts carry a length
// prefix (one byte below 255; 0xFF and a u16 up to 65533; 0xFF, 0xFFFF and a
// u32 beyond), fonts are 60-byte LOGFONTs, curve records 63 bytes each.
#include <filesystem>
#include <functional>
#include <string>

#include "comtera/sys_state.h"

namespace platform::ui {
class MessageService;
}

namespace comtera {

// "Sysstate.ini" in the program's folder of the user's configuration
// ($XDG_CONFIG_HOME/comtera, or ~/.config/comtera).
std::filesystem::path DefaultSysStateFile();

// The whole file's bytes for a state.
std::string EncodeSysState(const CSysState& state);

enum class DecodeOutcome { kComplete, kCutShort };

// Reads the items in file order into *state. Items before a damaged or
// missing one keep what was read; those after keep what they held. Item 25
// (Symbol end-of-line 0xa) becomes 0 once the terminal font has been read.
DecodeOutcome DecodeSysState(const std::string& bytes, CSysState* state);

enum class LoadResult { kLoaded, kFileMissing, kReadError };
// kNotRegular: the name holds something else than a regular file (or a link
// to one), which is left as it is.
enum class SaveResult { kSaved, kCannotCreate, kWriteError, kNotRegular };

// Where load and save report: the message service and the History bar.
struct SysStateReporter {
  platform::ui::MessageService* messages = nullptr;
  // Adds one History line (may be empty: no History yet).
  std::function<void(const std::string&)> history;
};

// Load at start-up: reads the file, reports as the program does, applies
// the defaults after a failure, the range check and the parallel-port
// registers after a full read.
LoadResult LoadSysState(const std::filesystem::path& file, CSysState* state,
                        const SysStateReporter& report);

// Save at exit: the file is written to a temporary name and renamed over the
// old one, so a failed save leaves the previous file whole. A link is written
// through and kept; a name that holds no regular file is not replaced.
SaveResult SaveSysState(const std::filesystem::path& file, const CSysState& state,
                        const SysStateReporter& report);

}  // namespace comtera
