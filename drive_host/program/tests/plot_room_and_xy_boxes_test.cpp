// The X-Y window's number boxes worked with the keyboard: an entry ended with
// Enter is taken by its box, and the Enter presses no button of the window.
// The main plot at the window's opening size: its finest value grid has room
// for one label per line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "program_on_pty.h"
#include "platform/testing/bounded_pump.h"

namespace drivara2 {
namespace {

TEST(LissajousBoxes, AnEntryEndedWithEnterIsTakenAndNothingIsPlottedAnew) {
  setup::testing::ProgramOnPty t;
  Drivara2Program& p = t.program;
  FormState& main = p.host.Main();
  main["NSDataCombo1"].list_index = 10;  // X command position
  main["NSDataCombo2"].list_index = 7;   // X1 feedback position
  main["txtTotalDataNumber"].text = "2000";
  main["txtSamplingTime"].text = "0.001";
  main["txtDistance_X"].text = "2000";
  p.window.Sync();
  // A click, and the handler it asked for, which runs after it.
  const auto click = [&](const char* name) {
    static_cast<QPushButton*>(p.window.Control(name))->click();
    ASSERT_TRUE(platform::testing::PumpUntil([&] { return !p.window.StepsPending(); }));
  };
  click("cmdNSSetup");
  click("cmdMove_Right");
  click("cmdPlot");
  ASSERT_EQ(p.capture.setup.DataCaptured, kTrue);

  bool done = false;
  double grid_after_plot = 0;
  QTimer look;
  look.setInterval(20);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<FrmLissajous*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || done) return;
    done = true;
    QApplication::setActiveWindow(dialog);
    static_cast<QPushButton*>(dialog->Control("cmdPlot"))->click();
    grid_after_plot = p.lissajous_state.PerGridX;

    const auto type = [&](const char* box, const char* text) {
      auto* edit = qobject_cast<QLineEdit*>(dialog->Control(box));
      edit->setFocus();
      QApplication::processEvents();
      edit->selectAll();
      QTest::keyClicks(edit, text);
      QTest::keyClick(edit, Qt::Key_Return);
      return edit->text().toStdString();
    };
    EXPECT_EQ(type("txtData_Offset_X", "25"), "25");
    EXPECT_EQ(p.lissajous_state.OffsetX, 25);
    EXPECT_EQ(p.lissajous_state.PerGridX, grid_after_plot);
    EXPECT_EQ(type("txtPerGrid_X", "250"), "250");
    EXPECT_EQ(p.lissajous_state.PerGridX, 250);
    EXPECT_EQ(p.lissajous_state.OffsetX, 25);
    dialog->accept();
  });
  look.start();
  click("cmdLissajous");
  look.stop();
  EXPECT_TRUE(done);
  EXPECT_NE(grid_after_plot, 250);
}

TEST(MainPlotSize, ThirtyValueLabelsAndTheTimeUnitStandApart) {
  setup::testing::ProgramOnPty t;
  Drivara2Program& p = t.program;
  p.window.resize(820, 820);  // the opening size on a screen of 900 lines
  p.window.show();
  QApplication::processEvents();
  platform::ui::PictureBox* pic = p.window.PicMain();
  EXPECT_GE(pic->height(), 390);
  EXPECT_LE(p.window.Tabs()->geometry().bottom(), p.window.centralWidget()->height());

  // A range of 2.9 gets a value step of 0.1: 29 intervals, the finest grid.
  FormState& main = p.host.Main();
  main["TMin"].text = "0";
  main["TMax"].text = "1";
  main["YMin"].text = "-1";
  main["YMax"].text = "1.9";
  p.capture.setup.DataCaptured = kTrue;
  p.plot.Graphic_Redraw();
  // The value labels' font, in the plot's user scale.
  const std::string font = pic->FontName();
  pic->SetFontName("courier new");
  pic->SetFontSize(8);
  const double label = std::fabs(pic->TextHeight("0"));
  pic->SetFontName(font);
  EXPECT_LE(label, 0.1);
  // "(sec)" stands rY / 30 above the time axis, the TMax label rY / 200 below it.
  EXPECT_LE(label, 2.9 / 30 + 2.9 / 200);

  // A small window keeps the tabs whole and the plot at its least height.
  p.window.resize(820, 660);
  QApplication::processEvents();
  EXPECT_EQ(pic->height(), 250);
}

}  // namespace
}  // namespace drivara2
