/*
 * Checks that controls can be created by class name while a registration object for that name is
 * alive. A factory makes a Lamp carrying a number, which tells the tests whose factory ran, and a
 * recording site shows that calls made through the control reach its host.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/control_registry.h"
#include "platform/ui/testing/test_app.h"

namespace {

using namespace platform::ui;

class Lamp : public Control {
 public:
  Lamp(QWidget* parent, ControlSite& site, int kind) : Control(parent, site), kind(kind) {}
  void InitProperties() override {}
  void ReadProperties(const PropertyBag&) override {}
  void WriteProperties(PropertyBag&) const override {}
  int kind;
};

// The returned factory holds its own copy of kind, so it stays valid after this call.
ControlFactory LampFactory(int kind) {
  return [kind](QWidget* parent, ControlSite& site) { return new Lamp(parent, site, kind); };
}

class RecordingSite : public ControlSite {
 public:
  FontSpec AmbientFont() const override { return {.name = "Host", .size = 8}; }
  void PropertyChanged(std::string_view p) override { changed.emplace_back(p); }
  std::vector<std::string> changed;
};

TEST(ControlRegistry, HostsCreateRegisteredClassesByNameWithoutRegardToCase) {
  test_support::TestApp();
  ControlClassRegistration lamp("Lamps.Lamp", LampFactory(1));
  ASSERT_TRUE(lamp.registered());

  QWidget host;
  // The host is the parent and deletes the control, so the test must not delete it.
  auto* created = dynamic_cast<Lamp*>(CreateControl("lamps.LAMP", &host));
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->parent(), &host);
  EXPECT_EQ(&created->Site(), &ControlSite::Default());

  EXPECT_EQ(CreateControl("Lamps.Missing", &host), nullptr);
}

TEST(ControlRegistry, TheFirstLibraryKeepsANameAndUnloadingRemovesIt) {
  test_support::TestApp();
  {
    ControlClassRegistration first("Lamps.Lamp", LampFactory(1));
    // Differs only in case, so it counts as a duplicate and is refused; kind 1 below shows the
    // first factory stayed in place.
    ControlClassRegistration second("LAMPS.lamp", LampFactory(2));
    EXPECT_TRUE(first.registered());
    EXPECT_FALSE(second.registered());
    std::unique_ptr<Control> made(CreateControl("Lamps.Lamp"));
    EXPECT_EQ(dynamic_cast<Lamp&>(*made).kind, 1);
  }
  // Both registrations ended with the block above, so the name is free again.
  EXPECT_EQ(CreateControl("Lamps.Lamp"), nullptr);
}

TEST(ControlRegistry, TheHostsSiteReachesTheControl) {
  test_support::TestApp();
  ControlClassRegistration lamp("Lamps.Lamp", LampFactory(1));
  // Declared before the control so that it is destroyed after it.
  RecordingSite site;
  std::unique_ptr<Control> made(CreateControl("Lamps.Lamp", nullptr, &site));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->Site().AmbientFont().name, "Host");
  made->Site().PropertyChanged("Caption");
  EXPECT_EQ(site.changed, std::vector<std::string>{"Caption"});
}

}  // namespace
