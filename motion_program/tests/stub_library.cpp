// A stand-in motion library that lacks most functions: it has only the two
// below, so a binding can show what happens at a missing name.
#include <cstdint>
#include <cstring>

extern "C" __attribute__((visibility("default"))) std::int32_t QMX_GetVersion(char* buffer) {
  std::strcpy(buffer, "stub");
  return 0;
}

extern "C" __attribute__((visibility("default"))) std::int32_t QMX_GetMotionStatus(std::uint16_t) { return 1; }
