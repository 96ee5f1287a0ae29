// A "Float DSP32" block from the simulated monitor on COM2, through the
// terminal's reader into the graph decoder, then F8, F6/F5, F9 and Ctrl+E.
#include <gtest/gtest.h>

#include <QTimer>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "comtera/comtera_core.h"
#include "comtera/graph/c32_single.h"
#include "comtera/graph/graph_decoding.h"
#include "comtera/sys_state_archive.h"
#include "comtera/ui/graph/array_parameters_dialog.h"
#include "comtera/ui/graph/graph_commands.h"
#include "comtera/ui/graph/graph_window.h"
#include "dsp_monitor_sim/float_block.h"
#include "dsp_monitor_sim/monitor_thread.h"
#include "kerv_sim/c32_float.h"
#include "platform/testing/com_dir.h"
#include "platform/ui/color_dialog_service.h"
#include "platform/ui/file_dialog_service.h"
#include "platform/ui/font_dialog_service.h"
#include "platform/ui/message_service.h"
#include "platform/ui/testing/modal_answer.h"
#include "platform/ui/testing/test_app.h"
#include "support/null_view.h"

namespace comtera {
namespace {

// What the monitor's curve k at instant i arrives as.
double Sent(int k, std::size_t i, std::size_t n) {
  const auto b = kerv_sim::EncodeC32Float(dsp_monitor_sim::KnownCurveValue(k, i, n));
  return C32FloatToSingle(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                          static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
}

// Runs a simulated monitor and a real ComteraCore against each other, with scripted services in
// place of the dialogs. The services are declared before the commands that point to them, so they
// are destroyed later; com_dir comes first and outlives the monitor.
class BlockEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::test_support::TestApp();
    kerv_sim::PtyOptions pty;
    pty.port = 2;
    monitor = std::make_unique<dsp_monitor_sim::MonitorThread>(pty);
    ASSERT_TRUE(monitor->ok()) << monitor->error();
    dir = std::filesystem::path(com_dir.path());
    CSysState defaults;
    // The stream is a temporary, closed at the end of this statement, so the settings are on disk
    // before the core starts. Binary mode keeps the encoded bytes unchanged.
    std::ofstream(dir / "Sysstate.ini", std::ios::binary) << EncodeSysState(defaults);
    CoreSetup setup;
    setup.messages = &messages;
    setup.view = &view;
    setup.settings_file = dir / "Sysstate.ini";
    setup.timings = Timings{}.Shortened(10);
    // The core needs its decode hook now, but GraphData can only be built from the core's block
    // and settings. The slot bridges this: its hook goes in here and the graph is attached once it
    // exists.
    setup.decode_block = slot.Hook();
    core = std::make_unique<ComteraCore>(setup);
    core->Start();
    ASSERT_TRUE(core->PortOpen());
    graph = std::make_unique<GraphData>(core->Frame().Block(), core->Settings());
    slot.Attach(graph.get());
    ui::GraphUiServices services{&messages, &files, &fonts, &colours};
    commands = std::make_unique<ui::GraphCommands>(*graph, services, nullptr);
  }
  void TearDown() override {
    // Detached before the core goes, so the slot no longer holds the graph while the core shuts
    // down.
    slot.Attach(nullptr);
    core.reset();
  }

  // Serves the core's calls on the test's thread in slices of 5 ms and tests the condition between
  // them. A condition that already holds returns at once; after 20 seconds without success the
  // result is false, so a lost block fails the test and does not hang it.
  bool ServeUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      core->Calls().DrainFor(std::chrono::milliseconds(5));
    }
    return true;
  }
  void SendBlock(std::vector<std::string> args) {
    std::string answer;
    monitor->Run([&](dsp_monitor_sim::DspMonitorEngine& e) { answer = dsp_monitor_sim::RunFloatBlockCommand(e, args); });
    // rfind with position 0 tests that the answer starts with "ok". A failed ASSERT leaves only
    // this helper, so the calling test goes on to its own checks.
    ASSERT_EQ(answer.rfind("ok", 0), 0u) << answer;
  }

  platform::testing::TempComDir com_dir;
  std::filesystem::path dir;
  std::unique_ptr<dsp_monitor_sim::MonitorThread> monitor;
  platform::ui::ScriptedMessageService messages;
  platform::ui::ScriptedFileDialogService files;
  platform::ui::ScriptedFontDialogService fonts;
  platform::ui::ScriptedColorDialogService colours;
  comtera::testing::NullView view;
  BlockDecoderSlot slot;
  std::unique_ptr<ComteraCore> core;
  std::unique_ptr<GraphData> graph;
  std::unique_ptr<ui::GraphCommands> commands;
};

TEST_F(BlockEndToEnd, KnownCurvesArriveDecodedAndRoundTripThroughTheFiles) {
  CSysState& s = core->Settings();
  s.array.variable_kind = {1, 2, 4, 0, 0};  // Space, Velocity, Number
  EXPECT_FALSE(commands->Enabled(GraphCommand::kDisplayGraph));
  SendBlock({"vars=3", "samples=1000"});
  ASSERT_TRUE(ServeUntil([&] { return core->Frame().Block().decoded == 1; }));
  // 3 variables of 1000 samples at 4 bytes each.
  EXPECT_EQ(core->Frame().Block().byte_count, 12000u);
  const CurveTable& t = graph->Curves();
  ASSERT_EQ(t.count, 1000u);
  const double velocity = ComputeDerivedFactors(s.array).velocity;
  // Both ends and points between. The monitor's curves 1 and 2 land in table curves 1 and 4, the
  // latter scaled by the velocity factor; curve 7 is the plain sample number and curve 0 the time
  // in steps of 150 us, so sample 999 is at 0.14985.
  for (const std::size_t i : {0u, 1u, 125u, 500u, 999u}) {
    EXPECT_EQ(t.Curve(1)[i], Sent(1, i, 1000)) << i;
    EXPECT_DOUBLE_EQ(t.Curve(4)[i], velocity * Sent(2, i, 1000)) << i;
    EXPECT_EQ(t.Curve(7)[i], static_cast<double>(i));
    EXPECT_DOUBLE_EQ(t.Curve(0)[i], i * 0.00015);
  }
  EXPECT_NEAR(t.Curve(1)[125], 1000.0, 1e-3);  // a quarter of the first turn
  EXPECT_EQ(s.curves[1].state, 1);
  EXPECT_TRUE(commands->Enabled(GraphCommand::kDisplayGraph));

  // F8: the window opens on the new curves with time as X.
  s.curves[1].state = 2;
  int shown = 0;
  // The callback stays installed for later windows, so its checks run again when the F9 file is
  // read. The zero timer fires once the window's event loop runs and closes it; without it Run
  // would not return.
  commands->OnWindowShown([&](ui::GraphWindow& w) {
    ++shown;
    EXPECT_EQ(w.Model().XAxis(), 0);
    EXPECT_EQ(w.Model().YAxis(), 1);
    EXPECT_EQ(w.Model().Last(), 999u);
    QTimer::singleShot(0, &w, [&w] { w.done(0); });
  });
  EXPECT_TRUE(commands->Run(GraphCommand::kDisplayGraph));
  EXPECT_EQ(shown, 1);

  // F6 then F5: the same bytes back, decoded again (with the dialog).
  files.Script(dir / "block.raw");
  EXPECT_TRUE(commands->Run(GraphCommand::kWriteGraphData));
  EXPECT_EQ(std::filesystem::file_size(dir / "block.raw"), 12000u);
  const std::vector<std::uint8_t> sent(core->Frame().Block().buffer.begin(),
                                       core->Frame().Block().buffer.begin() + 12000);
  // Cleared so that the checks after the read can only pass if the command sets both again.
  core->Frame().Block().byte_count = 0;
  core->Frame().Block().decoded = 0;
  files.Script(dir / "block.raw");
  // Registered before Run, because Run does not return while the dialog is waiting for its answer.
  platform::ui::test_support::AnswerNextModal<ui::ArrayParametersDialog>(
      [](ui::ArrayParametersDialog& d) { d.accept(); });
  EXPECT_TRUE(commands->Run(GraphCommand::kReadGraphData));
  EXPECT_EQ(core->Frame().Block().decoded, 1);
  EXPECT_EQ(core->Frame().Block().byte_count, 12000u);
  EXPECT_TRUE(std::equal(sent.begin(), sent.end(), core->Frame().Block().buffer.begin()));

  // F9 round trip: written from the window's command, read by the menu.
  files.Script(dir / "graph.opt");
  s.axis_captions[1] = "Position";
  ASSERT_TRUE(commands->Actions().GraphDataOptionsFileIO(false));
  // Emptied between writing and reading, so that "Position" can only have come from the file.
  s.axis_captions[1] = "";
  files.Script(dir / "graph.opt");
  EXPECT_TRUE(commands->Run(GraphCommand::kReadGraphDataAndOptions));
  // The second window shows that reading this file also opens the graph.
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(s.axis_captions[1], "Position");
  EXPECT_EQ(graph->Curves().Curve(1)[125], Sent(1, 125, 1000));

  // Ctrl+E: one row per sample, three variables with their differences.
  files.Script(dir / "export.txt");
  EXPECT_TRUE(commands->Run(GraphCommand::kExportGraphData));
  std::ifstream in(dir / "export.txt");
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(std::count(first.begin(), first.end(), ';'), 10);
  EXPECT_EQ(first.rfind(" 0.000000000000000;", 0), 0u);
  // Holds for the whole scenario: none of the commands above put up a message.
  EXPECT_TRUE(messages.Shown().empty());
}

}  // namespace
}  // namespace comtera
