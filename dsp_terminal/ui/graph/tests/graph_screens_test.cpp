// Pictures of the graph views under build/screenshots/dsp_terminal/graph/:
// the window in its main states, every dialog and analysis window, the print
// window, the printed page at 150 dpi and a one-page PDF.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTest>

#include "comtera/ui/graph/array_parameters_dialog.h"
#include "graph_view_support.h"
#include "platform/ui/testing/test_app.h"

namespace comtera::ui {
namespace {

using testing::CapturedGraph;
using testing::ViewServices;

// Ends with a slash because Save appends the picture's name directly.
constexpr const char* kFolder = "dsp_terminal/graph/";

std::filesystem::path Save(QWidget& w, const std::string& name) {
  // Lets pending layout and paint events finish, so the picture shows the state just set. The
  // check below is an EXPECT, so one failed picture does not keep the others from being made.
  QApplication::processEvents();
  const auto path = platform::ui::test_support::SaveWidgetPng(w, kFolder + name + ".png");
  EXPECT_FALSE(path.empty()) << name;
  return path;
}

// Each test gets its own graph and services, so settings changed through a window do not carry
// over. The members are built before SetUp runs, so none of them may create a widget.
class GraphScreens : public ::testing::Test {
 protected:
  void SetUp() override { platform::ui::test_support::TestApp(); }
  CapturedGraph graph;
  ViewServices services;
};

TEST_F(GraphScreens, GraphWindowStates) {
  GraphWindow window(graph.data.Curves(), graph.settings, services.For());
  window.show();
  for (int i = 0; i < 300; ++i) window.HandleKey(GraphKey::kRight);
  Save(window, "graph_window_default");

  window.PlotCommandRun(PlotCommand::kGridOn);
  window.PlotCommandRun(PlotCommand::kCaptionOn);
  Save(window, "graph_window_grid_captions");

  // The first Down starts a selection at the cursor, and the 500 steps after it stretch it. F3 and
  // F4 then open the analysis windows on that part.
  window.HandleKey(GraphKey::kDown);
  for (int i = 0; i < 500; ++i) window.HandleKey(GraphKey::kRight);
  Save(window, "graph_window_selection");
  window.HandleKey(GraphKey::kF3);
  window.HandleKey(GraphKey::kF4);
  ASSERT_TRUE(window.Fourier());
  ASSERT_TRUE(window.Average());
  Save(*window.Fourier(), "fourier_window");
  Save(*window.Average(), "average_window");
  // Two rejects for the two analysis windows opened above; the graph window is still driven
  // further below.
  window.reject();
  window.reject();

  window.HandleKey(GraphKey::kDown);  // the selection ends
  // Velocity over position. The move goes out and back, so X rises and then falls along the
  // samples, which a time axis does not do.
  window.LegendCommandRun(LegendCommand::kAxisX, 1);
  window.LegendCommandRun(LegendCommand::kAxisY, 4);
  Save(window, "graph_window_x_not_time");
  EXPECT_EQ(window.Model().XAxis(), 1);
}

TEST_F(GraphScreens, DialogsAndPrinting) {
  ArrayParametersForm form(graph.settings.array);
  ArrayParametersDialog parameters(form, services.messages);
  parameters.show();
  Save(parameters, "array_parameters");

  GridOptionsForm grid = GridOptionsForm::For(graph.settings.curves[1], "Position, mkm");
  GridOptionsDialog grid_dialog(grid, graph.settings.curves[1]);
  grid_dialog.show();
  Save(grid_dialog, "grid_options");
  const struct {
    ValueDialogKind kind;
    int value;
    const char* name;
  } values[] = {{ValueDialogKind::kHarmonics, 25, "harmonics_quantity"},
                {ValueDialogKind::kPeriods, 0, "periodes_quantity"},
                {ValueDialogKind::kPageStep, 10, "step_percent"}};
  for (const auto& v : values) {
    ValueDialog dialog(v.kind, v.value, services.messages);
    dialog.show();
    Save(dialog, v.name);
  }

  GraphWindow window(graph.data.Curves(), graph.settings, services.For());
  window.show();
  window.PlotCommandRun(PlotCommand::kGridOn);
  window.PlotCommandRun(PlotCommand::kCaptionOn);
  window.HandleKey(GraphKey::kF7);
  ASSERT_TRUE(window.Print());
  PrintWindow& print = *window.Print();
  Save(print, "print_window");
  // RenderPage uses the stored set-up, so the fields are read into it here first.
  ASSERT_TRUE(print.ReadFields());

  // The page at 150 dpi, A4 across (the set-up's orientation).
  QImage page(1754, 1240, QImage::Format_RGB32);
  page.setDotsPerMeterX(5906);
  page.setDotsPerMeterY(5906);
  // A new QImage has undefined pixels, and the page does not paint all of them.
  page.fill(Qt::white);
  print.RenderPage(page);
  const auto png = platform::ui::test_support::ScreenshotFolder() / kFolder / "printed_page_150dpi.png";
  ASSERT_TRUE(page.save(QString::fromStdString(png.string())));

  // A PDF of one page.
  const auto pdf = platform::ui::test_support::ScreenshotFolder() / kFolder / "printed_page.pdf";
  QPrinter& printer = print.Printer();
  // Format, file, resolution and orientation are all set before RenderPage starts its painter.
  // That painter ends inside the call, so the file is complete when it is read back.
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  printer.setResolution(600);
  printer.setPageOrientation(QPageLayout::Landscape);
  print.RenderPage(printer);
  QFile file(QString::fromStdString(pdf.string()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  // The character after "/Page" is part of each pattern so that the "/Type /Pages" node of the
  // page tree is not counted.
  EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
}

}  // namespace
}  // namespace comtera::ui
