/*
 * Keeps settings as text through QSettings, below the Properties group; each call opens its own
 * QSettings object, and a write is followed by a check whose result goes to the caller.
 */
#include "drivara2_host/settings_store.h"

#include <QSettings>

namespace drivara2 {
namespace {
constexpr const char* kApplication = "Drivara2";
QString KeyPath(const std::string& key) { return "Properties/" + QString::fromStdString(key); }
}  // namespace

// A key that was never stored gives empty text.
std::string QtSettingsStore::Get(const std::string& key) const {
  QSettings settings(kApplication, kApplication);
  return settings.value(KeyPath(key)).toString().toStdString();
}

std::optional<std::string> QtSettingsStore::Set(const std::string& key, const std::string& value) {
  QSettings settings(kApplication, kApplication);
  settings.setValue(KeyPath(key), QString::fromStdString(value));
  return check_.After(settings);
}

}  // namespace drivara2
