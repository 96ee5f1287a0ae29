// The capture through the main window against the simulated drive over a
// pseudo-terminal: "Confirm", "Receive", "Plot" behind "Notice", and the CSV.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/testing/bounded_pump.h"
#include "answered_code.h"
#include "c32_decoder.h"
#include "kerv_sim/capture_model.h"
#include "program_on_pty.h"

namespace drivara2 {
namespace {

namespace fs = std::filesystem;

// The once-a-second timers made without an interval tick every 50 ms here.
struct ShortSeconds {
  // The default is process-wide, so an instance has to exist before the program creates its
  // timers; the destructor sets a fixed 1000 instead of the value it found.
  ShortSeconds() { platform::SetDefaultTickIntervalMs(50); }
  ~ShortSeconds() { platform::SetDefaultTickIntervalMs(1000); }
};

// Fifteen significant digits without trailing zeros, so 3 * 0.001 gives "0.003"; the zero case
// also turns negative zero into "0" where printf would write "-0".
std::string Number(double v) {
  if (v == 0) return "0";
  char text[64];
  std::snprintf(text, sizeof text, "%.15G", v);
  return text;
}

TEST(CaptureOnPty, ConfirmReceivePlotAndSave) {
  ShortSeconds seconds;
  setup::testing::ProgramOnPty t;
  Drivara2Program& p = t.program;
  ASSERT_EQ(p.host.ParametersLoaded, kTrue);
  ASSERT_EQ(AnsweredCode(p.link.Exchange("PA 1500 700\r", 5)), 0);  // somewhere the positions show

  FormState& main = p.host.Main();
  // The middle list stays at 0, and the set-up command closes the gap: 7, 0, 9 goes out as "7 9
  // 0", with two channels counted.
  main["NSDataCombo1"].list_index = 7;
  main["NSDataCombo2"].list_index = 0;
  main["NSDataCombo3"].list_index = 9;
  main["txtTotalDataNumber"].text = "8000";
  main["txtSamplingTime"].text = "0.001";
  p.window.Sync();
  // A click, and the handler it asked for, which runs after it.
  const auto click = [&](const char* name) {
    static_cast<QPushButton*>(p.window.Control(name))->click();
    ASSERT_TRUE(platform::testing::PumpUntil([&] { return !p.window.StepsPending(); }));
  };

  // A cursor into the command log: each call of new_lines returns what was logged since the last
  // one and moves it on, so start-up traffic and the move above stay out.
  std::size_t lines = t.drive.engine.CommandLog().size();
  const auto new_lines = [&] {
    std::vector<std::string> out;
    const auto& log = t.drive.engine.CommandLog();
    for (std::size_t i = lines; i < log.size(); ++i) out.push_back(log[i].line);
    lines = log.size();
    return out;
  };
  click("cmdNSSetup");
  EXPECT_EQ(new_lines(), std::vector<std::string>{"NS 7 9 0 8000 4"});
  EXPECT_EQ(p.capture.setup.ChannelCount, 2);
  // 31984 bytes are 7996 four-byte values, or 3998 rows of two channels.
  EXPECT_EQ(p.capture.setup.ByteCount, 31984);

  click("cmdCB");
  EXPECT_EQ(new_lines(), std::vector<std::string>{"CB"});
  EXPECT_EQ(p.capture.setup.Countdown, 3);
  // click() on a disabled button does nothing, and the wait for its handler would then end at
  // once.
  ASSERT_TRUE(p.window.Control("cmdPlot")->isEnabled());

  // While "Notice" is up the drive has not been asked for its block.
  bool notice_seen = false;
  // This flag alone would also stay false if the window never appeared, hence notice_seen beside
  // it. The timer fires while click() below is still pumping events.
  bool o_before_close = false;
  QTimer look;
  look.setInterval(5);
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (!p.wait_view.isVisible()) return;
    notice_seen = true;
    for (const kerv_sim::LoggedCommand& c : t.drive.engine.CommandLog())
      if (c.line == "O") o_before_close = true;
  });
  look.start();
  click("cmdPlot");
  look.stop();
  EXPECT_TRUE(notice_seen);
  EXPECT_FALSE(o_before_close);
  EXPECT_EQ(new_lines(), std::vector<std::string>{"O"});
  EXPECT_EQ(p.capture.setup.DataCaptured, kTrue);
  EXPECT_EQ(t.messages.Shown().size(), t.boxes_before + 1);  // the set-up's note only

  // Rows 7 and 9 hold, bit for bit, what the drive sent.
  const std::vector<std::uint8_t>& data = t.drive.engine.Capture().LastBlockData();
  // Guards the indexing below, whose last read is byte 4 * 7995 + 3 = 31983.
  ASSERT_EQ(data.size(), 31984u);
  std::vector<double> x1, y;
  for (std::size_t v = 0; v < 7996; ++v) {
    // The channels alternate: bytes 0 to 3 are the first X value, 4 to 7 the first Y value.
    // Narrowing to float lets the comparison with the samples be exact.
    const double value = kerv_sim::testing::DecodeC32({data[4 * v], data[4 * v + 1], data[4 * v + 2], data[4 * v + 3]});
    (v % 2 == 0 ? x1 : y).push_back(static_cast<float>(value));
  }
  // Samples count from 1 and the vectors from 0, so sample 3998 is compared with element 3997.
  for (int i = 1; i <= 3998; ++i) {
    ASSERT_EQ(p.capture.samples.at(7, 0, i), x1[static_cast<std::size_t>(i - 1)]) << i;
    ASSERT_EQ(p.capture.samples.at(9, 0, i), y[static_cast<std::size_t>(i - 1)]) << i;
  }
  EXPECT_EQ(x1.front(), 1500);  // recorded at rest where the move ended
  EXPECT_EQ(y.front(), 700);

  // "Save Graphic Data" writes the same values.
  const fs::path file = fs::path(t.dir.path()) / "capture.csv";
  // The scripted path has to be in place before the click, whose handler asks for it.
  t.files.Script(file);
  click("cmdSave");
  std::ostringstream expected;
  expected << "Time, 7: X1 Feedback Position, 9: Y Feedback Position\r\n";
  // Time starts at zero, so the first row is "0, 1500, 700" and the last is at 3.997.
  for (std::size_t i = 0; i < 3998; ++i)
    expected << Number(static_cast<double>(i) * 0.001) << ", " << Number(x1[i]) << ", " << Number(y[i]) << "\r\n";
  // Binary mode keeps the "\r\n" endings as written for the comparison.
  std::ifstream in(file, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, expected.str());
  EXPECT_EQ(t.messages.Shown().back().text, "The procedure of saving the numerical data has finished successfully!");
}

TEST(CaptureOnPty, SetUpBoxesOnTheWindow) {
  setup::testing::ProgramOnPty t;
  FrmDrivara2& w = t.program.window;
  // Only a visible widget in the active window really gets the focus, so the page and the window
  // come first.
  w.Tabs()->setCurrentIndex(1);
  QApplication::setActiveWindow(&w);
  auto* total = qobject_cast<QLineEdit*>(w.Control("txtTotalDataNumber"));
  total->setFocus();
  total->selectAll();
  QTest::keyClicks(total, "12.7");
  w.Control("txtSamplingTime")->setFocus();  // the focus loss normalises the number
  QApplication::processEvents();
  // Cut off, not rounded: 12.7 would round to 13.
  EXPECT_EQ(total->text(), "12");

  auto* list = qobject_cast<QComboBox*>(w.Control("NSDataCombo1"));
  list->setCurrentIndex(3);
  // Widget and form state both start at 3, so the 0 checked below can only come from the key.
  t.program.host.Main()["NSDataCombo1"].list_index = 3;
  list->setFocus();
  QApplication::processEvents();
  QTest::keyClick(list, Qt::Key_Home);  // "0: None"
  QApplication::processEvents();
  EXPECT_EQ(t.program.host.Main()["NSDataCombo1"].list_index, 0);
  w.Control("txtSamplingTime")->setFocus();
  QApplication::processEvents();
  // Leaving the list makes it show entry 3 again, although the key had put 0 into the form state.
  EXPECT_EQ(list->currentIndex(), 3);
  EXPECT_EQ(static_cast<QPushButton*>(w.Control("cmdSave"))->text(), "Save Graphic Data");
}

}  // namespace
}  // namespace drivara2
