// The number boxes' key filters and change handlers, and Copy.
#include "program_fixture.h"

namespace movanta_test {
namespace {

using movanta::BoxKind;
using movanta::ListKind;
using platform::ui::MessageAnswer;

// Works the program window's boxes, lists and checks through the form and compares what the form
// shows with what the settings hold. Start runs before each test but Apply does not, so the one
// test that looks at recorded machine records calls Apply itself. Texts go in through SetText and
// keys through KeyPress, which also takes the current text length and the selection length.
// Message boxes gather in messages_, and the Copy question takes an answer scripted beforehand.
class InputChecks : public ProgramTest {
 protected:
  void SetUp() override { Start(); }
};

TEST_F(InputChecks, LeadingZerosDisappearAndTheValueFollowsTheText) {
  form().SetText(BoxKind::HighLimit, 1, "007");
  EXPECT_EQ(form().Box(BoxKind::HighLimit, 1).text, "7");
  EXPECT_EQ(program().settings().HighLimit[1], 7);
  // The library's copy is the setting divided by 3000 and follows the text at once, without an
  // Apply.
  EXPECT_DOUBLE_EQ(program().library_high_limit()[1], 7 / 3000.0);
  form().SetText(BoxKind::MaxSpeed, 0, "3000");
  EXPECT_EQ(program().library_max_speed(), 1.0);
  // The minus survives while the zeros after it go, so -0042 becomes -42.
  form().SetText(BoxKind::LowLimit, 3, "-0042");
  EXPECT_EQ(form().Box(BoxKind::LowLimit, 3).text, "-42");
  EXPECT_EQ(program().settings().LowLimit[3], -42);
  EXPECT_TRUE(messages_.Shown().empty());
}

TEST_F(InputChecks, ATextThatIsNoNumberShowsErrorAndBecomesZero) {
  for (auto [kind, text] : {std::pair{BoxKind::HighLimit, "12a"}, {BoxKind::LowLimit, "--5"}, {BoxKind::MaxSpeed, "1 2"}}) {
    const std::size_t before = messages_.Shown().size();
    form().SetText(kind, 2, text);
    // Exactly one more message: writing the 0 back into the box must not raise a second one.
    ASSERT_EQ(messages_.Shown().size(), before + 1) << text;
    EXPECT_EQ(messages_.Shown().back(), (platform::ui::Message{.text = "Error",
                                                               .caption = "Error",
                                                               .icon = platform::ui::MessageIcon::Critical,
                                                               .buttons = platform::ui::MessageButtons::Ok}));
    EXPECT_EQ(form().Box(kind, 2).text, "0") << text;
  }
  EXPECT_EQ(program().settings().HighLimit[2], 0);
  EXPECT_EQ(program().settings().LowLimit[2], 0);
  EXPECT_EQ(program().settings().MaxSpeed, 0);
}

// Length and selection are both 0 in these calls, so the character alone decides and the length
// limit cannot interfere.
TEST_F(InputChecks, KeyFiltersLetThroughDigitsBackspaceAndMinusOnlyInLowerLimits) {
  struct Case {
    BoxKind kind;
    char key;
    bool through;
  };
  for (const Case& c : {Case{BoxKind::MaxSpeed, '5', true}, Case{BoxKind::MaxSpeed, 'a', false},
                        Case{BoxKind::MaxSpeed, '-', false}, Case{BoxKind::MaxSpeed, '.', false},
                        Case{BoxKind::HighLimit, '\b', true}, Case{BoxKind::HighLimit, '-', false},
                        Case{BoxKind::HighLimit, 'Z', false}, Case{BoxKind::LowLimit, '-', true},
                        Case{BoxKind::LowLimit, '0', true}, Case{BoxKind::LowLimit, 'e', false},
                        Case{BoxKind::LowLimit, ' ', false}}) {
    EXPECT_EQ(form().KeyPress(c.kind, 0, c.key, 0, 0), c.through) << "key '" << c.key << "'";
  }
}

// A key is judged by the length before it is added: with a limit of 8, length 7 still takes the
// eighth character and length 8 refuses the ninth. A selection makes room because the key replaces
// it, and backspace passes since it only shortens the text.
TEST_F(InputChecks, AfterAKeyTheLimitRefusesTheNinthEighthAndTenthCharacter) {
  struct Case {
    BoxKind kind;
    std::size_t limit;
  };
  for (const Case& c : {Case{BoxKind::HighLimit, 8}, Case{BoxKind::MaxSpeed, 7}, Case{BoxKind::LowLimit, 9}}) {
    EXPECT_TRUE(form().KeyPress(c.kind, 1, '1', c.limit - 1, 0));
    EXPECT_EQ(form().Box(c.kind, 1).max_length, static_cast<int>(c.limit));
    EXPECT_FALSE(form().KeyPress(c.kind, 1, '1', c.limit, 0)) << "character " << c.limit + 1;
    EXPECT_TRUE(form().KeyPress(c.kind, 1, '1', c.limit, 1)) << "typing over a selection";
    EXPECT_TRUE(form().KeyPress(c.kind, 1, '\b', c.limit, 0));
  }
  // Box 1 already has a max_length of 8 from the loop, so ten digits getting through shows that
  // the limit binds typing and not SetText.
  form().SetText(BoxKind::HighLimit, 1, "1234567890");
  EXPECT_EQ(form().Box(BoxKind::HighLimit, 1).text, "1234567890") << "a longer text from the program is not cut";
  EXPECT_EQ(program().settings().HighLimit[1], 1234567890);
}

// Neither text is a number, yet neither counts as an error. The stored 6000 and -3000 stay, and
// Apply sends 6000 / 3000 = 2.0 and -3000 / 3000 = -1.0.
TEST_F(InputChecks, AnEmptyBoxOrALoneMinusKeepsTheLastValueForTheApply) {
  form().SetText(BoxKind::HighLimit, 0, "6000");
  form().SetText(BoxKind::HighLimit, 0, "");
  form().SetText(BoxKind::LowLimit, 0, "-3000");
  form().SetText(BoxKind::LowLimit, 0, "-");
  form().SetText(BoxKind::MaxSpeed, 0, "");
  EXPECT_EQ(form().Box(BoxKind::LowLimit, 0).text, "-");
  Apply();
  EXPECT_EQ(recording_.records[0].dfHighLimit, 2.0);
  EXPECT_EQ(recording_.records[0].dfLowimit, -1.0);
  EXPECT_NE(recording_.Texts()[recording_.Texts().size() - 1], "");
  EXPECT_TRUE(messages_.Shown().empty());
}

TEST_F(InputChecks, CopyOkTakesAxisZeroToTheOthers) {
  form().SetText(BoxKind::HighLimit, 0, "9000");
  form().SetText(BoxKind::LowLimit, 0, "-8000");
  form().SelectIndex(ListKind::HomeType, 0, 2);
  form().SelectIndex(ListKind::PulseWidth, 0, 4);
  form().SelectIndex(ListKind::OverTravelUp, 0, 2);
  form().SelectIndex(ListKind::OverTravelDown, 0, 2);
  form().SelectIndex(ListKind::EncoderType, 0, 1);
  form().ClickABPhase(0);
  // Hovering first and then pressing gives the CheckedHover face, which the other axes are
  // compared with below.
  form().SoftwareLimitCheckMove(0);
  form().PressSoftwareLimitCheck(0);
  form().SetText(BoxKind::MaxSpeed, 0, "7000");
  // Scripted before the button events, since the question comes up while they run.
  messages_.Script(MessageAnswer::Ok);
  form().CopyButtonDown();
  form().CopyButtonUp();

  ASSERT_EQ(messages_.Shown().size(), 1u);
  EXPECT_EQ(messages_.Shown()[0],
            (platform::ui::Message{.text = " Do you want to copy the parameters of Axis0 to other axes ?\r\n"
                                           "This will overwrite the parameters of other axes. ",
                                   .caption = "Copy Parameters to Other Axes",
                                   .buttons = platform::ui::MessageButtons::OkCancel}));
  const movanta::Settings& s = program().settings();
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(form().Box(BoxKind::HighLimit, i).text, "9000");
    EXPECT_EQ(form().Box(BoxKind::LowLimit, i).text, "-8000");
    EXPECT_EQ(s.HighLimit[i], 9000);
    EXPECT_EQ(s.HomeType[i], 2);
    EXPECT_FALSE(form().List(ListKind::LeftHome, i).enabled) << "index-only home type, axis " << i;
    EXPECT_EQ(form().List(ListKind::PulseWidth, i).index, 4);
    // The setting holds the value behind list entry 4, which is 120, and not the index.
    EXPECT_EQ(s.PulseWidth[i], 120);
    EXPECT_FALSE(form().Axis(i).limit_check_frame_enabled);
    EXPECT_EQ(form().List(ListKind::EncoderType, i).index, 1);
    EXPECT_EQ(form().Axis(i).ab_swap, movanta::CheckFace::CheckedHover);
    EXPECT_EQ(s.ABPhaseSwap[i], 1);
    EXPECT_EQ(form().Axis(i).software_limit, movanta::CheckFace::CheckedHover);
    EXPECT_TRUE(form().Box(BoxKind::HighLimit, i).enabled) << "X's check enables the limit boxes, axis " << i;
    EXPECT_TRUE(form().Box(BoxKind::LowLimit, i).enabled);
  }
  EXPECT_EQ(s.CheckOTY, 1);
  EXPECT_EQ(s.CheckOTU, 1);
  EXPECT_EQ(s.MaxSpeed, 7000) << "shared, not touched";
  EXPECT_TRUE(form().CopyButton().control.FaceShown(buttara::Face::Blue));
}

// The snapshot is taken after axis 0 was edited, so equality means two things: the other axes were
// not overwritten, and axis 0 keeps its own 9000 and home type 2.
TEST_F(InputChecks, CopyCancelChangesNoValueAndNoControl) {
  form().SetText(BoxKind::HighLimit, 0, "9000");
  form().SelectIndex(ListKind::HomeType, 0, 2);
  const movanta::Settings before = program().settings();
  const movanta::AxisControls axis2 = form().Axis(2);
  messages_.Script(MessageAnswer::Cancel);
  form().CopyButtonDown();
  form().CopyButtonUp();
  EXPECT_EQ(program().settings(), before);
  EXPECT_EQ(form().Box(BoxKind::HighLimit, 2).text, axis2.high_limit.text);
  EXPECT_EQ(form().List(ListKind::HomeType, 2).index, axis2.lists[static_cast<int>(ListKind::HomeType)].index);
  // Home type 2 would have disabled this list, as the OK test shows, so an enabled list means the
  // type did not arrive.
  EXPECT_TRUE(form().List(ListKind::LeftHome, 2).enabled);
  EXPECT_TRUE(form().CopyButton().control.FaceShown(buttara::Face::Blue));
}

}  // namespace
}  // namespace movanta_test
