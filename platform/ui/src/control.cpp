/*
 * Creates controls by class name from one process-wide table guarded by a mutex. A
 * ControlClassRegistration adds its factory when built and removes it when destroyed, so a class
 * can be created only in between. CreateControl finds the factory without regard to case and hands
 * it the caller's site, or the shared default one.
 */
#include "platform/ui/control.h"

#include <QApplication>

#include "platform/ui/control_registry.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace platform::ui {

FontSpec ControlSite::AmbientFont() const { return FromQFont(QApplication::font()); }

void ControlSite::PropertyChanged(std::string_view) {}

ControlSite& ControlSite::Default() {
  static ControlSite site;
  return site;
}

namespace {

std::string Folded(std::string_view name) {
  std::string folded(name);
  std::transform(folded.begin(), folded.end(), folded.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return folded;
}

struct Registry {
  std::mutex mutex;
  std::map<std::string, ControlFactory> classes;  // by folded class name
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

ControlClassRegistration::ControlClassRegistration(std::string class_name, ControlFactory factory)
    : class_name_(Folded(class_name)) {
  auto& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  // emplace leaves an existing entry alone: the first registration of a name wins, and a refused
  // duplicate must not erase it later.
  registered_ = registry.classes.emplace(class_name_, std::move(factory)).second;
}

ControlClassRegistration::~ControlClassRegistration() {
  if (!registered_) return;
  auto& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.classes.erase(class_name_);
}

Control* CreateControl(std::string_view class_name, QWidget* parent, ControlSite* site) {
  ControlFactory factory;
  {
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto it = registry.classes.find(Folded(class_name));
    if (it == registry.classes.end()) return nullptr;
    // Copied so that the factory runs with the lock released; one that creates further controls
    // would otherwise lock this non-recursive mutex twice.
    factory = it->second;
  }
  return factory(parent, site ? *site : ControlSite::Default());
}

}  // namespace platform::ui
