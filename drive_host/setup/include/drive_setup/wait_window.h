#pragma once
// The property that marks a top-level window as a wait's own (a busy dialog,
// the capture's wait, a page whose Stop ends its poll): it takes input while
// the tuning host waits on the drive.
namespace drivara2 {

inline constexpr const char* kWaitWindowProperty = "drivara2WaitWindow";

}  // namespace drivara2
