#pragma once
// A per-user settings store (QSettings) written and then looked at: Qt keeps
// a failed write to itself until the status is asked for, so a store that
// cannot be written (a read-only or full disk, a file in the way) would go
// unnoticed. The check syncs the store and reports a failure once, until a
// write succeeds again.
#include <optional>
#include <string>

class QSettings;

namespace platform {

class SettingsWriteCheck {
 public:
  // After writing to `settings`: syncs it and looks at its status. The text
  // to report the first time a write fails ("The settings could not be saved
  // to <file>: <why>"); nothing while it keeps failing, or when it succeeded.
  std::optional<std::string> After(QSettings& settings);

 private:
  bool failure_reported_ = false;
};

}  // namespace platform
