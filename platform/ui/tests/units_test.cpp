/*
 * Checks the conversions between layout units and the toolkit's own: twips to pixels and back, OLE
 * colours to QColor, and FontSpec to QFont and back. The colour and font tests call TestApp first,
 * so an application exists before they use palettes and fonts.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QPalette>

#include "platform/ui/font_spec.h"
#include "platform/ui/ole_color.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/twips.h"

namespace {

using namespace platform::ui;

// The cases around the half pixel fix the rounding: 7 / 15 = 0.47 gives 0 and 8 / 15 = 0.53 gives
// 1. The negative ones rule out truncation, which would turn -8 into 0, and rounding down, which
// would turn -7 into -1.
TEST(Twips, FifteenTwipsMakeOnePixelRoundedToTheNearest) {
  const struct {
    int twips;
    int pixels;
  } cases[] = {{0, 0}, {15, 1}, {7, 0}, {8, 1}, {22, 1}, {23, 2}, {-8, -1}, {-7, 0},
               {1095, 73}, {1065, 71}, {495, 33}, {510, 34}, {120, 8}, {255, 17}, {11835, 789}};
  for (const auto& c : cases) EXPECT_EQ(TwipsToPixels(c.twips), c.pixels) << c.twips;
  EXPECT_EQ(TwipsRect(120, 360, 1095, 495), QRect(8, 24, 73, 33));
  // This direction keeps fractions: 2.5 * 15 = 37.5.
  EXPECT_DOUBLE_EQ(PixelsToTwips(2.5), 37.5);
}

TEST(OleColors, PlainColoursAreBlueGreenRedAndSystemColoursComeFromThePalette) {
  test_support::TestApp();
  // A palette whose roles are all different tells which role was taken.
  QPalette palette;
  int shade = 10;
  for (auto role : {QPalette::Button, QPalette::HighlightedText, QPalette::ButtonText, QPalette::Base,
                    QPalette::Shadow, QPalette::Text, QPalette::Highlight}) {
    // Button gets (10, 11, 12), HighlightedText (30, 31, 32) and so on up to Highlight at (130,
    // 131, 132), so no two roles share a colour.
    palette.setColor(QPalette::Active, role, QColor(shade, shade + 1, shade + 2));
    shade += 20;
  }
  // Grayed text comes from the disabled group. Its colour differs from active Text, so taking the
  // wrong group would fail.
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(1, 2, 3));

  // With the top bit clear, the low byte is red, the next green and the third blue. With it set,
  // the low byte selects a palette role, and the last two indices, which have no role here, give
  // black.
  const struct {
    std::uint32_t ole;
    QColor expected;
  } cases[] = {
      {0x000000FF, QColor(255, 0, 0)},
      {0x0000FF00, QColor(0, 255, 0)},
      {0x00FF0000, QColor(0, 0, 255)},
      {0x00C0FFC0, QColor(192, 255, 192)},
      {0x8000000F, palette.color(QPalette::Active, QPalette::Button)},           // button face
      {0x80000009, palette.color(QPalette::Active, QPalette::HighlightedText)},  // title bar text
      {0x80000012, palette.color(QPalette::Active, QPalette::ButtonText)},
      {0x80000005, palette.color(QPalette::Active, QPalette::Base)},
      {0x80000006, palette.color(QPalette::Active, QPalette::Shadow)},
      {0x80000008, palette.color(QPalette::Active, QPalette::Text)},
      {0x8000000D, palette.color(QPalette::Active, QPalette::Highlight)},
      {0x80000011, QColor(1, 2, 3)},  // grayed text
      {0x80000019, QColor(Qt::black)},
      {0x800000FF, QColor(Qt::black)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToQColor(OleColor{c.ole}, palette), c.expected) << std::hex << c.ole;
  }
  EXPECT_EQ(Rgb(255, 0, 255), OleColor{0x00FF00FF});
  EXPECT_TRUE(IsSystemColor(kButtonFace));
  EXPECT_FALSE(IsSystemColor(OleColor{0x00FFFFFF}));
}

TEST(Fonts, FontSpecSurvivesTheToolkitFont) {
  test_support::TestApp();
  const FontSpec spec{.name = "Arial", .size = 9, .bold = true, .italic = true, .underline = true,
                      .strikethrough = false};
  const QFont font = ToQFont(spec);
  EXPECT_EQ(font.family(), "Arial");
  EXPECT_DOUBLE_EQ(font.pointSizeF(), 9);
  EXPECT_TRUE(font.bold());
  // The way back must restore each field, including the underline and strikethrough flags not
  // checked above.
  EXPECT_EQ(FromQFont(font), spec);
}

}  // namespace
