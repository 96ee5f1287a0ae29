// The program window at work: what one program-mode tmrEncoder tick costs
// against its 1 ms period (the built library over the lockstep simulated
// card, with the main window refreshed as its timer does), and what the
// picture's repaint costs after a million trace ticks against the bare scale.
#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>

#include "main_window.h"
#include "movanta/editor_form.h"
#include "movanta/loaded_library.h"
#include "movanta/parameter_form.h"
#include "movanta/program.h"
#include "platform/ui/message_service.h"
#include "marvek_sim/default_driver.h"
#include "program_window_view.h"
#include "scripted_library.h"

namespace {

namespace fs = std::filesystem;
using movanta::MainButton;
using Clock = std::chrono::steady_clock;

constexpr double kTickPeriodUs = 1000.0;
constexpr int kTicksPerCycle = 5;  // a 1 ms timer against the card's 5 ms cycle
constexpr long kTraceTicks = 1000000;

fs::path TempFolder() {
  std::string name = (fs::temp_directory_path() / "movanta_bench.XXXXXX").string();
  return ::mkdtemp(name.data()) != nullptr ? fs::path(name) : fs::temp_directory_path();
}

// The program with its main window in program mode, as the operator leaves
// it after the first apply and the Testing press.
struct ProgramUnderTest {
  ProgramUnderTest(movanta::Library& library, const fs::path& folder)
      : program(library, messages, folder / "Parameter.txt"), window(program) {
    program.Load();
    movanta::ParameterForm* form = program.ParameterIfLoaded();
    form->ApplyDown();
    if (program.ParameterIfLoaded() == form) form->ApplyUp();
    program.ReleaseClosedWindows();
    program.Press(MainButton::Testing);
    window.Refresh();
  }
  platform::ui::ScriptedMessageService messages;
  movanta::Program program;
  movanta::views::MainWindow window;
};

// A long line on the lockstep card, ticked as the 1 ms timer does: the tick
// and the window's refresh are timed, the card's cycle every fifth tick not.
// The whole loop's time includes the cycles; tick_us is the tick alone.
void BM_ProgramModeEncoderTick(benchmark::State& state) {
  static const fs::path folder = TempFolder();
  movanta::LoadedLibrary library;
  ProgramUnderTest setup(library, folder);
  movanta::Program& program = setup.program;
  movanta::EditorForm& editor = program.Editor();
  editor.cboMotionType_Click(0);
  editor.SetText(movanta::EditorBox::Speed, "3000");
  editor.SetText(movanta::EditorBox::DestX, "150000");
  editor.SetText(movanta::EditorBox::DestY, "100000");
  editor.picCmdAdd_MouseDown();
  program.CloseEditor();
  program.Press(MainButton::Run);
  marvek_sim::Bus& bus = *marvek_sim::DefaultBus();
  long ticks = 0;
  double tick_us = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    program.tmrEncoder_Timer();
    setup.window.Refresh();
    tick_us += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (++ticks % kTicksPerCycle == 0) bus.Advance(1);
  }
  const double per_tick = tick_us / static_cast<double>(state.iterations());
  state.counters["running_at_end"] = program.ProgramRunning() ? 1 : 0;
  state.counters["tick_us"] = per_tick;
  state.counters["tick_over_period"] = per_tick / kTickPeriodUs;
  program.Press(MainButton::Stop);
  program.Press(MainButton::Exit);
}

// A position that walks a spiral of the picture's size, one step a tick.
class SpiralLibrary final : public movanta_test::ZeroLibrary {
 public:
  QMX_RESULT QMX_GetCurPos(double* x, double* y, double*, double*, double*, double*, uint16_t) override {
    const double t = static_cast<double>(step_++) * 0.001;
    const double r = 60.0 * (1.0 + std::sin(t * 0.01));  // units of 3000 pulses
    *x = r * std::cos(t);
    *y = r * std::sin(t);
    return QMX_OK;
  }

 private:
  long step_ = 0;
};

double RenderUs(movanta::views::MotionProfilePicture& picture, QImage& into) {
  const auto start = Clock::now();
  picture.render(&into);
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Two program windows in one run: one with the bare scale, one after a
// million trace ticks. Each iteration repaints both, in turns first.
void BM_RepaintAfterTraceVersusBareScale(benchmark::State& state) {
  static const fs::path folder = TempFolder();
  SpiralLibrary bare_library, traced_library;
  ProgramUnderTest bare(bare_library, folder);
  ProgramUnderTest traced(traced_library, folder);
  for (long n = 0; n < kTraceTicks; ++n) traced.program.tmrEncoder_Timer();
  traced.window.Refresh();
  auto& bare_picture = *bare.window.ProgramView()->Picture();
  auto& traced_picture = *traced.window.ProgramView()->Picture();
  QImage into(bare_picture.size(), QImage::Format_RGB32);
  double bare_us = 0, traced_us = 0;
  bool bare_first = true;
  for (auto _ : state) {
    if (bare_first) bare_us += RenderUs(bare_picture, into);
    traced_us += RenderUs(traced_picture, into);
    if (!bare_first) bare_us += RenderUs(bare_picture, into);
    bare_first = !bare_first;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["bare_us"] = bare_us / n;
  state.counters["traced_us"] = traced_us / n;
  state.counters["traced_over_bare"] = traced_us / bare_us;
}

}  // namespace

BENCHMARK(BM_ProgramModeEncoderTick)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(BM_RepaintAfterTraceVersusBareScale)->Unit(benchmark::kMicrosecond)->Iterations(2000);

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::setenv("MARVEK_BACKEND", "sim", 0);
  ::setenv("MARVEK_SIM_CONFIG", MOVANTA_LOCKSTEP_CARD_INI, 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("tick budget: %.0f us (1/10 of the 1 ms period)\n", kTickPeriodUs / 10.0);
  return 0;
}
