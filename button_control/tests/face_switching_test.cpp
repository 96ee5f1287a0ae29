/*
 * Drives a button with synthetic mouse input and property puts, then compares the faces showing
 * and the events logged. The fixture stamps each log entry with the faces at the moment it
 * arrived, so comparing the strings also proves that the faces switched before the event. The
 * table covers single steps from a given state, and the tests after it cover sequences, event
 * arguments and positions. Each test gets a fixture of its own and so begins with a new blue
 * button.
 */
#include <functional>

#include "button_fixture.h"

namespace {

using namespace buttara_test;

using Step = std::function<void(ButtonTest&, picCommand&)>;

struct SwitchCase {
  const char* name;
  Step start;  // brings the button into a state
  Step act;
  const char* shown;                // faces after the act
  std::vector<std::string> events;  // raised by the act, with the faces showing when each arrived
  friend std::ostream& operator<<(std::ostream& os, const SwitchCase& c) { return os << c.name; }
};

const Step kAvailable = [](ButtonTest&, picCommand&) {};
// The point is that of kOnFace, repeated because that constant is a protected member of the
// fixture and out of reach here.
const Step kPressed = [](ButtonTest&, picCommand& b) { QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(30, 4)); };
// A whole click, because its release is what turns the button gray.
const Step kInactive = [](ButtonTest&, picCommand& b) { QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(30, 4)); };
const Step kRed = [](ButtonTest&, picCommand& b) { b.SetPicRed(true); };

// Copies kPressed, so it has to stay below it to find it initialized.
const Step kPress = kPressed;
const Step kRelease = [](ButtonTest&, picCommand& b) { QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(30, 4)); };
// The caption starts 8 pixels down and is 17 high, so row 16 lies on it.
const Step kPressOnCaption = [](ButtonTest&, picCommand& b) {
  QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(36, 16));
};
Step Put(void (picCommand::*put)(bool), bool value) {
  return [put, value](ButtonTest&, picCommand& b) { (b.*put)(value); };
}

class FaceSwitchingTable : public ButtonTest, public testing::WithParamInterface<SwitchCase> {};

TEST_P(FaceSwitchingTable, FacesSwitchBeforeTheEventAndTheGrayFaceTakesNoInput) {
  const auto& c = GetParam();
  c.start(*this, *button_);
  // Drops what the start step raised: after kPressed, the MouseDown must not count as part of the
  // act.
  events_.clear();
  c.act(*this, *button_);
  EXPECT_EQ(Shown(), c.shown);
  EXPECT_EQ(events_, c.events);
}

// In ReleaseOnGrayRaisesNothing the starting click has already given up its hold on the mouse, so
// the extra release belongs to no face. PressOnRed starts with red alone and ends with blue
// beneath it, since a press always shows both. The names come from the cases and must be unique
// and free of spaces, as GoogleTest builds the test names from them.
INSTANTIATE_TEST_SUITE_P(
    Table, FaceSwitchingTable,
    testing::Values(
        SwitchCase{"NewButtonShowsBlue", kAvailable, kAvailable, "blue", {}},
        SwitchCase{"PressShowsRedOverBlue", kAvailable, kPress, "blue+red", {"MouseDown[blue+red]"}},
        SwitchCase{"PressOnCaptionIsAPressOnItsFace", kAvailable, kPressOnCaption, "blue+red",
                   {"MouseDown[blue+red]"}},
        SwitchCase{"ReleaseShowsGray", kPressed, kRelease, "gray", {"MouseUp[gray]", "Click[gray]"}},
        SwitchCase{"PressOnGrayRaisesNothing", kInactive, kPress, "gray", {}},
        SwitchCase{"ReleaseOnGrayRaisesNothing", kInactive, kRelease, "gray", {}},
        SwitchCase{"PressOnRed", kRed, kPress, "blue+red", {"MouseDown[blue+red]"}},
        SwitchCase{"PutBlueTrue", kInactive, Put(&picCommand::SetPicBlue, true), "blue", {}},
        SwitchCase{"PutBlueFalseShowsBlueToo", kRed, Put(&picCommand::SetPicBlue, false), "blue", {}},
        SwitchCase{"PutBlueWhilePressed", kPressed, Put(&picCommand::SetPicBlue, true), "blue", {}},
        SwitchCase{"PutGrayTrue", kAvailable, Put(&picCommand::SetPicGray, true), "gray", {}},
        SwitchCase{"PutGrayFalseShowsGrayToo", kRed, Put(&picCommand::SetPicGray, false), "gray", {}},
        SwitchCase{"PutRedTrue", kAvailable, Put(&picCommand::SetPicRed, true), "red", {}},
        SwitchCase{"PutRedFalseShowsRedToo", kInactive, Put(&picCommand::SetPicRed, false), "red", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, AClickRaisesDownUpClickAndLeavesTheButtonGrayUntilTheHostPutsBlue) {
  QTest::mouseClick(button_, Qt::LeftButton, {}, kOnFace);
  // Lands on the gray face left by the first click and adds nothing to the log.
  QTest::mouseClick(button_, Qt::LeftButton, {}, kOnFace);
  EXPECT_EQ(events_, (std::vector<std::string>{"MouseDown[blue+red]", "MouseUp[gray]", "Click[gray]"}));

  button_->SetPicBlue(true);
  QTest::mouseClick(button_, Qt::LeftButton, {}, kOnFace);
  EXPECT_EQ(events_.size(), 6u);
}

TEST_F(ButtonTest, AHostThatPutsBlueInItsReleaseHandlerKeepsTheButtonAvailable) {
  button_->OnMouseUp([this](auto& b, auto& s, auto& x, auto& y) {
    Log("MouseUp", MouseArgs{b, s, x, y});
    // Runs inside the release, after gray was shown and logged but before the click is raised,
    // hence MouseUp[gray] followed by Click[blue]. The next click then meets a blue face.
    button_->SetPicBlue(true);
  });
  QTest::mouseClick(button_, Qt::LeftButton, {}, kOnFace);
  EXPECT_EQ(Shown(), "blue");
  QTest::mouseClick(button_, Qt::LeftButton, {}, kOnFace);
  EXPECT_EQ(events_, (std::vector<std::string>{"MouseDown[blue+red]", "MouseUp[gray]", "Click[blue]",
                                               "MouseDown[blue+red]", "MouseUp[gray]", "Click[blue]"}));
}

// A host that lets its gray face take input gets the press and release a
// blue button would raise; a new instance keeps the gray face inert.
TEST_F(ButtonTest, AGrayFaceTheHostLetsTakeInputActsLikeTheBlueOne) {
  EXPECT_FALSE(button_->GrayFaceTakesInput());
  button_->SetGrayFaceTakesInput(true);
  button_->SetPicGray(true);
  // Gray takes the press and holds the mouse, so the release and the click go to it as well.
  QTest::mouseClick(button_, Qt::LeftButton, {}, kOnFace);
  EXPECT_EQ(events_, (std::vector<std::string>{"MouseDown[blue+red]", "MouseUp[gray]", "Click[gray]"}));
  EXPECT_EQ(Shown(), "gray");

  events_.clear();
  button_->SetGrayFaceTakesInput(false);
  QTest::mouseClick(button_, Qt::LeftButton, {}, kOnFace);
  EXPECT_TRUE(events_.empty());
}

// A host whose press handler shows a modal box never sees the release: the
// box takes it. The next press is judged by the face then showing.
TEST_F(ButtonTest, AfterAReleaseThatNeverCameTheNextPressMeetsTheFaceShown) {
  QTest::mousePress(button_, Qt::LeftButton, {}, kOnFace);
  button_->SetPicGray(true);
  // The left button is again the only one down, so the control drops its old hold on blue and
  // looks for the face on top, which is gray. With the hold kept, this press would go to blue and
  // show red.
  QTest::mousePress(button_, Qt::LeftButton, {}, kOnFace);
  EXPECT_EQ(events_, (std::vector<std::string>{"MouseDown[blue+red]"}));
  EXPECT_EQ(Shown(), "gray");

  button_->SetPicBlue(true);
  QTest::mousePress(button_, Qt::LeftButton, {}, kOnFace);
  QTest::mouseRelease(button_, Qt::LeftButton, {}, kOnFace);
  EXPECT_EQ(events_, (std::vector<std::string>{"MouseDown[blue+red]", "MouseDown[blue+red]", "MouseUp[gray]",
                                               "Click[gray]"}));
}

TEST_F(ButtonTest, MouseMoveIsNeverRaised) {
  // With tracking on, moves reach the control even while no button is down.
  button_->setMouseTracking(true);
  QTest::mouseMove(button_, QPoint(5, 5));
  QTest::mouseMove(button_, QPoint(40, 20));
  QTest::mousePress(button_, Qt::LeftButton, {}, kOnFace);
  QTest::mouseMove(button_, QPoint(50, 10));
  QTest::mouseMove(button_, QPoint(60, 30));
  QTest::mouseRelease(button_, Qt::LeftButton, {}, QPoint(60, 30));
  QTest::mouseMove(button_, QPoint(20, 20));
  EXPECT_EQ(events_, (std::vector<std::string>{"MouseDown[blue+red]", "MouseUp[gray]", "Click[gray]"}));
}

TEST_F(ButtonTest, APutFaceChangesOnlyItsOwnFlag) {
  button_->SetPicBlue(true);
  // The faces replace one another but the flags do not: picBlue stays true while gray shows.
  button_->SetPicGray(true);
  EXPECT_TRUE(button_->picBlue());
  EXPECT_TRUE(button_->picGray());
  EXPECT_FALSE(button_->picRed());
  EXPECT_EQ(Shown(), "gray");

  button_->SetPicBlue(false);
  EXPECT_FALSE(button_->picBlue());
  EXPECT_TRUE(button_->picGray());
  EXPECT_EQ(Shown(), "blue");
}

TEST_F(ButtonTest, EventsCarryButtonShiftAndTwipsWithinTheFaceOrItsCaption) {
  // Positions count 15 twips to the pixel: (30, 4) gives 450 and 60. At (30, 15) the caption is
  // hit, whose top is at row 8, so y is 7 * 15 = 105. Row 30 is below the caption and counts from
  // the face again, giving 450. Shift with Alt makes 1 + 4 = 5.
  const struct {
    QPoint at;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    MouseArgs expected;
  } cases[] = {
      {QPoint(30, 4), Qt::LeftButton, {}, {1, 0, 450, 60}},                                 // on the face
      {QPoint(30, 15), Qt::LeftButton, Qt::ControlModifier, {1, 2, 450, 105}},              // on the caption
      {QPoint(10, 30), Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier, {2, 5, 150, 450}},
      {QPoint(72, 0), Qt::MiddleButton, Qt::ShiftModifier, {4, 1, 1080, 0}},
  };
  for (const auto& c : cases) {
    // The click of the round before left the button gray, which would refuse this one.
    button_->SetPicBlue(true);
    args_.clear();
    events_.clear();
    QTest::mouseClick(button_, c.button, c.modifiers, c.at);
    // Only MouseDown and MouseUp record arguments, so a full click leaves two entries.
    ASSERT_EQ(args_.size(), 2u) << c.expected;
    EXPECT_EQ(args_[0], c.expected) << "MouseDown";
    EXPECT_EQ(args_[1], c.expected) << "MouseUp";
    // Only the left button clicks.
    EXPECT_EQ(events_.back() == "Click[gray]", c.button == Qt::LeftButton) << c.expected;
  }
}

TEST_F(ButtonTest, ReleaseGoesToThePressedFaceWhereverThePointerIs) {
  host_->resize(300, 200);
  QTest::mousePress(button_, Qt::LeftButton, {}, kOnFace);
  QTest::mouseRelease(button_, Qt::LeftButton, {}, QPoint(100, 60));
  ASSERT_EQ(args_.size(), 2u);
  // The point lies outside the caption, so it counts from the face's corner: 100 * 15 and 60 * 15.
  EXPECT_EQ(args_[1], (MouseArgs{1, 0, 1500, 900}));
  // Released off the face: no click.
  EXPECT_EQ(events_, (std::vector<std::string>{"MouseDown[blue+red]", "MouseUp[gray]"}));
}

TEST_F(ButtonTest, OutsideItsFacesAnInstanceTakesNoInput) {
  button_->resize(90, 40);  // larger than the faces: the control's own surface shows
  // The faces cover 73 x 33 pixels: this point is beyond both edges, the next one only below. The
  // press finds no face, so the release has none to go to.
  QTest::mouseClick(button_, Qt::LeftButton, {}, QPoint(80, 36));
  QTest::mouseClick(button_, Qt::LeftButton, {}, QPoint(20, 36));
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(Shown(), "blue");
}

TEST_F(ButtonTest, EnabledFalseBlocksNothing) {
  button_->SetEnabled(false);
  QTest::mouseClick(button_, Qt::LeftButton, {}, kOnFace);
  // MouseDown, MouseUp and Click, as for any button: the model stores the flag and notifies the
  // host, but does not consult it on input.
  EXPECT_EQ(events_.size(), 3u);
}

}  // namespace
