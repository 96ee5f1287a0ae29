// Pictures of what the operator sees, left in the build tree's screenshot
// folder: the test window and a button of design size on each face.
#include <QImage>

#include "button_fixture.h"
#include "buttara/face_pictures.h"
#include "form1.h"

namespace {

using namespace buttara_test;
using platform::ui::test_support::SaveWidgetPng;

// TestApp() comes first because Qt needs its application object before pictures and widgets are
// made. The red picture is two pixels narrower than the others, which is why the next test carries
// a width per face.
TEST(Pictures, FacePicturesHaveTheirDesignSizes) {
  platform::ui::test_support::TestApp();
  EXPECT_EQ(buttara::FacePicture(Face::Blue).size(), QSize(70, 30));
  EXPECT_EQ(buttara::FacePicture(Face::Gray).size(), QSize(70, 30));
  EXPECT_EQ(buttara::FacePicture(Face::Red).size(), QSize(68, 30));
}

TEST_F(ButtonTest, EachFaceAtDesignSizeShowsItsPictureBesideAStripOfBackColour) {
  const QColor back = platform::ui::ToQColor(button_->BackColor(), button_->palette());
  // picture_width is also the x of the first column right of the picture: a 70 pixel picture fills
  // columns 0 to 69, so column 70 belongs to the strip.
  const struct {
    const char* file;
    std::function<void()> show;
    int picture_width;
  } faces[] = {
      {"button_control/face_blue.png", [&] { button_->SetPicBlue(true); }, 70},
      {"button_control/face_gray.png", [&] { button_->SetPicGray(true); }, 70},
      {"button_control/face_red.png", [&] { button_->SetPicRed(true); }, 68},
  };
  std::vector<QImage> images;
  // The same button is used throughout and no flag is cleared between faces, so the flag set last
  // has to win.
  for (const auto& f : faces) {
    f.show();
    const auto file = SaveWidgetPng(*button_, f.file);
    ASSERT_FALSE(file.empty()) << f.file;
    const QImage image(QString::fromStdString(file.string()));
    ASSERT_EQ(image.size(), QSize(73, 33));
    // The picture is 30 rows high and the button 33, so row 10 crosses the picture and row 31 lies
    // below it.
    EXPECT_EQ(image.pixelColor(f.picture_width, 10), back) << f.file << ": strip right of the picture";
    EXPECT_EQ(image.pixelColor(10, 31), back) << f.file << ": strip below the picture";
    EXPECT_NE(image.pixelColor(f.picture_width / 2, 3), back) << f.file << ": the picture itself";
    images.push_back(image);
  }
  EXPECT_NE(images[0].pixelColor(35, 3), images[1].pixelColor(35, 3));
  EXPECT_NE(images[1].pixelColor(35, 3), images[2].pixelColor(35, 3));
}

TEST(Pictures, Form1ShowsItsButton) {
  platform::ui::test_support::TestApp();
  buttara::Form1 form;
  // The expected numbers are the designer's twips at 15 to the pixel: 1800/15 = 120, 1500/15 =
  // 100, 1095/15 = 73 and 495/15 = 33 for the button, 4800/15 = 320 and 3600/15 = 240 for the
  // form.
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_NE(form.picCommand1, nullptr);
  EXPECT_EQ(form.picCommand1->Caption(), "Parameter");
  EXPECT_EQ(form.picCommand1->geometry(), QRect(120, 100, 73, 33));
  const auto file = SaveWidgetPng(form, "button_control/Form1.png");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(QImage(QString::fromStdString(file.string())).size(), QSize(320, 240));
}

}  // namespace
