/*
 * Checks the button's properties along three routes: direct puts, a property bag written and read
 * back, and stored layouts as a host would hand them over. The fixture supplies button_ and site_,
 * whose changed list records the names reported to the host; tests that load stored properties
 * create further buttons by class name. Caption, colours and font belong to three faces, so a bag
 * holds three equal entries for each of them, while a put still counts as one change. A new button
 * starts from its design values, but a button that loads an empty bag takes the property defaults
 * instead.
 */
#include <QLabel>

#include "button_fixture.h"

namespace {

using namespace buttara_test;
using platform::ui::FontSpec;
using platform::ui::OleColor;
using platform::ui::PropertyBag;
using platform::ui::PropertyEntry;

// This is the design font. It differs from the property default, MS Sans Serif 8, and is therefore
// written to the bag.
const FontSpec kArial9Bold{.name = "Arial", .size = 9, .bold = true};

// Keeps order and duplicates, so a comparison also catches a missing repeat or two properties
// stored in the wrong order.
std::vector<std::string> Names(const PropertyBag& bag) {
  std::vector<std::string> names;
  for (const auto& e : bag.Entries()) names.push_back(e.name);
  return names;
}

// The expected list holds exactly one name per put. A caption that reaches three faces must
// therefore notify once, and SetFontBold must report FontBold without a further Font. Puts that
// clear a flag notify too.
TEST_F(ButtonTest, EveryPutNotifiesTheHostUnderItsOwnName) {
  const struct {
    std::function<void(picCommand&)> put;
    const char* name;
  } cases[] = {
      {[](picCommand& b) { b.SetEnabled(true); }, "Enabled"},
      {[](picCommand& b) { b.SetCaption("Run"); }, "Caption"},
      {[](picCommand& b) { b.SetPicRed(false); }, "picRed"},
      {[](picCommand& b) { b.SetPicBlue(false); }, "picBlue"},
      {[](picCommand& b) { b.SetPicGray(true); }, "picGray"},
      {[](picCommand& b) { b.SetBackColor(OleColor{0x00FFFFFF}); }, "BackColor"},
      {[](picCommand& b) { b.SetFont(kArial9Bold); }, "Font"},
      {[](picCommand& b) { b.SetFontBold(false); }, "FontBold"},
      {[](picCommand& b) { b.SetForeColor(OleColor{0x000000FF}); }, "ForeColor"},
  };
  for (const auto& c : cases) {
    // The cases share one button and one site, so the names left by the previous put have to go
    // first.
    site_.changed.clear();
    c.put(*button_);
    EXPECT_EQ(site_.changed, std::vector<std::string>{c.name});
  }
}

TEST_F(ButtonTest, PutsReachAllThreeFacesAndTheirCaptions) {
  button_->SetCaption("Continue");
  button_->SetFont({.name = "Arial", .size = 12, .italic = true});
  // Put after SetFont, whose spec leaves bold off: the font read back below must combine this flag
  // with the size and italic given there.
  button_->SetFontBold(true);
  // OLE colours hold blue, green and red from the high byte down, so 0x00FFFF00 is blue 255, green
  // 255, red 0, which QColor takes as (0, 255, 255).
  button_->SetForeColor(OleColor{0x00FFFF00});  // cyan
  button_->SetBackColor(OleColor{0x0000FF00});  // green
  EXPECT_EQ(button_->Caption(), "Continue");
  EXPECT_EQ(button_->Font(), (FontSpec{.name = "Arial", .size = 12, .bold = true, .italic = true}));
  EXPECT_TRUE(button_->FontBold());
  EXPECT_EQ(button_->ForeColor(), OleColor{0x00FFFF00});
  EXPECT_EQ(button_->BackColor(), OleColor{0x0000FF00});
  // Hidden faces are checked as well, since grab() renders a pane whether or not it is the one on
  // show. Pixel (72, 32) is the bottom right corner of a 73 by 33 pane, outside the picture.
  for (const Face face : buttara::kFaces) {
    const QLabel* label = button_->CaptionLabel(face);
    EXPECT_EQ(label->text(), "Continue");
    EXPECT_TRUE(label->font().bold());
    EXPECT_TRUE(label->font().italic());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 255, 255));
    // The strip beside the picture shows the back colour.
    EXPECT_EQ(button_->FacePane(face)->grab().toImage().pixelColor(72, 32), QColor(0, 255, 0));
  }
}

TEST_F(ButtonTest, ANewInstanceShowsItsDesignAndStoresWhatDiffersFromTheDefaults) {
  EXPECT_EQ(button_->Caption(), "Parameter");
  EXPECT_EQ(button_->Font(), kArial9Bold);
  EXPECT_FALSE(button_->Enabled());
  PropertyBag bag;
  button_->WriteProperties(bag);
  // Colours, flags and Enabled equal their defaults and are left out.
  const std::vector<PropertyEntry> expected = {
      {"Caption", "Parameter"}, {"Caption", "Parameter"}, {"Caption", "Parameter"},
      {"Font", kArial9Bold},    {"Font", kArial9Bold},    {"Font", kArial9Bold},
      {"FontBold", true},       {"FontBold", true},       {"FontBold", true},
  };
  // Vector equality compares count and order as well as values, so an extra entry for a property
  // still at its default fails here.
  EXPECT_EQ(bag.Entries(), expected);
}

TEST_F(ButtonTest, StoredPropertiesRoundTripInTheirOrderAndALoadedButtonShowsBlue) {
  button_->SetEnabled(true);
  button_->SetCaption("ADD");
  button_->SetPicRed(true);
  button_->SetPicBlue(true);
  // Gray is the last flag set before saving. The loaded button must show blue all the same, so
  // loading restores the flags without replaying the puts that switch faces.
  button_->SetPicGray(true);
  button_->SetBackColor(OleColor{0x00FFFFFF});
  button_->SetFont({.name = "Arial", .size = 10});
  button_->SetFontBold(true);
  button_->SetForeColor(OleColor{0x000000FF});
  PropertyBag saved;
  button_->WriteProperties(saved);
  EXPECT_EQ(Names(saved), (std::vector<std::string>{"Enabled", "Caption", "Caption", "Caption", "picRed", "picBlue",
                                                    "picGray", "BackColor", "BackColor", "BackColor", "Font", "Font",
                                                    "Font", "FontBold", "FontBold", "FontBold", "ForeColor",
                                                    "ForeColor", "ForeColor"}))
      << "15 entries, the repeated ones once per face";

  // The host is declared before the button so that it is destroyed after it. The other way round,
  // the host would delete its child and the unique_ptr would delete it again.
  QWidget host;
  std::unique_ptr<picCommand> loaded(
      dynamic_cast<picCommand*>(platform::ui::CreateControl("Project1.picCommand", &host, &site_)));
  loaded->ReadProperties(saved);
  // isVisibleTo() asks whether the pane would show if the button were shown. The host stays hidden
  // here, so isVisible() would be false for the blue pane too.
  EXPECT_TRUE(loaded->FacePane(Face::Blue)->isVisibleTo(loaded.get()));
  EXPECT_FALSE(loaded->FacePane(Face::Gray)->isVisibleTo(loaded.get()));
  EXPECT_FALSE(loaded->FacePane(Face::Red)->isVisibleTo(loaded.get()));
  EXPECT_TRUE(loaded->picGray());
  EXPECT_TRUE(loaded->picRed());
  EXPECT_TRUE(loaded->Enabled());
  EXPECT_EQ(loaded->CaptionLabel(Face::Blue)->text(), "ADD");
  EXPECT_EQ(loaded->CaptionLabel(Face::Blue)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  PropertyBag again;
  // Writing the loaded button again catches a property that was stored but dropped or altered on
  // reading.
  loaded->WriteProperties(again);
  EXPECT_EQ(again.Entries(), saved.Entries());
}

// Property names and the class name are given in lower case, so both lookups must ignore case. The
// empty layout yields the caption "TEST", not the design's "Parameter", which shows that reading
// replaces the design values with defaults for whatever is absent.
TEST_F(ButtonTest, LayoutsAsTheOperatorProgramStoresThem) {
  const struct {
    const char* name;
    PropertyBag layout;
    const char* caption;
    OleColor back;
    FontSpec font;
    bool gray_flag;
  } cases[] = {
      {"LowerCaseNamesWithExtents",
       {{"_extentx", 1931}, {"_extenty", 873}, {"caption", "ADD"}, {"caption", "ADD"}, {"caption", "ADD"},
        {"backcolor", OleColor{0x00FFFFFF}}, {"backcolor", OleColor{0x00FFFFFF}},
        {"backcolor", OleColor{0x00FFFFFF}}, {"font", kArial9Bold}, {"font", kArial9Bold}, {"font", kArial9Bold},
        {"fontbold", true}, {"fontbold", true}, {"fontbold", true}},
       "ADD", OleColor{0x00FFFFFF}, kArial9Bold, false},
      {"NothingStoredGivesTheDefaults", {}, "TEST", OleColor{0x8000000F}, {.name = "MS Sans Serif", .size = 8},
       false},
      {"StoredGrayFlagStillLoadsBlue", {{"picgray", true}}, "TEST", OleColor{0x8000000F},
       {.name = "MS Sans Serif", .size = 8}, true},
  };
  for (const auto& c : cases) {
    // A fresh button per case keeps values read in one case from passing for defaults in the next.
    // The host again has to outlive the button.
    QWidget host;
    std::unique_ptr<picCommand> b(
        dynamic_cast<picCommand*>(platform::ui::CreateControl("project1.piccommand", &host, &site_)));
    b->ReadProperties(c.layout);
    EXPECT_EQ(b->Caption(), c.caption) << c.name;
    EXPECT_EQ(b->BackColor(), c.back) << c.name;
    EXPECT_EQ(b->Font(), c.font) << c.name;
    EXPECT_EQ(b->picGray(), c.gray_flag) << c.name;
    EXPECT_TRUE(b->FacePane(Face::Blue)->isVisibleTo(b.get())) << c.name;
    EXPECT_FALSE(b->FacePane(Face::Gray)->isVisibleTo(b.get())) << c.name;
  }
}

TEST_F(ButtonTest, InitPropertiesClearsTheFlagsAndKeepsTheDesign) {
  // The flags are raised first, so that the checks below see them being cleared and not merely
  // still at their starting values.
  button_->SetEnabled(true);
  button_->SetPicBlue(true);
  button_->SetPicRed(true);
  button_->InitProperties();
  EXPECT_FALSE(button_->Enabled());
  EXPECT_FALSE(button_->picBlue());
  EXPECT_FALSE(button_->picRed());
  EXPECT_EQ(button_->Caption(), "Parameter");
}

TEST(ButtonClass, HostsCreateItByClassNameAtTheNewInstanceSize) {
  platform::ui::test_support::TestApp();
  // The host owns the created button as its Qt parent, so nothing here deletes it. At 71 by 34 the
  // instance cuts two columns off a 73 by 33 face and leaves one row below it uncovered.
  QWidget host;
  auto* created = platform::ui::CreateControl(buttara::kPicCommandClassName, &host);
  ASSERT_NE(dynamic_cast<picCommand*>(created), nullptr);
  EXPECT_EQ(created->size(), QSize(71, 34));
  // The faces keep their design size: the instance clips them.
  EXPECT_EQ(dynamic_cast<picCommand*>(created)->FacePane(Face::Blue)->geometry(), QRect(0, 0, 73, 33));
}

}  // namespace
