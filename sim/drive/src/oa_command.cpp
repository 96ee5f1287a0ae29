/*
 * Registers "OA" as an extension command. Its two values live in a shared array owned by the
 * handler, keep their typed text and change only when both arguments are numbers.
 */
#include "oa_command.h"

#include <array>
#include <memory>

namespace kerv_sim {

void AddOaCommand(DriveEngine& engine) {
  auto values = std::make_shared<std::array<std::string, 2>>(std::array<std::string, 2>{"0", "0"});
  engine.AddCommand("OA", [values](DriveEngine& drive, const CommandLine& c) {
    if (c.args.empty()) return drive.Reply(" " + (*values)[0] + " " + (*values)[1]);
    if (c.args.size() != 2 || !IsNumber(c.args[0]) || !IsNumber(c.args[1])) return drive.ReplyUnknown();
    *values = {c.args[0], c.args[1]};
    drive.Reply("");
  });
}

}  // namespace kerv_sim
