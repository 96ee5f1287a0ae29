// The windows as thin views: keys typed into the terminal box go to the
// drive, closing the main form exits like Exit, and "RS232 Settings" shows the
// port's settings and keeps itself open on a text the line cannot take.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

#include "halvesto_program.h"
#include "platform/ui/testing/test_app.h"
#include "steady_scroll_bar.h"
#include "run_fixture.h"

namespace halvesto {
namespace {

class MemoryWriter final : public SettingsWriter {
 public:
  void Write(const std::string& key, const std::string& value) override { values[key] = value; }
  std::map<std::string, std::string> values;
};

class Windows : public ::testing::Test {
 public:
  Windows() {
    platform::ui::test_support::TestApp();
    program = std::make_unique<views::HalvestoProgram>(views::ProgramServices{
        .port = sim->Port(),
        .ticks = [this](std::uint32_t ms) { return sim->MakeTickSource(ms); },
        .messages = messages,
        .files = files,
        .settings = store,
        .raw_data_folder = {},
        .dialog_folder = {}});
    program->OnEnd([this](int status) { ended = status; });
  }
  void Click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() / 2, b->height() / 2)); }

  std::unique_ptr<kerv_sim::LockstepDriveLink> sim = [] {
    platform::ui::test_support::TestApp();
    return std::make_unique<kerv_sim::LockstepDriveLink>();
  }();
  platform::ui::ScriptedMessageService messages;
  platform::ui::ScriptedFileDialogService files;
  MemoryWriter store;
  std::unique_ptr<views::HalvestoProgram> program;
  std::optional<int> ended;
};

TEST_F(Windows, TypedKeysGoToTheDriveAndClosingExits) {
  program->Begin();
  Click(program->Splash().StartButton());
  ASSERT_TRUE(program->Settings().isVisible());
  Click(program->Settings().OkButton());
  ASSERT_TRUE(program->Main().isVisible());

  QPlainTextEdit* box = program->Main().Terminal();
  QTest::keyClicks(box, "ver");
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(sim->Port().TakeWritten(), "ver\r");
  ASSERT_TRUE(platform::testing::PumpUntil([&] { return box->toPlainText() == "ver 2.13\n>"; }));

  program->Main().close();
  ASSERT_TRUE(platform::testing::PumpUntil([&] { return ended.has_value(); }));
  EXPECT_FALSE(sim->Port().IsOpen());
  EXPECT_FALSE(program->Main().isVisible());
}

// Received text is added to the box, not drawn again whole: every change of
// the box's document adds at its end, or takes the trimmed characters from
// its front; the box shows the model's text throughout.
TEST_F(Windows, TheTerminalAppendsReceivedTextAndTrimsAsTheModelDoes) {
  program->Begin();
  Click(program->Splash().StartButton());
  Click(program->Settings().OkButton());
  QPlainTextEdit* box = program->Main().Terminal();
  struct Change {
    int position, removed, added, length_before;
  };
  std::vector<Change> changes;
  int length = box->document()->characterCount();
  QObject::connect(box->document(), &QTextDocument::contentsChange, [&](int position, int removed, int added) {
    changes.push_back({position, removed, added, length});
    length = box->document()->characterCount();
  });
  const auto shown = [&] {
    QString text = QString::fromLatin1(program->Tool().Terminal().Text.c_str());
    return text.replace("\r\n", "\n").replace('\r', '\n');
  };
  std::size_t trims = 0;
  for (int i = 0; i < 1500; ++i) {
    const std::size_t before = program->Tool().Terminal().Text.size();
    sim->Port().InjectInput("reading " + std::to_string(i) + " 12 0.98\r\n");
    ASSERT_TRUE(platform::testing::PumpUntil([&] { return program->Tool().Terminal().Text.size() != before; }));
    ASSERT_TRUE(platform::testing::PumpUntil([&] { return !program->Main().TerminalFramePending(); }));
    if (program->Tool().Terminal().Text.size() < before) ++trims;
  }
  EXPECT_GE(trims, 3u);
  EXPECT_EQ(box->toPlainText(), shown());
  ASSERT_FALSE(changes.empty());
  std::size_t from_front = 0;
  for (const Change& c : changes) {
    if (c.removed == 0) {
      EXPECT_EQ(c.position, c.length_before - 1);  // at the end (the count holds one closing mark)
    } else {
      EXPECT_EQ(c.position, 0);
      EXPECT_EQ(c.added, 0);
      EXPECT_LE(c.removed, 4096);
      ++from_front;
    }
  }
  EXPECT_EQ(from_front, trims);

  // A backspace that takes back a character already shown draws the box again.
  sim->Port().InjectInput("\bX");
  ASSERT_TRUE(platform::testing::PumpUntil([&] { return program->Tool().Terminal().Text.back() == 'X'; }));
  ASSERT_TRUE(platform::testing::PumpUntil([&] { return !program->Main().TerminalFramePending(); }));
  EXPECT_EQ(box->toPlainText(), shown());
}

// A drive streaming one character per receive event: the box catches up once
// a frame, not once a character, and ends with the tool's text through
// trims, backspaces inside a chunk and backspaces that take back text the
// box already shows.
TEST_F(Windows, TheTerminalCatchesUpOnceAFrameAndEndsWithTheToolsText) {
  program->Begin();
  Click(program->Splash().StartButton());
  Click(program->Settings().OkButton());
  QPlainTextEdit* box = program->Main().Terminal();
  int changes = 0;
  QObject::connect(box->document(), &QTextDocument::contentsChange, [&] { ++changes; });
  const std::string line = "ALARM 21: following error\r\nab\bc\r\n";
  std::size_t received = 0;
  for (int round = 0; round < 500; ++round) {
    // A frame's worth of characters, each handled on its own before time moves.
    for (char c : line) {
      sim->Port().InjectInput(std::string(1, c));
      QCoreApplication::sendPostedEvents();
      ++received;
    }
    if (round % 50 == 49) sim->Port().InjectInput("\b\bZ");  // takes back what the box shows
    ASSERT_TRUE(platform::testing::PumpUntil([&] { return !program->Main().TerminalFramePending(); }));
  }
  QString text = QString::fromLatin1(program->Tool().Terminal().Text.c_str());
  EXPECT_EQ(box->toPlainText(), text.replace("\r\n", "\n").replace('\r', '\n'));
  EXPECT_GT(program->Tool().Terminal().Text.size(), 16000u - 4096u);  // trimmed on the way
  EXPECT_LT(changes, static_cast<int>(received) / 4);
}

// Drawn from its copy or afresh, the terminal's scroll bar looks as a plain
// one with the same range, page and value.
TEST(SteadyScrollBar, LooksAsAPlainScrollBarThroughRangeAndValueChanges) {
  platform::ui::test_support::TestApp();
  for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
    QScrollBar plain(orientation);
    views::SteadyScrollBar steady(orientation);
    const QSize size = orientation == Qt::Vertical ? QSize(17, 270) : QSize(270, 17);
    plain.resize(size);
    steady.resize(size);
    const struct {
      int maximum, value;
    } steps[] = {{0, 0}, {190, 190}, {191, 191}, {262, 262}, {262, 100}, {262, 0}, {189, 189}, {189, 189}};
    for (const auto& step : steps) {
      SCOPED_TRACE(std::to_string(step.maximum) + " " + std::to_string(step.value));
      for (QScrollBar* bar : {&plain, static_cast<QScrollBar*>(&steady)}) {
        bar->setRange(0, step.maximum);
        bar->setPageStep(23);
        bar->setValue(step.value);
      }
      EXPECT_EQ(steady.grab().toImage(), plain.grab().toImage());
    }
  }
}

TEST_F(Windows, SettingsShowThePortAndRefuseStopBitsTheLineCannotTake) {
  program->Begin();
  Click(program->Splash().StartButton());
  views::PortSettingsWindow& form = program->Settings();
  EXPECT_EQ(form.PortList()->currentText(), "Com1");
  EXPECT_EQ(form.SpeedBox()->currentText(), "9600");
  EXPECT_EQ(form.ParityList()->currentText(), "None");
  EXPECT_EQ(form.DataBitsBox()->currentText(), "8");
  EXPECT_EQ(form.StopBitsBox()->currentText(), "1");

  form.StopBitsBox()->setCurrentText("1.5");
  Click(form.OkButton());
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(messages.Shown().size(), 1u);
  EXPECT_TRUE(store.values.empty());

  form.StopBitsBox()->setCurrentText("2");
  form.ParityList()->setCurrentText("Even");
  Click(form.OkButton());
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(store.values["Settings"], "9600,E,8,2");
  EXPECT_EQ(sim->Port().Settings(), "9600,e,8,2");
  EXPECT_FALSE(ended.has_value());
}

TEST_F(Windows, CancelOnTheSettingsEndsTheProgram) {
  program->Begin();
  Click(program->Splash().StartButton());
  ASSERT_TRUE(sim->Port().IsOpen());
  Click(program->Settings().CancelButton());
  EXPECT_EQ(ended, 0);
  EXPECT_FALSE(sim->Port().IsOpen());
  EXPECT_FALSE(program->Main().isVisible());
  EXPECT_TRUE(store.values.empty());
}

}  // namespace
}  // namespace halvesto
