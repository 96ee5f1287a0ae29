#pragma once
// The per-user store of the port settings: keys "Settings" and "CommPort" in
// the section "Properties" of the application "Drivara2". A missing key reads
// as the empty text.
#include <map>
#include <string>

namespace drivara2 {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual std::string Get(const std::string& key) const = 0;
  virtual void Set(const std::string& key, const std::string& value) = 0;
};

// The user's store (QSettings of the application "Drivara2", group
// "Properties").
class QtSettingsStore final : public SettingsStore {
 public:
  std::string Get(const std::string& key) const override;
  void Set(const std::string& key, const std::string& value) override;
};

// A store in memory, for tests.
class MemorySettingsStore final : public SettingsStore {
 public:
  std::string Get(const std::string& key) const override {
    const auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
  }
  void Set(const std::string& key, const std::string& value) override { values[key] = value; }
  std::map<std::string, std::string> values;
};

}  // namespace drivara2
