/*
 * Turns a failed settings save into a message for the first failure of a run; a later success
 * allows the next failure to be reported.
 */
#include "platform/settings_write_check.h"

#include <QSettings>

namespace platform {

std::optional<std::string> SettingsWriteCheck::After(QSettings& settings) {
  // QSettings buffers changes, so the status tells about the write only after a sync.
  settings.sync();
  const QSettings::Status status = settings.status();
  if (status == QSettings::NoError) {
    failure_reported_ = false;
    return std::nullopt;
  }
  if (failure_reported_) return std::nullopt;
  failure_reported_ = true;
  const char* why = status == QSettings::AccessError ? "the file cannot be written" : "the file is malformed";
  return "The settings could not be saved to " + settings.fileName().toStdString() + ": " + why;
}

}  // namespace platform
