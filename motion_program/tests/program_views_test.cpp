// The editor and the program window on the offscreen platform: input through
// the widgets, the retained picture's pixels, and pictures of each state.
#include <QComboBox>
#include <QImage>
#include <QPixmap>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <random>

#include "buttara/pic_command.h"
#include "editor_window.h"
#include "main_window.h"
#include "movanta/program_window.h"
#include "program_fixture.h"
#include "window_fixture.h"
#include "program_window_view.h"

namespace movanta_test {
namespace {

using movanta::EditorBox;
using movanta::MainButton;
using movanta::Point;

class ProgramViews : public MainWindowTest {
 protected:
  void SetUp() override {
    ShowMainWindow([this] { Apply(); });
    if (HasFatalFailure()) return;
    Click(window_->ButtonWidget(MainButton::Testing));
  }

  void Click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(20, 12));
    QCoreApplication::processEvents();
  }
  void Type(EditorBox box, const char* text) {
    QLineEdit* line = window_->EditorView()->Box(box);
    line->selectAll();
    QTest::keyClicks(line, text);
  }
  void Choose(int kind) {
    QComboBox* list = window_->EditorView()->KindList();
    list->setCurrentIndex(kind);
    emit list->activated(kind);
  }
  movanta::ProgramWindow& model() { return *program_->ProgramWindowIfLoaded(); }
  movanta::views::RasterCanvas& canvas() { return window_->ProgramView()->Canvas(); }
  // Whether a pixel of the colour lies within two pixels of the point.
  bool ColourNear(const Point& p, QColor colour) {
    const QPointF at = canvas().Pixel(p);
    for (int dx = -2; dx <= 2; ++dx)
      for (int dy = -2; dy <= 2; ++dy) {
        const QPoint q(static_cast<int>(std::lround(at.x())) + dx, static_cast<int>(std::lround(at.y())) + dy);
        if (canvas().Image().valid(q) && canvas().Image().pixelColor(q) == colour) return true;
      }
    return false;
  }
};

// Counts the paints a widget gets.
class PaintCount final : public QObject {
 public:
  explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
  int count = 0;
};

// At rest the position timer keeps the read-outs' pace and a tick draws
// nothing, so the picture is not painted again; a step of the trace is.
TEST_F(ProgramViews, AtRestThePictureIsNotPaintedAgain) {
  const auto ticks = [this](int count) {
    for (int n = 0; n < count; ++n) {
      program_->tmrEncoder_Timer();
      window_->Refresh();
      QCoreApplication::processEvents();
    }
  };
  EXPECT_EQ(program_->EncoderTimer().interval_ms, movanta::ProgramRun::kRestPaceMs);
  ticks(3);
  PaintCount paints(window_->ProgramView()->Picture());
  ticks(50);
  EXPECT_EQ(paints.count, 0);

  std::array<double, movanta::kAxes> command = program_->CommandPos();
  command[0] += 3000 / movanta::kPulsesPerUnit;
  program_->ArrangeReadPositions(command, program_->EncoderValue());
  ticks(1);
  EXPECT_GE(paints.count, 1);
}

TEST_F(ProgramViews, EditorAddsEachKindThroughItsWidgets) {
  ASSERT_TRUE(window_->ProgramView()->isVisible());
  Click(window_->ProgramView()->EditorButton());
  ASSERT_NE(window_->EditorView(), nullptr);
  EXPECT_TRUE(window_->EditorView()->isVisible());
  EXPECT_FALSE(window_->EditorView()->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(window_->EditorView()->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(window_->EditorView()->KindList()->itemData(2).toInt(), 2);

  Type(EditorBox::DestX, "1a5-000");  // the letter goes; "15-000" reads as no number
  EXPECT_EQ(window_->EditorView()->Box(EditorBox::DestX)->text(), "0");
  ASSERT_EQ(messages_.Shown().size(), 1u);
  Type(EditorBox::DestX, "40000");
  Type(EditorBox::DestY, "-30000");
  Picture(*window_->EditorView(), "editor_line.png");
  Click(window_->EditorView()->AddButton());

  Choose(2);
  EXPECT_EQ(window_->EditorView()->Box(EditorBox::RefY)->text(), "10000");
  EXPECT_EQ(window_->EditorView()->KindList()->toolTip(), "QMX_ArcXY");
  Type(EditorBox::DestX, "80000");
  Type(EditorBox::RefX, "40000");
  Type(EditorBox::RefY, "40000");
  Picture(*window_->EditorView(), "editor_arc.png");
  Click(window_->EditorView()->AddButton());

  Choose(1);
  EXPECT_FALSE(window_->EditorView()->Box(EditorBox::DestX)->isEnabled());
  Type(EditorBox::RefX, "-30000");
  Type(EditorBox::RefY, "0");
  Click(window_->EditorView()->AntiClockwise());
  Picture(*window_->EditorView(), "editor_circle.png");
  Click(window_->EditorView()->AddButton());

  QListWidget* list = window_->ProgramView()->List();
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(0)->text(), "Line,1000,40000,-30000");
  EXPECT_EQ(list->item(1)->text(), "Arc,1000,40000,40000,80000,0");
  EXPECT_EQ(list->item(2)->text(), "Circle,1000,-30000,0,80000,0,1");
  EXPECT_EQ(list->currentRow(), 2);
  // The arc over the top from (40000, -30000) to (120000, -30000), its via
  // mark, and the circle about (90000, -30000).
  EXPECT_TRUE(ColourNear({80000, 10000}, QColor(255, 0, 255)));
  EXPECT_TRUE(ColourNear({82000, 10000}, QColor(0, 255, 0)));
  EXPECT_TRUE(ColourNear({60000, -30000}, QColor(255, 0, 255)));

  // The yellow trace as the position timer draws it during the run: the
  // library reports the positions of the line, the arc over the top and the
  // full circle in turn.
  std::vector<Point> run;
  for (int k = 0; k <= 40; ++k) run.push_back({1000.0 * k, -750.0 * k});
  for (int k = 0; k <= 90; ++k) {
    const double a = M_PI * (1 - k / 90.0);
    run.push_back({80000 + 40000 * std::cos(a), -30000 + 40000 * std::sin(a)});
  }
  for (int k = 0; k <= 120; ++k) {
    const double a = 2 * M_PI * k / 120.0;
    run.push_back({90000 + 30000 * std::cos(a), -30000 + 30000 * std::sin(a)});
  }
  for (const Point& p : run) {
    std::array<double, movanta::kAxes> command = program_->CommandPos();
    command[0] = p.x / movanta::kPulsesPerUnit;
    command[1] = p.y / movanta::kPulsesPerUnit;
    program_->ArrangeReadPositions(command, program_->EncoderValue());
    program_->tmrEncoder_Timer();
  }
  // The run's end: the status reads stopped.
  recording_.answer = [](const movanta::LibraryCall& call) {
    return call.name == "QMX_GetMotionStatus" ? double(QMX_STOPPED) : 0.0;
  };
  program_->tmrEncoder_Timer();
  window_->Refresh();
  EXPECT_TRUE(ColourNear({80000, 10000}, QColor(255, 255, 0)));
  EXPECT_TRUE(ColourNear({60000, -30000}, QColor(255, 255, 0)));
  Picture(*window_, "program_window_path.png");

  Click(window_->EditorView()->CancelButton());
  EXPECT_EQ(window_->EditorView(), nullptr);
}

bool ShowsGray(const buttara::picCommand* b) { return !b->FacePane(buttara::Face::Gray)->isHidden(); }
bool ShowsBlue(const buttara::picCommand* b) {
  return !b->FacePane(buttara::Face::Blue)->isHidden() && b->FacePane(buttara::Face::Gray)->isHidden();
}

// While a program runs, Editor, Delete and Clear show gray and a press on
// them does nothing: no reset under moving axes, no row lost, no editor.
TEST_F(ProgramViews, DuringARunEditorDeleteAndClearShowGrayAndTakeNoPress) {
  Click(window_->ProgramView()->EditorButton());
  Type(EditorBox::DestX, "40000");
  Click(window_->EditorView()->AddButton());
  Click(window_->EditorView()->CancelButton());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(model().Lines().size(), 1u);

  recording_.answer = [](const movanta::LibraryCall& call) {
    return call.name == "QMX_GetMotionStatus" ? double{QMX_MOVING} : 0.0;
  };
  Click(window_->ButtonWidget(MainButton::Run));
  ASSERT_TRUE(program_->ProgramRunning());
  window_->Refresh();
  movanta::views::ProgramWindowView& view = *window_->ProgramView();
  for (buttara::picCommand* b : {view.EditorButton(), view.DeleteButton(), view.ClearButton()}) {
    EXPECT_TRUE(ShowsGray(b)) << b->Caption();
  }
  Picture(*window_, "program_window_running.png");
  recording_.Clear();
  for (buttara::picCommand* b : {view.ClearButton(), view.EditorButton(), view.DeleteButton()}) Click(b);
  EXPECT_EQ(model().Lines().size(), 1u);
  EXPECT_EQ(window_->EditorView(), nullptr);
  EXPECT_EQ(program_->EditorIfLoaded(), nullptr);
  const auto names = Names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "QMX_ResetMotion"), 0);
  for (buttara::picCommand* b : {view.EditorButton(), view.DeleteButton(), view.ClearButton()}) {
    EXPECT_TRUE(ShowsGray(b)) << b->Caption();
  }

  // The run's end: all three blue and live again.
  recording_.answer = [](const movanta::LibraryCall& call) {
    return call.name == "QMX_GetMotionStatus" ? double{QMX_STOPPED} : 0.0;
  };
  program_->tmrEncoder_Timer();
  window_->Refresh();
  for (buttara::picCommand* b : {view.EditorButton(), view.DeleteButton(), view.ClearButton()}) {
    EXPECT_TRUE(ShowsBlue(b)) << b->Caption();
  }
  Click(view.ClearButton());
  EXPECT_TRUE(model().Lines().empty());
  EXPECT_TRUE(ShowsBlue(view.ClearButton()));
}

// The editor's close box unloads it as Cancel does: the Editor button opens
// it again.
TEST_F(ProgramViews, TheEditorOpensAgainAfterItsCloseBox) {
  Click(window_->ProgramView()->EditorButton());
  ASSERT_NE(window_->EditorView(), nullptr);
  window_->EditorView()->close();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(program_->EditorIfLoaded(), nullptr);
  EXPECT_EQ(window_->EditorView(), nullptr);
  Click(window_->ProgramView()->EditorButton());
  ASSERT_NE(window_->EditorView(), nullptr);
  EXPECT_TRUE(window_->EditorView()->isVisible());
}

// A disabled editor box looks disabled; the Editor button shows its whole face.
TEST_F(ProgramViews, DisabledEditorBoxesLookDisabledAndTheEditorFaceIsWhole) {
  buttara::picCommand* editor = window_->ProgramView()->EditorButton();
  for (buttara::Face face : {buttara::Face::Blue, buttara::Face::Gray}) {
    EXPECT_GE(editor->width(), editor->FacePane(face)->geometry().right() + 1);
  }
  Click(editor);
  Choose(1);  // a circle: the destination boxes are disabled
  QLineEdit* off = window_->EditorView()->Box(EditorBox::DestX);
  QLineEdit* on = window_->EditorView()->Box(EditorBox::RefX);
  ASSERT_FALSE(off->isEnabled());
  ASSERT_TRUE(on->isEnabled());
  Picture(*window_->EditorView(), "editor_circle_disabled_boxes.png");
  const QImage shot = window_->EditorView()->grab().toImage();
  const auto inside = [&](QLineEdit* line) {
    return shot.pixelColor(line->mapTo(window_->EditorView(), QPoint(line->width() - 4, line->height() / 2)));
  };
  EXPECT_NE(inside(off), inside(on));
}

TEST_F(ProgramViews, RandomArcsAreDrawnThroughTheirViaPoints) {
  std::mt19937 random(1604);
  std::uniform_real_distribution<double> angle(0, 2 * M_PI);
  std::uniform_int_distribution<int> centre(-60000, 60000), radius(30000, 120000);
  int drawn = 0;
  while (drawn < 200) {
    const Point c{double(centre(random)), double(centre(random))};
    const double r = radius(random);
    const auto on = [&](double a) { return Point{std::round(c.x + r * std::cos(a)), std::round(c.y + r * std::sin(a))}; };
    const double a_s = angle(random), a_v = angle(random), a_e = angle(random);
    const Point s = on(a_s), v = on(a_v), e = on(a_e);
    if (std::abs(movanta::CrossProduct(movanta::VectorDiff(v, s), movanta::VectorDiff(e, s)).z) < 1e8) continue;
    canvas().Clear();
    model().DrawRow({movanta::RowKind::Arc, 1000, e.x - s.x, e.y - s.y, v.x - s.x, v.y - s.y, {}}, s);
    ASSERT_FALSE(model().ArcRejected);
    EXPECT_TRUE(ColourNear(v, QColor(255, 0, 255))) << drawn;
    EXPECT_TRUE(ColourNear(s, QColor(255, 0, 255))) << drawn;
    EXPECT_TRUE(ColourNear(e, QColor(255, 0, 255))) << drawn;
    // The other sweep stays undrawn: its middle point is far from the arc.
    const movanta::ArcSweep sweep = movanta::SweepThrough(s, v, e, c);
    double other = std::fmod(sweep.from - sweep.to + 4 * M_PI, 2 * M_PI);
    if (other * r > 20000) {
      EXPECT_FALSE(ColourNear(on(sweep.to + other / 2), QColor(255, 0, 255))) << drawn;
    }
    ++drawn;
  }
}

TEST_F(ProgramViews, TheScaleAndALineOffThePicture) {
  // Nine ticks on each axis: the tick ends are white.
  for (int v = -200000; v <= 200000; v += 50000) {
    EXPECT_TRUE(ColourNear({1900, double(v)}, Qt::white)) << v;
    EXPECT_TRUE(ColourNear({double(v), 1900}, Qt::white)) << v;
  }
  program_->Editor();
  window_->Refresh();
  Type(EditorBox::DestX, "250000");
  Type(EditorBox::DestY, "0");
  Click(window_->EditorView()->AddButton());
  EXPECT_TRUE(ColourNear({199000, 0}, QColor(255, 0, 255)));
  Picture(*window_, "program_mode_main_window.png");
}

}  // namespace
}  // namespace movanta_test
