// The main plot on the window: a capture of a jog from the simulated drive
// plotted with its range, the plot boxes worked with focus, Enter and
// leaving, the cursor leaving the picture as it found it, and the plot
// following the window's size and the recorded capture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "answered_code.h"
#include "drive_capture/main_plot.h"
#include "input_gate.h"
#include "lissajous_view.h"
#include "platform/number_text.h"
#include "platform/testing/bounded_pump.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/testing/test_app.h"
#include "program_on_pty.h"

namespace drivara2 {
namespace {

struct ShortSeconds {
  ShortSeconds() { platform::SetDefaultTickIntervalMs(50); }
  ~ShortSeconds() { platform::SetDefaultTickIntervalMs(1000); }
};

struct PlotOnWindow : ::testing::Test {
  ShortSeconds seconds;
  setup::testing::ProgramOnPty t;
  Drivara2Program& p = t.program;
  FormState& main = p.host.Main();

  // A click, and the handler it asked for, which runs after it.
  void Click(const char* name) {
    static_cast<QAbstractButton*>(p.window.Control(name))->click();
    ASSERT_TRUE(platform::testing::PumpUntil([&] { return !p.window.StepsPending(); }));
  }
  QLineEdit* Box(const char* name) { return qobject_cast<QLineEdit*>(p.window.Control(name)); }

  // Three channels of the X axis, 3000 values at 1 ms, recorded by a jog.
  void CaptureAJog() {
    main["NSDataCombo1"].list_index = 10;  // X command position
    main["NSDataCombo2"].list_index = 7;   // X1 feedback position
    main["NSDataCombo3"].list_index = 19;  // X position error
    main["txtTotalDataNumber"].text = "3000";
    main["txtSamplingTime"].text = "0.001";
    main["txtDistance_X"].text = "2000";
    p.window.Sync();
    Click("cmdNSSetup");
    ASSERT_EQ(p.capture.setup.ChannelCount, 3);
    Click("cmdMove_Right");
    Click("cmdPlot");
    ASSERT_EQ(p.capture.setup.DataCaptured, kTrue);
  }
  // X command on channel 1, `values` of it, set up and started.
  void ConfirmAndReceive(const char* values) {
    main["NSDataCombo1"].list_index = 10;
    main["txtTotalDataNumber"].text = values;
    p.window.Sync();
    Click("cmdNSSetup");
    Click("cmdCB");
  }
  float Peak(int channel) {
    float peak = 0;
    for (int j = 1; j <= 1000; ++j) peak = std::max(peak, std::abs(p.plot.PlotValues(channel)[static_cast<std::size_t>(j)]));
    return peak;
  }
  // The channel's whole curve, as magnitudes (the second jog runs back).
  double Area(int channel) {
    double area = 0;
    for (int j = 1; j <= 1000; ++j) area += std::abs(p.plot.PlotValues(channel)[static_cast<std::size_t>(j)]);
    return area;
  }
  void Show() {
    p.window.show();
    QApplication::setActiveWindow(&p.window);
    QApplication::processEvents();
  }
};

TEST_F(PlotOnWindow, AJogIsCapturedPlottedWithAutoScaleAndFollowsTheGains) {
  Show();
  CaptureAJog();
  EXPECT_EQ(main["TMin"].text, "0");
  EXPECT_EQ(main["TMax"].text, "1");
  const double y_max = platform::LeadingNumberValue(main["YMax"].text);
  EXPECT_GE(y_max, Peak(1));
  EXPECT_GT(Peak(1), 0);
  for (int j = 1; j <= 1000; ++j)
    ASSERT_EQ(p.plot.PlotValues(2)[static_cast<std::size_t>(j)], static_cast<float>(p.capture.samples.at(7, 0, j)));
  // The curves are on the picture in their colours (the feedback covers
  // most of the command).
  const QImage& image = p.window.PicMain()->Image();
  int red = 0, curves = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      red += c == qRgb(255, 0, 0);
      curves += c == qRgb(255, 0, 0) || c == qRgb(0, 255, 0) || c == qRgb(255, 255, 0);
    }
  EXPECT_GT(red, 0);
  EXPECT_GT(curves, 500);

  // Other position gains, another following error.
  const double error_before = Area(3);
  ASSERT_EQ(AnsweredCode(p.link.Exchange("KX 3 2 0 0 0 0\r", 5)), 0);
  Click("cmdNSSetup");  // a new recording
  Click("cmdMove_Left");
  Click("cmdPlot");
  EXPECT_GT(std::abs(Area(3) - error_before), error_before * 0.05);

}

TEST_F(PlotOnWindow, RangeBoxesCommitOnEnterAndLeavingButNotOnAMessageBoxOrDisabling) {
  CaptureAJog();
  Show();
  p.window.Tabs()->setCurrentIndex(2);  // "Setup Graph": keys reach the boxes shown only
  QLineEdit* t_max = Box("TMax");
  t_max->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(p.plot.Cursor().InputBoxFocused, -1);
  t_max->selectAll();
  QTest::keyClicks(t_max, "0.5");
  QTest::keyClick(t_max, Qt::Key_Return);
  EXPECT_EQ(main["TMax"].text, "0.5");
  EXPECT_DOUBLE_EQ(p.window.PicMain()->ScaleWidth(), 0.5 + 0.5 / 7 + 0.5 / 14);
  Show();  // the offscreen platform deactivates a disabled window
  t_max->setFocus();  // back in the same entry: no new value on entry
  QApplication::processEvents();

  // A focus loss to a message box commits nothing; leaving the box does:
  // refused, the value on entry comes back.
  t_max->selectAll();
  QTest::keyClicks(t_max, "-3");
  QFocusEvent to_box(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(t_max, &to_box);
  EXPECT_EQ(main["TMax"].text, "-3");  // typed, not yet committed
  QLineEdit* y_min = Box("YMin");
  y_min->setFocus();
  QApplication::processEvents();
  Show();
  EXPECT_EQ(t_max->text(), "1");  // Enter and leaving both compare with the entry's value
  y_min->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(p.plot.Cursor().InputBoxFocused, -1);  // YMin has it now

  // Disabling the window takes the focus without a commit.
  y_min->selectAll();
  QTest::keyClicks(y_min, "7");
  p.host.SetMainEnabled(false);
  p.host.SetMainEnabled(true);
  QApplication::processEvents();
  EXPECT_EQ(main["YMin"].text, "7");
  Show();

  // A ratio typed and entered redraws with it.
  QLineEdit* mul = Box("txtMul_Data1");
  mul->setFocus();
  mul->selectAll();
  QTest::keyClicks(mul, "1.50");
  QTest::keyClick(mul, Qt::Key_Return);
  EXPECT_EQ(mul->text(), "1.5");
  EXPECT_EQ(p.capture.channels[1].Multiplier, 1.5f);
  EXPECT_EQ(p.plot.PlotValues(1)[500], static_cast<float>(1.5 * p.capture.samples.at(10, 0, 500)));
  EXPECT_TRUE(p.window.isEnabled());
}

TEST_F(PlotOnWindow, CursorPressMovesAndReleaseLeaveThePictureByteIdentical) {
  CaptureAJog();
  Show();
  Click("chkGrid_X");
  platform::ui::PictureBox* pic = p.window.PicMain();
  const QImage before = pic->Image().copy();
  QTest::mousePress(pic, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
  EXPECT_TRUE(pic->Label(kReadoutLabel).visible);
  EXPECT_NE(pic->Image(), before);
  for (int x = 210; x <= 400; x += 37) {
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 120), pic->mapToGlobal(QPointF(x, 120)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pic, &move);
  }
  EXPECT_EQ(pic->Label(kReadoutLabel).caption.substr(0, 5), "Time:");
  QTest::mouseRelease(pic, Qt::LeftButton, Qt::NoModifier, QPoint(420, 120));
  EXPECT_EQ(pic->Image(), before);
  EXPECT_FALSE(pic->Label(kReadoutLabel).visible);

  // A right release mid-drag ends the cursor and leaves no figure behind.
  QTest::mousePress(pic, Qt::LeftButton, Qt::NoModifier, QPoint(300, 100));
  QTest::mouseRelease(pic, Qt::RightButton, Qt::NoModifier, QPoint(300, 100));
  EXPECT_EQ(pic->Image(), before);
  EXPECT_EQ(p.plot.Cursor().CursorHeld, 0);
}

// A redraw under an unchanged range copies the frame back: the picture is
// the one a box drawing everything anew makes, after a new multiplier and
// after a new range alike.
TEST_F(PlotOnWindow, RedrawsLookAsIfDrawnAnew) {
  Show();
  CaptureAJog();
  Click("chkGrid_X");
  Click("chkGrid_Y");
  ASSERT_EQ(p.plot.GridXOn, -1);
  platform::ui::PictureBox* pic = p.window.PicMain();
  auto as_if_anew = [&] {
    platform::ui::PictureBox fresh(nullptr, pic->BackColor());
    fresh.setPalette(pic->palette());  // the window's dark frame colour
    fresh.resize(pic->size());
    MainPlot plot(p.capture, main, fresh);
    plot.GridXOn = p.plot.GridXOn;
    plot.GridYOn = p.plot.GridYOn;
    plot.Graphic_Display(false);
    return fresh.Image().copy();
  };
  p.plot.Graphic_Redraw();
  EXPECT_EQ(pic->Image(), as_if_anew());
  p.capture.channels[1].Multiplier = 0.5f;
  p.plot.Graphic_Redraw();
  EXPECT_EQ(pic->Image(), as_if_anew());
  main["YMax"].text = platform::DecimalText(platform::LeadingNumberValue(main["YMax"].text) * 2);
  p.plot.Graphic_Redraw();
  EXPECT_EQ(pic->Image(), as_if_anew());
  Click("chkGrid_Y");
  EXPECT_EQ(p.plot.GridYOn, 0);
  EXPECT_EQ(pic->Image(), as_if_anew());
}

// The window made larger, smaller and brought back: each time the picture is
// the plot drawn for the new size, and a press at the 0.1 s mark seen on it
// reads 0.1 s.
TEST_F(PlotOnWindow, ThePlotFollowsTheWindowsSizeAndTheCursorReadsWhatIsShown) {
  Show();
  CaptureAJog();
  platform::ui::PictureBox* pic = p.window.PicMain();
  for (const QSize size : {QSize(1100, 980), QSize(820, 660), QSize(820, 820)}) {
    SCOPED_TRACE(size.width() * 10000 + size.height());
    p.window.resize(size);
    QApplication::processEvents();
    platform::ui::PictureBox fresh(nullptr, pic->BackColor());
    fresh.setPalette(pic->palette());
    fresh.resize(pic->size());
    MainPlot plot(p.capture, main, fresh);
    plot.Graphic_Display(false);
    EXPECT_EQ(pic->Image(), fresh.Image());
    platform::ui::test_support::SaveWidgetPng(
        p.window, "drivara2/plot_resized_" + std::to_string(size.width()) + "x" + std::to_string(size.height()) + ".png");

    const QPoint mark(static_cast<int>(std::lround(fresh.ToPixelX(0.1))), pic->height() / 3);
    QTest::mousePress(pic, Qt::LeftButton, Qt::NoModifier, mark);
    EXPECT_EQ(pic->Label(kReadoutLabel).caption.substr(0, 18), "Time:0.10000(sec)\r");
    QTest::mouseRelease(pic, Qt::LeftButton, Qt::NoModifier, mark);
  }
}

// A press on the plot takes the focus from a range box: the box's entry ends
// (an unentered value is committed) and the cursor takes the press, after
// Enter and without it alike.
TEST_F(PlotOnWindow, APressOnThePlotEndsTheBoxsEntryAndTheCursorWorks) {
  CaptureAJog();
  Show();
  p.window.Tabs()->setCurrentIndex(2);
  QApplication::processEvents();
  platform::ui::PictureBox* pic = p.window.PicMain();
  const struct {
    const char* typed;
    bool enter;
  } rows[] = {{"0.5", true}, {"0.8", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    QLineEdit* t_max = Box("TMax");
    QTest::mouseClick(t_max, Qt::LeftButton);
    ASSERT_TRUE(t_max->hasFocus());
    t_max->selectAll();
    QTest::keyClicks(t_max, r.typed);
    if (r.enter) QTest::keyClick(t_max, Qt::Key_Return);
    QApplication::processEvents();
    QTest::mousePress(pic, Qt::LeftButton, Qt::NoModifier, QPoint(300, 100));
    EXPECT_EQ(main["TMax"].text, r.typed);
    EXPECT_TRUE(pic->hasFocus());
    EXPECT_EQ(p.plot.Cursor().CursorHeld, -1);
    EXPECT_TRUE(pic->Label(kReadoutLabel).visible);
    QTest::mouseRelease(pic, Qt::LeftButton, Qt::NoModifier, QPoint(300, 100));
    EXPECT_FALSE(pic->Label(kReadoutLabel).visible);
  }
}

// Channel 1 recorded as X1 feedback, then set up as X command without a new
// download: the plot, its cursor and "Offset" all read the recorded row, so
// the centred curve is centred.
TEST_F(PlotOnWindow, PlotCursorAndCentringReadTheRecordedRow) {
  Show();
  CaptureAJog();  // rows 10 (X command) and 7 (X1 feedback) filled
  main["NSDataCombo1"].list_index = 7;
  main["NSDataCombo2"].list_index = 0;
  main["NSDataCombo3"].list_index = 0;
  p.window.Sync();
  Click("cmdNSSetup");
  Click("cmdMove_Left");
  Click("cmdPlot");
  ASSERT_EQ(p.capture.setup.CapturedSignals[1], 7);
  main["NSDataCombo1"].list_index = 10;
  p.window.Sync();
  Click("cmdNSSetup");  // no download after it
  ASSERT_EQ(p.capture.channels[1].SignalNumber, 10);

  Click("cmdFocus");
  Click("cmdOffsetChange_Data1");
  const int samples = CapturedSamplesPerChannel(p.capture.setup);
  ASSERT_GT(samples, 100);
  float low = p.plot.PlotValues(1)[1], high = low;
  for (int j = 1; j <= samples; ++j) {
    const float plotted = p.plot.PlotValues(1)[static_cast<std::size_t>(j)];
    ASSERT_EQ(plotted, static_cast<float>(p.capture.samples.at(7, 0, j) + p.capture.channels[1].Offset)) << j;
    low = std::min(low, plotted);
    high = std::max(high, plotted);
  }
  EXPECT_NEAR(low + high, 0, 1e-3 * (high - low)) << low << ".." << high;

  platform::ui::PictureBox* pic = p.window.PicMain();
  QTest::mousePress(pic, Qt::LeftButton, Qt::NoModifier, QPoint(300, 100));
  const std::string readout = pic->Label(kReadoutLabel).caption;
  EXPECT_NE(readout.find(CaptureSignalList()[7] + "(Red)"), std::string::npos) << readout;
  QTest::mouseRelease(pic, Qt::LeftButton, Qt::NoModifier, QPoint(300, 100));
}

// A capture of no values: the progress bar ends empty, not in its busy
// animation.
TEST_F(PlotOnWindow, ACaptureOfNoValuesLeavesTheProgressBarAtRest) {
  Show();
  ConfirmAndReceive("0");
  ASSERT_EQ(p.capture.setup.ByteCount, 0);
  Click("cmdPlot");
  QApplication::processEvents();
  auto* bar = qobject_cast<QProgressBar*>(p.window.Control("prbDrivara2"));
  ASSERT_NE(bar, nullptr);
  EXPECT_GT(bar->maximum(), bar->minimum());  // equal bounds animate
  EXPECT_EQ(bar->value(), bar->minimum());
}

// While "Plot" downloads the block the window is greyed: a click on "Pos.
// Gains" and on the X P box, 37 and Enter typed into it, and clicks on
// "Receive" and "Go Home" act neither then nor after the download; the drive
// is asked for nothing but the block.
TEST_F(PlotOnWindow, InputDuringADownloadActsNeitherThenNorLater) {
  Show();
  ConfirmAndReceive("3000");
  p.window.Tabs()->setCurrentIndex(1);
  QApplication::processEvents();
  QLineEdit* gain = Box("txtMain_X_P");
  const QString gain_before = gain->text();

  bool tried = false;
  const std::function<void()> sync = p.host.on_changed;
  p.host.on_changed = [&] {
    sync();
    if (tried || main["prbDrivara2"].value == 0) return;
    tried = true;  // part way through the block
    EXPECT_TRUE(InputGate::Held());
    EXPECT_FALSE(p.window.isEnabled());
    QTabBar* bar = p.window.Tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
    QTest::mouseClick(gain, Qt::LeftButton);
    QTest::keyClicks(gain, "37");
    QTest::keyClick(gain, Qt::Key_Return);
    QTest::mouseClick(p.window.Control("cmdCB"), Qt::LeftButton);
    QTest::mouseClick(p.window.Control("cmdGoHome"), Qt::LeftButton);
  };
  const std::size_t before = t.drive.Lines().size();
  Click("cmdPlot");
  ASSERT_TRUE(platform::testing::PumpPosted());
  p.host.on_changed = sync;
  ASSERT_TRUE(tried);
  EXPECT_EQ(p.capture.setup.DataCaptured, kTrue);
  const std::vector<std::string> lines = t.drive.Lines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end()),
            std::vector<std::string>{"O"});
  EXPECT_EQ(p.window.Tabs()->currentIndex(), 1);
  EXPECT_EQ(gain->text(), gain_before);
}

TEST_F(PlotOnWindow, LissajousWithoutDataIsRefusedAndOpensAfterADownload) {
  Click("cmdLissajous");
  EXPECT_EQ(t.messages.Shown().back().text, kNoPlotData);
  EXPECT_EQ(t.messages.Shown().back().icon, platform::ui::MessageIcon::Exclamation);

  CaptureAJog();
  bool shown = false;
  QTimer look;
  look.setInterval(20);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<FrmLissajous*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    shown = true;
    EXPECT_EQ(dialog->windowTitle(), "Lissajous Circle");
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog->Control("cboData_X"))->count(), 3);
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog->Control("cboData_Y"))->currentIndex(), 1);
    dialog->accept();
  });
  look.start();
  const std::size_t lines = t.drive.engine.CommandLog().size();
  Click("cmdLissajous");
  look.stop();
  EXPECT_TRUE(shown);
  std::vector<std::string> sent;
  for (std::size_t i = lines; i < t.drive.engine.CommandLog().size(); ++i) sent.push_back(t.drive.engine.CommandLog()[i].line);
  EXPECT_EQ(sent, (std::vector<std::string>{"NN0", "NN1", "NN2", "NN3", "NN4", "NN5"}));
}

// The X-Y window's number boxes typed into with the keyboard: Enter and
// leaving commit, a refused text comes back as the value, and Enter in a
// box commits that box and nothing else.
TEST_F(PlotOnWindow, LissajousBoxesTakeTypedNumbersOnEnterAndLeaving) {
  Show();
  CaptureAJog();
  LissajousState state;
  FrmLissajous dialog(p.host, state, &p.window);
  dialog.Model().Form_Load();
  dialog.Sync();
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  QApplication::processEvents();
  auto box = [&](const char* name) { return qobject_cast<QLineEdit*>(dialog.Control(name)); };
  EXPECT_FALSE(box("txtPerGrid_X")->isEnabled());
  static_cast<QPushButton*>(dialog.Control("cmdPlot"))->click();
  ASSERT_TRUE(box("txtPerGrid_X")->isEnabled());
  const double auto_x = state.PerGridX, auto_y = state.PerGridY;
  const std::string y_text = box("txtPerGrid_Y")->text().toStdString();
  ASSERT_EQ(y_text, platform::DecimalText(auto_y));

  auto type = [&](const char* name, const char* text) {
    QLineEdit* edit = box(name);
    edit->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  };
  auto leave = [&] {
    static_cast<QWidget*>(dialog.Control("cboData_X"))->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
  };

  // "X,Y Grid": both steps, the Y box keeps its text.
  type("txtPerGrid_X", "50");
  EXPECT_EQ(state.PerGridX, auto_x);  // nothing before Enter
  QTest::keyClick(box("txtPerGrid_X"), Qt::Key_Return);
  EXPECT_EQ(state.PerGridX, 50);
  EXPECT_EQ(state.PerGridY, 50);
  EXPECT_EQ(box("txtPerGrid_X")->text(), "50");
  EXPECT_EQ(box("txtPerGrid_Y")->text().toStdString(), y_text);
  EXPECT_TRUE(dialog.isVisible());

  // Refused texts come back as the values they would have replaced.
  type("txtPerGrid_Y", "abc");
  leave();
  EXPECT_EQ(box("txtPerGrid_Y")->text(), "50");
  EXPECT_EQ(state.PerGridY, 50);
  type("txtData_Offset_X", "10000001");
  QTest::keyClick(box("txtData_Offset_X"), Qt::Key_Enter);
  EXPECT_EQ(box("txtData_Offset_X")->text(), "0");
  EXPECT_EQ(state.OffsetX, 0);

  // Leaving takes a number as Enter does; Enter then leaving runs twice on
  // the same value.
  type("txtData_Offset_Y", "-10000000");
  leave();
  EXPECT_EQ(state.OffsetY, -10000000);
  type("txtPerGrid_Y", "2.50");
  QTest::keyClick(box("txtPerGrid_Y"), Qt::Key_Return);
  leave();
  EXPECT_EQ(state.PerGridY, 2.5);
  EXPECT_EQ(state.PerGridX, 50);
  EXPECT_EQ(box("txtPerGrid_Y")->text(), "2.5");
  EXPECT_TRUE(dialog.isVisible());
  dialog.accept();
}

}  // namespace
}  // namespace drivara2
