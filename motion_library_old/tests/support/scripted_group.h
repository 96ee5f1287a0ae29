#pragma once
// A group step that pushes scripted pulse records, one per pass, as the
// planner would.
#include <vector>

#include "codes.h"

namespace pelmor::test {

struct ScriptedRecords {
  std::vector<PulseRecord> records;
  std::size_t next = 0;
  int group = 0;
};

// Installs the script for its group; every other group takes requests only.
void InstallScript(ScriptedRecords* script);
PulseRecord Pulses(std::int32_t x, std::int32_t y = 0, std::int32_t z = 0);

}  // namespace pelmor::test
