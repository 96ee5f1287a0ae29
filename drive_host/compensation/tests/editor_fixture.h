#pragma once
// Test support: the compensation editor over a host, with a graph that
// records what it was asked to draw, a chooser answered by the test, and
// table files in a private folder.
#include <fstream>
#include <string>
#include <vector>

#include "drive_compensation/compensation_editor.h"
#include "drive_compensation/number_forms.h"
#include <cstdlib>
#include <filesystem>

namespace drivara2::compensation::testing {

// A private folder for table files, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "compensation_XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class RecordingGraph final : public CompensationGraphView {
 public:
  void Graph_Frame_Draw_TKX(double x_max, double y_max, double y_min) override {
    calls.push_back("frame " + NumberText(x_max) + " " + NumberText(y_max) + " " + NumberText(y_min));
  }
  void Curve_Draw_TKX(double count, std::int16_t table) override {
    calls.push_back("curve " + NumberText(count) + " " + std::to_string(table));
  }
  void Graph_MouseDown_Process_TKX(double x) override { calls.push_back("press " + NumberText(x)); }
  void Graph_MouseMove_Process_TKX(double x) override { calls.push_back("drag " + NumberText(x)); }
  void Graph_MouseUp_Process_TKX(double x) override { calls.push_back("release " + NumberText(x)); }
  std::vector<std::string> calls;
};

// The editor over a host; `Graph` is what it draws on.
template <class Host, class Graph = RecordingGraph>
struct EditorOn : Host {
  EditorOn() : editor(Host::host, state, graph) {
    editor.show_chooser = [this] {
      if (!answer_chooser) return;
      state.chooser.ChooserAction = next_action;
      state.chooser.ChooserTable = next_table;
      state.chooser.ChooserResult = "OK";
    };
    editor.Form_Load();
  }
  // The next chooser's OK with this action and table letter.
  void Choose(const std::string& action, const std::string& letter) {
    answer_chooser = true;
    next_action = action;
    next_table = letter;
  }
  std::string WriteFile(const std::string& name, const std::string& contents) {
    const std::string path = folder.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }
  // Loads the file's table through the editor's Load button.
  void LoadFile(const std::string& letter, const std::string& contents) {
    Host::files.Script(WriteFile("table_" + letter + ".txt", contents));
    Choose("DOWNLOAD_From_FILE", letter);
    editor.cmdOK_Click();
    if constexpr (requires { graph.calls; }) graph.calls.clear();
  }
  FormControl& Box(const char* kind, std::int16_t table) {
    return editor.Form()[CompensationEditor::BoxName(kind, table)];
  }
  // Types into a box and commits with Enter.
  void Enter(const std::string& box, const std::string& text) {
    editor.Form()[box].text = text;
    editor.GotFocus(box);
    editor.KeyUp(box, kEnterKey);
  }

  TempFolder folder;
  CompensationState state;
  Graph graph;
  CompensationEditor editor;
  bool answer_chooser = false;
  std::string next_action, next_table;
};

}  // namespace drivara2::compensation::testing
