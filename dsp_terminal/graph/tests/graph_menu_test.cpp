// The Graph menu's commands against scripted dialogs and real files.
#include <gtest/gtest.h>
#include <sys/stat.h>  // mkfifo

#include <filesystem>
#include <fstream>

#include "comtera/graph/array_parameters_form.h"
#include "comtera/graph/graph_menu.h"
#include "graph_support.h"
#include "platform/ui/file_dialog_service.h"
#include "platform/ui/message_service.h"

namespace comtera {
namespace {

using platform::ui::MessageAnswer;
using testing::FloatPcBlock;
using testing::GraphRig;

// Binary mode keeps every byte as written, so tests can compare \r\n and raw values exactly. A
// file that can't be opened gives an empty string, not an error.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Each test gets its own rig, message and file scripts, counters and a directory named after the
// test, so files of one test can't satisfy another. Dialogs are answered from what was scripted
// beforehand, and the counters tell whether the parameter dialog and the graph window were asked
// for.
class GraphMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("graph_menu_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an aborted earlier run may have left. OptionsFileRoundTripShowsTheWindow depends
    // on its file not existing yet.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    rig.settings.array.data_type = 3;
    // With these settings a FloatPcBlock decodes to one sample of curve 1 per float: {1, 2, 3}
    // gives Curve(1)[2] = 3.
    rig.settings.array.variable_kind = {4, 0, 0, 0, 0};
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The services point at members of the fixture and the callbacks capture it, so the returned
  // object must not outlive the test. Several objects made in one test share the same scripts and
  // counters.
  GraphMenuActions Actions() {
    GraphMenuServices services;
    services.messages = &messages;
    services.files = &files;
    // Plays the parameter dialog: the form is left as it came, and answer_ok decides between OK
    // and Cancel.
    services.ask_parameters = [this](ArrayParametersForm&) {
      ++asked;
      return answer_ok;
    };
    services.show_graph_window = [this] { ++shown; };
    return GraphMenuActions(rig.data, services);
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const auto& m : messages.Shown()) out.push_back(m.text);
    return out;
  }

  GraphRig rig;
  platform::ui::ScriptedMessageService messages;
  platform::ui::ScriptedFileDialogService files;
  std::filesystem::path dir;
  int asked = 0;
  int shown = 0;
  bool answer_ok = true;
};

TEST_F(GraphMenu, EnablingFollowsTheBlock) {
  const struct {
    int raw_present, decoded;
    std::array<bool, 7> enabled;  // in menu order
  } cases[] = {
      {0, 0, {true, false, false, false, false, true, false}},
      {1, 0, {true, true, true, true, false, true, false}},
      {1, 1, {true, true, true, true, true, true, true}},
  };
  // Three stages are checked: no block, a raw block, a decoded block. The commands at indices 0
  // and 5 are enabled at every stage, 1 to 3 need raw data, and 4 and 6 need decoded curves.
  for (const auto& c : cases) {
    GraphRawBlock b;
    b.raw_present = c.raw_present;
    b.decoded = c.decoded;
    for (std::size_t i = 0; i < 7; ++i)
      EXPECT_EQ(GraphCommandEnabled(GraphMenuTexts()[i].command, b), c.enabled[i]) << i;
  }
  EXPECT_STREQ(GraphMenuTexts()[2].menu_text, "Write graph data  into the file");
  // The rig has loaded nothing here, so the display command is disabled: Run returns false and the
  // window callback is not called.
  EXPECT_FALSE(Actions().Run(GraphCommand::kDisplayGraph));
  EXPECT_EQ(shown, 0);
}

TEST_F(GraphMenu, ReadGraphDataStoresThePathAndDecodesWithTheDialog) {
  const auto bytes = FloatPcBlock({1, 2, 3});
  // Three floats of 4 bytes each make the 12 bytes, which byte_count must report below.
  std::ofstream(dir / "raw.bin", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 12);
  files.Script(dir / "raw.bin");
  auto actions = Actions();
  EXPECT_TRUE(actions.Run(GraphCommand::kReadGraphData));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(rig.settings.raw_graph_path, (dir / "raw.bin").string());
  EXPECT_EQ(rig.settings.raw_graph_name, "raw.bin");
  EXPECT_EQ(rig.block.byte_count, 12u);
  EXPECT_EQ(rig.block.decoded, 1);
  EXPECT_EQ(rig.data.Curves().Curve(1)[2], 3);
  ASSERT_EQ(files.Dialogs().size(), 1u);
  EXPECT_EQ(files.Dialogs()[0].request.filters[0].patterns, "*.*");
}

TEST_F(GraphMenu, ReadFailuresChangeNothing) {
  // One byte more than the 66000 that the second message must name.
  std::ofstream(dir / "long.bin", std::ios::binary) << std::string(66001, 'x');
  // Gives the failed reads a block to damage: its four bytes must still be counted afterwards.
  rig.Load({7, 7, 7, 7});
  rig.settings.raw_graph_path = (dir / "block.raw").string();
  rig.settings.raw_graph_name = "block.raw";
  // Scripted files are handed out in order, one per dialog, so the first read meets the absent
  // file and the second the overlong one.
  files.Script(dir / "absent.bin");
  files.Script(dir / "long.bin");
  auto actions = Actions();
  actions.ReadGraphData();
  actions.ReadGraphData();
  EXPECT_EQ(rig.block.byte_count, 4u);
  EXPECT_EQ(asked, 0);
  ASSERT_EQ(Texts().size(), 2u);
  EXPECT_EQ(Texts()[0], "file not found\r\n" + (dir / "absent.bin").string() + ": No such file or directory");
  EXPECT_NE(Texts()[1].find("66000"), std::string::npos);
  // The file Ctrl+F6 writes to is still the one last read or written.
  EXPECT_EQ(rig.settings.raw_graph_path, (dir / "block.raw").string());
  EXPECT_EQ(rig.settings.raw_graph_name, "block.raw");
  // Overwriting asks no file name, only for a confirmation, so its question reveals which path is
  // remembered. Had a failed read stored its path, this Yes would replace the 66001 bytes of
  // long.bin with the four bytes of the block.
  messages.Script(MessageAnswer::Yes);
  actions.OverwriteGraphData();
  EXPECT_EQ(Texts().back(), "Write to\r\n " + (dir / "block.raw").string() + "?");
  EXPECT_EQ(Slurp(dir / "long.bin").size(), 66001u);
}

TEST_F(GraphMenu, WriteAndOverwriteTheRawBlock) {
  rig.Load({1, 2, 3});
  files.Script(dir / "a.bin");
  auto actions = Actions();
  actions.WriteGraphData();
  // The explicit length 3 makes the comparison cover exactly the bytes of the block.
  EXPECT_EQ(Slurp(dir / "a.bin"), std::string("\x01\x02\x03", 3));
  // Changes the block in memory only; the file keeps its three bytes until the question is
  // answered with Yes.
  rig.Load({9});
  messages.Script(MessageAnswer::No);
  actions.OverwriteGraphData();
  EXPECT_EQ(Slurp(dir / "a.bin").size(), 3u);
  messages.Script(MessageAnswer::Yes);
  actions.OverwriteGraphData();
  // The new content replaces the old one entirely: one byte, not 9 followed by the old 2 and 3.
  EXPECT_EQ(Slurp(dir / "a.bin"), "\x09");
  EXPECT_EQ(messages.Shown()[0].text, "Write to\r\n " + (dir / "a.bin").string() + "?");
  EXPECT_EQ(messages.Shown()[0].buttons, platform::ui::MessageButtons::YesNo);
}

TEST_F(GraphMenu, AFailedWriteIsReportedWithItsReason) {
  rig.Load({1});
  // The parent directories don't exist, so opening the file for writing fails.
  files.Script(dir / "no" / "such" / "file.bin");
  Actions().WriteGraphData();
  ASSERT_EQ(Texts().size(), 1u);
  // rfind with position 0 can match only at the start, so this checks the prefix.
  EXPECT_EQ(Texts()[0].rfind("file not found\r\n", 0), 0u);
  EXPECT_NE(Texts()[0].find("No such file or directory"), std::string::npos);
}

TEST_F(GraphMenu, ExportWritesTheDecodedCurves) {
  rig.Load(FloatPcBlock({1, 2}));
  rig.data.Decode();
  files.Script(dir / "export.txt");
  EXPECT_TRUE(Actions().Run(GraphCommand::kExportGraphData));
  EXPECT_EQ(rig.settings.export_name, "export.txt");
  // Each row starts with the time, here in steps of 0.00015, followed by the curve value. The
  // third column of the first row equals (2 - 1) / 0.00015 = 6666.67; the last row has no next
  // sample and shows 0.
  EXPECT_EQ(Slurp(dir / "export.txt"),
            " 0.000000000000000; 1.000000000000000; 6666.666666666667; 0.000000000000000;\r\n"
            " 0.0001500000000000000; 2.000000000000000; 0.000000000000000; 0.000000000000000;\r\n");
}

TEST_F(GraphMenu, OptionsFileRoundTripShowsTheWindow) {
  rig.Load(FloatPcBlock({4, 5, 6}));
  rig.data.Decode();
  // 33 and the caption below are set so that the second rig can have them only from the file.
  rig.settings.graph.harmonics_quantity = 33;
  rig.settings.axis_captions[1] = "Position";
  files.Script(dir / "g.opt");
  auto actions = Actions();
  ASSERT_FALSE(std::filesystem::exists(dir / "g.opt"));
  EXPECT_TRUE(actions.GraphDataOptionsFileIO(false));
  // A new file: written through a save dialog, which takes new names.
  ASSERT_EQ(files.Dialogs().size(), 1u);
  EXPECT_EQ(files.Dialogs()[0].kind, platform::ui::ScriptedFileDialogService::Kind::Save);
  EXPECT_TRUE(std::filesystem::exists(dir / "g.opt"));

  // A separate rig with settings of its own: whatever it shows afterwards was carried by the file.
  // Its parameter callback is left empty, since this path decodes without asking. The shown
  // counter is shared with the fixture, so the value 1 also proves that writing the file showed no
  // window.
  GraphRig other;
  GraphMenuServices services{&messages, &files, {}, [this] { ++shown; }};
  GraphMenuActions reader(other.data, services);
  files.Script(dir / "g.opt");
  EXPECT_TRUE(reader.Run(GraphCommand::kReadGraphDataAndOptions));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(other.settings.graph.harmonics_quantity, 33);
  EXPECT_EQ(other.settings.axis_captions[1], "Position");
  EXPECT_EQ(other.block.decoded, 1);
  EXPECT_EQ(other.data.Curves().count, 3u);
  EXPECT_EQ(other.data.Curves().Curve(1)[2], 6);
  EXPECT_EQ(other.settings.graph_options_path, (dir / "g.opt").string());
}

TEST_F(GraphMenu, OptionsFileErrorsAreShown) {
  // Three bytes are too few for an options file; this gives "error 0", without the system's reason
  // that the absent file gets.
  std::ofstream(dir / "short.opt") << "abc";
  rig.settings.graph_options_path = (dir / "graph.opt").string();
  files.Script(dir / "short.opt");
  files.Script(dir / "absent.opt");
  auto actions = Actions();
  EXPECT_FALSE(actions.GraphDataOptionsFileIO(true));
  EXPECT_FALSE(actions.GraphDataOptionsFileIO(true));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"error 0", "error opening the file\r\n" + (dir / "absent.opt").string() +
                                                                ": No such file or directory"}));
  EXPECT_EQ(rig.settings.graph_options_path, (dir / "graph.opt").string());
  // Both scripted files are used up by now, which makes this dialog a cancelled one.
  actions.ReadGraphDataAndOptions();  // cancelled dialog: nothing shown
  EXPECT_EQ(shown, 0);
}

// F5 and F9 on what is no file of data: refused at once with the reason,
// nothing read (a FIFO without a writer, a file of /proc and a device that
// never ends would each hold the program or fill its memory), the block and
// the paths the next dialogs start from kept.
TEST_F(GraphMenu, WhatIsNotARegularFileIsRefusedAtOnceWithItsReason) {
  const auto fifo = dir / "fifo";
  // No writer ever opens the FIFO, so a plain blocking open for reading would wait forever.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  rig.Load({7, 7, 7, 7});
  rig.settings.raw_graph_path = (dir / "block.raw").string();
  rig.settings.graph_options_path = (dir / "graph.opt").string();
  const struct Case {
    GraphCommand command;
    const char* said;
  } commands[] = {{GraphCommand::kReadGraphData, "file not found\r\n"},
                  {GraphCommand::kReadGraphDataAndOptions, "error opening the file\r\n"}};
  for (const auto& c : commands) {
    for (const std::filesystem::path& file : {fifo, std::filesystem::path("/dev/zero"),
                                             std::filesystem::path("/proc/self/status")}) {
      SCOPED_TRACE(file.string());
      // Messages pile up over the six combinations, so each one is checked for adding exactly one.
      const std::size_t before = Texts().size();
      files.Script(file);
      // True means that the command was enabled and ran, not that the file was read.
      EXPECT_TRUE(Actions().Run(c.command));
      ASSERT_EQ(Texts().size(), before + 1);
      // Files under /proc report themselves as regular files, so the file type alone can't refuse
      // them and they get a reason of their own.
      const char* reason = file == "/proc/self/status" ? ": is a kernel file" : ": is not a regular file";
      EXPECT_EQ(Texts().back(), c.said + file.string() + reason);
    }
  }
  EXPECT_EQ(rig.block.byte_count, 4u);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(rig.settings.raw_graph_path, (dir / "block.raw").string());
  EXPECT_EQ(rig.settings.graph_options_path, (dir / "graph.opt").string());
}

TEST_F(GraphMenu, CancelledArrayParametersLeaveTheCurves) {
  rig.Load(FloatPcBlock({1, 2}));
  rig.data.Decode();
  answer_ok = false;
  // The new block has three samples against the two already decoded. After Cancel the curves still
  // count 2 and the block is marked as not decoded.
  rig.Load(FloatPcBlock({8, 9, 10}));
  EXPECT_TRUE(Actions().Run(GraphCommand::kSetArrayParameters));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(rig.data.Curves().count, 2u);
  EXPECT_EQ(rig.block.decoded, 0);
}

}  // namespace
}  // namespace comtera
