#pragma once
// Entries of the homing engine the cycle calls. The engine itself comes with
// the homing commands; until then nothing homes and these do nothing.
namespace pelmor {

inline void HomingAbortStart() {}
// True while a homing abort is still winding down (it runs instead of the reset).
inline bool HomingAbortStep() { return false; }
inline void HomingCycle() {}
inline void HomingReset() {}

}  // namespace pelmor
