// The graph views over their models: keys through the edit, the mouse with
// a hand-driven tracking tick, Escape's order, the colour and font services,
// menus, the dialogs' checks and the print window's flag.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <cmath>

#include "comtera/ui/graph/array_parameters_dialog.h"
#include "graph_view_support.h"
#include "platform/ui/testing/test_app.h"

namespace comtera::ui {
namespace {

using platform::ui::MessageAnswer;
using testing::CapturedGraph;
using testing::ManualTimer;
using testing::ViewServices;

// Matches the whole text, so a tab and key name after the label count too. The result is null when
// nothing matches, and a test that dereferences it needs the text exact.
QAction* Find(QMenu& menu, const QString& text) {
  for (QAction* a : menu.actions())
    if (a->text() == text) return a;
  return nullptr;
}

// Members die in reverse order, so the window goes before the graph settings and services it was
// built on. `timer` is null until SetUp passes its address to the services.
class GraphViews : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application object has to exist before the first widget is made.
    platform::ui::test_support::TestApp();
    window = std::make_unique<GraphWindow>(graph.data.Curves(), graph.settings, services.For(&timer));
    window->show();
  }
  // Takes a position inside the plot and gives window coordinates, because the mouse events are
  // sent to the window.
  QPoint PlotPoint(int x, int y) const { return window->Geometry().plot.topLeft() + QPoint(x, y); }

  CapturedGraph graph;
  ViewServices services;
  ManualTimer* timer = nullptr;
  std::unique_ptr<GraphWindow> window;
};

TEST_F(GraphViews, TheEditForwardsKeysAndStaysEmpty) {
  KeyForwardEdit* keys = window->Keys();
  QTest::keyClick(keys, Qt::Key_Right);
  QTest::keyClick(keys, Qt::Key_Right);
  QTest::keyClick(keys, Qt::Key_Down);
  QTest::keyClick(keys, Qt::Key_Right);
  QTest::keyClick(keys, Qt::Key_Minus);
  // A plain line edit would keep this letter and the minus before it; the empty text below shows
  // that the forwarding edit does not.
  QTest::keyClick(keys, Qt::Key_A);
  EXPECT_EQ(window->Model().Cursor(), 3u);
  EXPECT_EQ(window->Model().SelectionStart(), 1u);
  EXPECT_TRUE(keys->text().isEmpty());
  QTest::keyClick(keys, Qt::Key_Return);  // zoom to the selection; the window stays
  EXPECT_EQ(window->Model().First(), 1u);
  EXPECT_TRUE(window->isVisible());
  QTest::keyClick(keys, Qt::Key_F5);
  EXPECT_TRUE(window->Model().GridOn());
}

// The same press is made twice, first released without a tick and then dragged after one. A plain
// click must therefore move the cursor without leaving a selection.
TEST_F(GraphViews, AClickMovesTheCursorAndADragAfterTheTickSelects) {
  window->PaintPlot();
  QTest::mousePress(window.get(), Qt::LeftButton, {}, PlotPoint(100, 100));
  ASSERT_TRUE(window->Model().Tracking());
  EXPECT_TRUE(timer->running);
  // Kept for the second half: pressing the same point again must start the selection at this same
  // index.
  const std::uint32_t pressed = window->Model().Cursor();
  QTest::mouseRelease(window.get(), Qt::LeftButton, {}, PlotPoint(100, 100));
  EXPECT_FALSE(timer->running);
  EXPECT_FALSE(window->Model().SelectionActive());
  EXPECT_GT(pressed, 0u);

  QTest::mousePress(window.get(), Qt::LeftButton, {}, PlotPoint(100, 100));
  // The tick comes between press and move; without one, the first press left no selection.
  timer->Tick();
  QTest::mouseMove(window.get(), PlotPoint(300, 120));
  QTest::mouseRelease(window.get(), Qt::LeftButton, {}, PlotPoint(300, 120));
  EXPECT_TRUE(window->Model().MouseSelection());
  EXPECT_EQ(window->Model().SelectionStart(), pressed);
  EXPECT_GT(window->Model().Cursor(), pressed);
  // The selected piece is drawn in the curve's light colour.
  const QImage& plot = window->PaintPlot();
  const QColor light = FromColorRef(graph.settings.curves[1].light_colour);
  // The match is exact, so blended pixels do not count. More than 20 hits are wanted so that a few
  // stray pixels cannot pass for a drawn piece.
  int light_pixels = 0;
  for (int x = 0; x < plot.width(); ++x)
    for (int y = 0; y < plot.height(); ++y) light_pixels += QColor(plot.pixel(x, y)) == light ? 1 : 0;
  EXPECT_GT(light_pixels, 20);
}

TEST_F(GraphViews, LegendClickMakesTheYAxisAndUncheckingTheXAxisMovesIt) {
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, window->Geometry().legends[4].center());
  EXPECT_EQ(window->Model().YAxis(), 4);
  window->CheckBox(0)->click();
  EXPECT_FALSE(window->CheckBox(0)->isChecked());
  EXPECT_EQ(window->Model().XAxis(), 1);
  // Read from the fixture's own settings, which shows that unchecking the box reached the caller's
  // records and not just the window's model.
  EXPECT_EQ(graph.settings.curves[0].state, 1);
  // No widget has the focus when none of the application's windows is active, so that case is
  // accepted. Otherwise the click on the check box must hand the focus back to the key edit.
  EXPECT_TRUE(window->Keys()->hasFocus() || !QApplication::focusWidget());
}

// Each reject() takes one step: Fourier, then Average, then the question. Fourier was also opened
// first, so the order is not last opened, first closed.
TEST_F(GraphViews, EscapeClosesTheAnalysisWindowsFirstThenAsks) {
  window->HandleKey(GraphKey::kF3);
  window->HandleKey(GraphKey::kF4);
  ASSERT_TRUE(window->Fourier());
  ASSERT_TRUE(window->Average());
  EXPECT_NE(window->Fourier()->Text().indexOf("Amplitude"), -1);
  window->reject();
  EXPECT_FALSE(window->Fourier());
  EXPECT_TRUE(window->Average());
  window->reject();
  EXPECT_FALSE(window->Average());
  // The answer is scripted before the call that asks for it. One message shown in all afterwards
  // proves that closing the two analysis windows asked nothing.
  services.messages.Script(MessageAnswer::No);
  window->reject();
  EXPECT_TRUE(window->isVisible());
  ASSERT_EQ(services.messages.Shown().size(), 1u);
  EXPECT_EQ(services.messages.Shown()[0].text, "Close the window?");
  services.messages.Script(MessageAnswer::Yes);
  window->reject();
  // Rejected is 0, which is also a dialog's initial result, so the visibility check after it
  // carries the real proof.
  EXPECT_EQ(window->result(), QDialog::Rejected);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(GraphViews, ClosingTheFourierWindowLetsTheOwnerDestroyIt) {
  window->HandleKey(GraphKey::kF3);
  ASSERT_TRUE(window->Fourier());
  window->Fourier()->close();
  // The pointer is checked after the event loop has run, which leaves the owner free to destroy
  // the window there and not inside its own close().
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_FALSE(window->Fourier());
  EXPECT_FALSE(window->Model().fourier_open);
  window->HandleKey(GraphKey::kF3);  // created again
  EXPECT_TRUE(window->Fourier());
}

TEST_F(GraphViews, FourierWithoutAYAxisSaysSo) {
  // With boxes 1, 4 and 7 off no curve is left for the Y axis, and F3 must give the message in
  // place of a window.
  window->CheckBox(1)->click();
  window->CheckBox(4)->click();
  window->CheckBox(7)->click();
  window->HandleKey(GraphKey::kF3);
  ASSERT_EQ(services.messages.Shown().size(), 1u);
  EXPECT_EQ(services.messages.Shown()[0].text, "You must choose the Y coordinate.");
  EXPECT_FALSE(window->Fourier());
}

TEST_F(GraphViews, ColoursAndFontsGoThroughTheirServices) {
  window->LegendCommandRun(LegendCommand::kGraphColor, 0);  // the X axis: no dialog
  EXPECT_TRUE(services.colours.Shown().empty());
  services.colours.Script(0x0000FFu);
  window->LegendCommandRun(LegendCommand::kGraphColor, 1);
  ASSERT_EQ(services.colours.Shown().size(), 1u);
  EXPECT_EQ(services.colours.Shown()[0].initial, 0x800000u);
  EXPECT_EQ(services.colours.Shown()[0].extent, platform::ui::ColorDialogExtent::kBasicOnly);
  EXPECT_EQ(graph.settings.curves[1].curve_colour, 0x0000FF);
  // Nothing is scripted for this second dialog, which counts as a cancel, yet it is still recorded
  // as Shown()[1].
  window->PlotCommandRun(PlotCommand::kGridColor);  // cancelled: unchanged
  EXPECT_EQ(services.colours.Shown()[1].extent, platform::ui::ColorDialogExtent::kFull);
  EXPECT_EQ(graph.settings.graph.grid_colour, 0x663333);
  // The grid goes on before the band is measured, so the growth checked at the end comes from the
  // font alone.
  window->PlotCommandRun(PlotCommand::kGridOn);
  const int band = window->Model().BottomBand();
  services.fonts.Script(platform::ui::FontSpec{"Courier New", 18, false, false, false, false});
  window->PlotCommandRun(PlotCommand::kPlotFont);
  // 18 points at 96 dots per inch are 18 * 96 / 72 = 24 pixels; the minus sign marks a character
  // height, as in a Windows LOGFONT.
  EXPECT_EQ(graph.settings.graph.plot_font.height, -24);
  EXPECT_GT(window->Model().BottomBand(), band);
}

TEST_F(GraphViews, MenusFollowTheState) {
  // The caller owns the menu it gets. A menu shows the state at the time it was built, so a new
  // one is requested after the keys.
  std::unique_ptr<QMenu> plot(window->PlotMenu());
  EXPECT_FALSE(Find(*plot, "Zoom to fit\tF2")->isEnabled());
  EXPECT_FALSE(Find(*plot, "Grid on\tF5")->isChecked());
  window->HandleKey(GraphKey::kF3);
  // Down and Page Up make a selection for accept() to zoom to, which gives "Zoom to fit" something
  // to undo.
  window->HandleKey(GraphKey::kDown);
  window->HandleKey(GraphKey::kPageUp);
  window->accept();
  window->HandleKey(GraphKey::kF7);
  plot.reset(window->PlotMenu());
  EXPECT_TRUE(Find(*plot, "Zoom to fit\tF2")->isEnabled());
  EXPECT_FALSE(Find(*plot, "Fourier transformation\tF3")->isEnabled());
  EXPECT_FALSE(Find(*plot, "Print...\tF7")->isEnabled());
  std::unique_ptr<QMenu> legend(window->LegendMenu(0));
  EXPECT_TRUE(Find(*legend, "Axis X")->isChecked());
  EXPECT_FALSE(Find(*legend, "Graph color")->isEnabled());
  std::unique_ptr<QMenu> common(window->CommonMenu());
  // The double space and the trailing space belong to the item's text.
  EXPECT_TRUE(Find(*common, "Font's background  color "));
  Find(*legend, "Axis Y")->trigger();  // the X axis cannot be the Y axis
  EXPECT_EQ(window->Model().YAxis(), 1);
}

TEST_F(GraphViews, PrintWindowKeepsTheFlagAndChecksMargins) {
  window->HandleKey(GraphKey::kF7);
  ASSERT_TRUE(window->Print());
  EXPECT_TRUE(window->Model().print_open);
  window->HandleKey(GraphKey::kF7);  // ignored while open
  // Just over the limit of 100: reading must fail with a message. The later 1.5 shows that
  // fractions are taken.
  window->Print()->MarginEdit(0)->setText("101");
  EXPECT_FALSE(window->Print()->ReadFields());
  EXPECT_EQ(services.messages.Shown().back().text, "Please enter a number between 0 and 100.");
  window->Print()->MarginEdit(0)->setText("1.5");
  window->Print()->LayoutList()->setCurrentRow(2);
  ASSERT_TRUE(window->Print()->ReadFields());
  EXPECT_EQ(window->Print()->Setup().top, 1.5);
  EXPECT_EQ(window->Print()->Setup().layout, 2);
  window->Print()->close();
  QApplication::processEvents();
  EXPECT_FALSE(window->Print());
  EXPECT_FALSE(window->Model().print_open);
}

TEST_F(GraphViews, PrintWindowShowsItsLabelsWhole) {
  window->HandleKey(GraphKey::kF7);
  ASSERT_TRUE(window->Print());
  QWidget& print = *window->Print();
  int labels = 0;
  for (const QLabel* label : print.findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;  // the margins picture
    ++labels;
    SCOPED_TRACE(label->text().toStdString());
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    // A label's geometry is in its parent's coordinates, so this comparison suits labels placed
    // directly in the window.
    EXPECT_LE(label->geometry().right(), print.rect().right());
  }
  // Keeps the loop from passing with no labels found.
  EXPECT_EQ(labels, 4);
  print.close();
  QApplication::processEvents();
}

TEST(GraphDialogs, ArrayParametersRefuseOutOfRangeAndFollowKinds) {
  platform::ui::test_support::TestApp();
  platform::ui::ScriptedMessageService messages;
  ArrayParameters params;
  ArrayParametersForm form(params);
  ArrayParametersDialog dialog(form, messages);
  EXPECT_FALSE(dialog.FactorEdit(0)->isEnabled());
  dialog.KindBox(0)->setCurrentIndex(4);  // Number
  EXPECT_TRUE(dialog.FactorEdit(0)->isEnabled());
  EXPECT_EQ(dialog.FactorEdit(0)->text(), "1");
  dialog.KindBox(1)->setCurrentIndex(2);  // Velocity
  // Comparing six characters leaves the number of further digits open.
  EXPECT_EQ(dialog.FactorEdit(1)->text().left(6), "6.6666");
  // 3e7 is 30000000, above the limit of 20000000, so accept() must leave the dialog unfinished
  // with result 0.
  dialog.SpaceEdit()->setText("3e7");
  dialog.accept();
  EXPECT_EQ(dialog.result(), 0);
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].text, "Please enter a number between 0 and 20000000.");
  dialog.SpaceEdit()->setText("2");
  dialog.ApplyPressed();
  // Twice the 6.6666 seen before: Apply works the velocity factor out again from the new space
  // without closing the dialog.
  EXPECT_EQ(dialog.FactorEdit(1)->text().left(6), "13.333");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(form.fields.kind[0], 4);
}

TEST(GraphDialogs, ValueDialogsCheckTheirRange) {
  platform::ui::test_support::TestApp();
  platform::ui::ScriptedMessageService messages;
  ValueDialog harmonics(ValueDialogKind::kHarmonics, 25, messages);
  harmonics.Edit()->setText("101");
  harmonics.accept();
  EXPECT_EQ(harmonics.result(), 0);
  EXPECT_EQ(messages.Shown().back().text, "Please enter an integer between 0 and 100.");
  harmonics.Edit()->setText("40");
  harmonics.accept();
  EXPECT_EQ(harmonics.Value(), 40);
  ValueDialog step(ValueDialogKind::kPageStep, 10, messages);
  // The edit itself turns 0 into 1 at once, with no accept() and no message.
  step.Edit()->setText("0");
  EXPECT_EQ(step.Edit()->text(), "1");
}

}  // namespace
}  // namespace comtera::ui

namespace comtera::ui {
namespace {

// The plot keeps one point per run of equal points; the line drawn must be
// the same pixel for pixel, with every pen the records can give.
TEST(PlotPoints, DroppingRepeatedPointsDrawsTheSamePixels) {
  platform::ui::test_support::TestApp();
  std::vector<QPoint> all, kept;
  for (int i = 0; i < 20000; ++i) {
    // Forty successive points share a column, so 20000 points fill columns 0 to 499 of the 520.
    // The height stays between 50 and 353, inside the 420 rows, and every 97th point jumps by 3.
    const QPoint p(i / 40, 200 + static_cast<int>(150 * std::sin(i * 0.0007)) + (i % 97 == 0 ? 3 : 0));
    all.push_back(p);
    // Drops a point only when it equals the one just before it; a return to an earlier place is
    // kept, since the line goes there.
    if (kept.empty() || kept.back() != p) kept.push_back(p);
  }
  ASSERT_LT(kept.size(), all.size() / 4);
  // Five styles by two weights. Dashed pens matter here because their pattern runs on along the
  // line, and a zero-length piece must not shift it.
  for (int style = 0; style <= 4; ++style) {
    for (int weight : {1, 3}) {
      QImage a(520, 420, QImage::Format_RGB32), b(520, 420, QImage::Format_RGB32);
      a.fill(Qt::white);
      b.fill(Qt::white);
      const QPen pen = CurvePen(Qt::black, weight, style);
      {
        // The inner block ends the painter before the images are compared.
        QPainter p(&a);
        p.setPen(pen);
        p.drawPolyline(all.data(), static_cast<int>(all.size()));
      }
      {
        QPainter p(&b);
        p.setPen(pen);
        p.drawPolyline(kept.data(), static_cast<int>(kept.size()));
      }
      EXPECT_EQ(a, b) << "style " << style << " weight " << weight;
    }
  }
}

}  // namespace
}  // namespace comtera::ui
