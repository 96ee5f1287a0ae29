#pragma once
// The tool on the lockstep link: the simulated drive behind an in-memory
// port, every wait of the tool on the link's virtual clock.
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "halvesto/halvesto_tool.h"
#include "kerv_sim/lockstep_link.h"
#include "platform/testing/bounded_pump.h"
#include "platform/testing/qt_app.h"

namespace halvesto::testing {

class ToolOnLockstep : public ::testing::Test {
 public:
  ToolOnLockstep() {
    sim.Engine().Parameters().Write("FA", {"250", "3"});
    MakeTool();
  }
  // A new tool on the same link (the one before is gone first).
  void MakeTool() {
    tool.reset();
    tool = std::make_unique<HalvestoTool>(ToolServices{
        .port = sim.Port(),
        .ticks = [this](std::uint32_t ms) { return sim.MakeTickSource(ms); },
        .messages = messages,
        .files = files,
        .raw_data_folder = Folder(),
        .dialog_folder = Folder()});
  }
  ~ToolOnLockstep() override { tool.reset(); }

  std::filesystem::path Folder() const { return dir.path().toStdString(); }

  // Pumps (virtual time moves while the tool waits) until done; false after
  // 20 s of real time.
  bool PumpUntil(const std::function<bool()>& done) { return platform::testing::PumpUntil(done, 20000); }

  bool RunToEnd() {
    return PumpUntil([&] { return !tool->Run().Active(); });
  }

  void Start(const char* x, const char* y, const char* step, const char* count, Axis axis = Axis::kX) {
    tool->inputs.start_x = x;
    tool->inputs.start_y = y;
    tool->inputs.step = step;
    tool->inputs.step_count = count;
    tool->inputs.axis = axis;
    tool->StartClicked();
  }

  std::vector<std::string> Commands(std::size_t from = 0) {
    std::vector<std::string> lines;
    const auto& log = sim.Engine().CommandLog();
    for (std::size_t i = from; i < log.size(); ++i) lines.push_back(log[i].line);
    return lines;
  }
  std::string LastCommand() {
    const auto& log = sim.Engine().CommandLog();
    return log.empty() ? std::string() : log.back().line;
  }

  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  struct QtFirst {
    QtFirst() { platform::testing::EnsureQtApplication(); }
  } qt_first;
  QTemporaryDir dir;
  kerv_sim::LockstepDriveLink sim;
  platform::ui::ScriptedMessageService messages;
  platform::ui::ScriptedFileDialogService files;
  std::unique_ptr<HalvestoTool> tool;
};

}  // namespace halvesto::testing
