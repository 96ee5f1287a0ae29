/*
 * Carries the settings between a Settings object and a profile file. Both directions walk
 * ParameterKeys() and reach each variable through WithField, so a key added to that table is read
 * and written without a change here. Reading starts from the defaults and replaces only what the
 * file gives in usable form; writing stops at the first error.
 */
#include <cstdlib>

#include "movanta/settings.h"
#include "number_text.h"
#include "platform/private_profile.h"

namespace movanta {
namespace {

// Joins the call operators of several lambdas into one object, so that std::visit picks the lambda
// by the kind of field.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// The variable behind a key, handed to the visitor as a reference.
template <class S, class Visit>
void WithField(S& settings, const ParameterKey::Field& field, Visit&& visit) {
  std::visit(Overloaded{
                 [&](auto Settings::*member) { visit(settings.*member); },
                 [&](const ParameterKey::PerAxis<double>& p) { visit((settings.*p.array)[p.axis]); },
                 [&](const ParameterKey::PerAxis<std::int16_t>& p) { visit((settings.*p.array)[p.axis]); },
             },
             field);
}

std::string Text(double value) { return FormatNumber(value); }
std::string Text(std::int32_t value) { return FormatNumber(value); }

// The pointer only carries the type and is null, so it must not be dereferenced. A double keeps
// its fraction through this overload; other types go to the template and are rounded.
std::optional<double> Parse(std::string_view text, double*) { return ParseNumber(text); }
template <class T>
std::optional<T> Parse(std::string_view text, T*) {
  return ParseWhole<T>(text);
}

}  // namespace

// XDG_CONFIG_HOME counts only as an absolute path, then HOME is tried. With neither, base stays
// empty and the result is relative to the working directory.
std::filesystem::path DefaultParameterFile() {
  std::filesystem::path base;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
    base = config;
  } else if (const char* home = std::getenv("HOME"); home && home[0] != '\0') {
    base = std::filesystem::path(home) / ".config";
  }
  return base / "movanta" / "Parameter.txt";
}

Settings ReadParameterFile(const std::filesystem::path& file, std::vector<std::string>* out_of_range,
                           std::error_code* read_error) {
  Settings settings;
  std::error_code error;
  const auto profile = platform::profile::LoadProfile(file, error);
  if (read_error != nullptr) *read_error = error;
  if (!profile) return settings;
  for (const auto& key : ParameterKeys()) {
    const auto text = profile->Get(kParameterSection, key.name);
    if (!text) continue;
    WithField(settings, key.field, [&](auto& value) {
      using T = std::remove_reference_t<decltype(value)>;
      const auto parsed = Parse(*text, static_cast<T*>(nullptr));
      // Leaves only the lambda: the key keeps its default, isn't listed in out_of_range, and the
      // loop goes on.
      if (!parsed) return;
      const auto number = static_cast<double>(*parsed);
      if (key.range && (number < key.range->low || number > key.range->high)) {
        if (out_of_range != nullptr) out_of_range->push_back(key.name);
        return;
      }
      value = *parsed;
    });
  }
  return settings;
}

std::error_code WriteParameterFile(const Settings& settings, const std::filesystem::path& file) {
  std::error_code error;
  if (file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) return error;
  }
  // The keys are set on the loaded profile, not on an empty one, so whatever else it holds is
  // handed to SaveProfile as well.
  auto profile = platform::profile::LoadProfile(file, error);
  if (!profile) return error;
  for (const auto& key : ParameterKeys()) {
    WithField(settings, key.field, [&](const auto& value) {
      // After a failed Set the remaining keys are skipped, and the return below keeps a
      // half-filled profile from being saved.
      if (!error) error = profile->Set(kParameterSection, key.name, Text(value));
    });
  }
  if (error) return error;
  return platform::profile::SaveProfile(file, *profile);
}

}  // namespace movanta
