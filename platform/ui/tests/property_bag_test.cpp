/*
 * Checks that a property bag stores just the values that differ from their defaults and falls back
 * to the reader's default when no usable entry exists. Writing and reading therefore both take a
 * default, and the two need not agree. Lookups ignore case, take the first match and require the
 * stored type to be the one asked for.
 */
#include <gtest/gtest.h>

#include "platform/ui/property_bag.h"

namespace {

using namespace platform::ui;

TEST(PropertyBag, EntriesEqualToTheirDefaultAreNotStored) {
  PropertyBag bag;
  bag.Write("Enabled", false, false);
  bag.Write("Caption", std::string("ADD"), std::string("TEST"));
  // Writing the default neither replaces nor removes the earlier "ADD", which the expected entries
  // still hold.
  bag.Write("Caption", std::string("TEST"), std::string("TEST"));
  bag.Write("BackColor", OleColor{0x00FFFFFF}, OleColor{0x8000000F});
  bag.Write("Font", FontSpec{.name = "Arial", .size = 9}, FontSpec{.name = "Arial", .size = 9});
  bag.Write("FontBold", true, false);
  const std::vector<PropertyEntry> expected = {
      {"Caption", std::string("ADD")}, {"BackColor", OleColor{0x00FFFFFF}}, {"FontBold", true}};
  EXPECT_EQ(bag.Entries(), expected);

  EXPECT_FALSE(bag.Read("Enabled", false));
  // The font equalled its default when written and was left out, so the default given here comes
  // back.
  EXPECT_EQ(bag.Read("Font", FontSpec{.name = "Ambient"}).name, "Ambient");
}

TEST(PropertyBag, ReadsMatchNamesWithoutCaseAndTakeTheFirstEntry) {
  const PropertyBag stored = {{"caption", "ADD"},   {"CAPTION", "SUB"},         {"_extentx", 1931},
                              {"fontbold", true},   {"backcolor", OleColor{0x00FFFFFF}}};
  EXPECT_EQ(stored.Read("Caption", std::string("TEST")), "ADD");
  EXPECT_TRUE(stored.Read("FontBold", false));
  EXPECT_EQ(stored.Read("BackColor", OleColor{0x8000000F}), OleColor{0x00FFFFFF});
  EXPECT_EQ(stored.Read("_ExtentX", 0), 1931);
  EXPECT_EQ(stored.Read("ForeColor", OleColor{0x80000009}), OleColor{0x80000009});
}

TEST(PropertyBag, AnEntryOfAnotherTypeReadsAsTheDefault) {
  // A layout that stored a plain number where a colour belongs.
  const PropertyBag stored = {{"backcolor", 0xFFFFFF}, {"enabled", std::string("yes")}};
  // The integer has a plausible colour value, but its type is not OleColor, so it is not
  // converted.
  EXPECT_EQ(stored.Read("BackColor", OleColor{0x8000000F}), OleColor{0x8000000F});
  EXPECT_FALSE(stored.Read("Enabled", false));
}

}  // namespace
