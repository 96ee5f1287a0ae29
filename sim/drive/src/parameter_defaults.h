#pragma once
#include <vector>

namespace kerv_sim {

struct GroupDefault {
  const char* keyword;
  const char* values;  // blank-separated; their number is the group's size
};

// In file order: the host's standard list, then the stand-alone groups.
const std::vector<GroupDefault>& GroupDefaults();

}  // namespace kerv_sim
