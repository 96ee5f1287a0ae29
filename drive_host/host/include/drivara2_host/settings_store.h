#pragma once
// The per-user store of the port settings: keys "Settings" and "CommPort" in
// the section "Properties" of the application "Drivara2". A missing key reads
// as the empty text.
#include <map>
#include <optional>
#include <string>

#include "platform/settings_write_check.h"

namespace drivara2 {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual std::string Get(const std::string& key) const = 0;
  // The text to report when the value could not be stored: once, until a
  // write succeeds again.
  virtual std::optional<std::string> Set(const std::string& key, const std::string& value) = 0;
};

// The user's store (QSettings of the application "Drivara2", group
// "Properties").
class QtSettingsStore final : public SettingsStore {
 public:
  std::string Get(const std::string& key) const override;
  std::optional<std::string> Set(const std::string& key, const std::string& value) override;

 private:
  platform::SettingsWriteCheck check_;
};

// A store in memory, for tests.
class MemorySettingsStore final : public SettingsStore {
 public:
  std::string Get(const std::string& key) const override {
    const auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
  }
  std::optional<std::string> Set(const std::string& key, const std::string& value) override {
    if (!write_failure.empty()) return write_failure;
    values[key] = value;
    return std::nullopt;
  }
  std::map<std::string, std::string> values;
  std::string write_failure;  // when set, writes fail with this text
};

}  // namespace drivara2
