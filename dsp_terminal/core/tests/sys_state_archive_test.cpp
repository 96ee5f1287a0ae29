/*
 * Checks how the system state is turned into bytes and back, and how it is loaded from and saved
 * to a file. The first tests call EncodeSysState and DecodeSysState on strings in memory; those on
 * the SysStateFile fixture go through LoadSysState and SaveSysState and also check the message
 * boxes and history lines. Many tests use fixed byte offsets into a file of 1554 bytes. These hold
 * only while the texts before them keep their default lengths, so a change of the layout or of a
 * default text moves them all.
 */
#include "comtera/sys_state_archive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <sys/stat.h>  // mkfifo
#include <sys/sysmacros.h>
#include <unistd.h>    // getpid

#include "platform/ui/message_service.h"

namespace comtera {
namespace {

namespace fs = std::filesystem;
using platform::ui::Message;
using platform::ui::MessageIcon;
using platform::ui::ScriptedMessageService;

// A file that cannot be opened gives an empty string, so callers notice it only by comparing size
// or content.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A byte string from a literal, embedded NULs included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  // The array length counts the closing NUL, which is dropped here. Bytes("\x00") therefore holds
  // one byte, where a string made from the plain literal would be empty.
  return std::string(literal, N - 1);
}

// The stream is closed on return, so a load that follows sees all the bytes.
void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every item differs from its default and from its neighbours; ranged items
// stay inside their ranges; texts keep their default lengths, so that the
// offsets of the default file hold for it too.
CSysState DistinctState() {
  CSysState s;
  std::int32_t next = 100;
  // Counts up from 100 in the order of the calls: the four reserved items take 100 to 103, the
  // terminal font 104 to 108 and periods_quantity 109. An item read from the wrong place therefore
  // shows a wrong number.
  auto v = [&] { return next++; };
  s.format_dos_text = 1;
  s.including_differential_array = 0;
  s.array_data_normal_order = 0;
  s.decimal_comma = 1;
  s.lpt_address = "2F8";
  s.cts_output_flow = 1;
  s.dsr_output_flow = 1;
  s.dsr_sensitivity = 1;
  s.rts_control = 3;
  s.dtr_control = 2;
  s.port_index = 5;
  s.stop_bits_index = 0;
  s.baud_index = 10;
  s.parity_on = 0;
  s.data_bits = 7;
  s.parity_odd = 0;
  s.binary_eol = {0, 0, 0, 0};
  s.binary_delay_ms = 11;
  s.binary_end_of_line_delay_ms = 12;
  s.binary_stream_timeout_ms = 13;
  // The 1 is the lf flag, set here so that the tests can see a load clear it.
  s.symbol_eol = {0, 1, 0, 0};
  s.symbol_delay_ms = 14;
  s.prompt = "#";
  s.receive_chunk = 4096;
  s.input_queue = 2048;
  s.output_queue = 1024;
  s.reserved = {v(), v(), v(), v()};
  s.selected_name = "b";  // other texts keep their lengths here; the round trip varies them
  s.status_bar_shown = 0;
  s.history_bar_shown = 0;
  s.dsp_program_flag = 1;
  s.user_program_flag = 1;
  s.echo = 1;
  s.dsp_on_confirmation = 0;
  // A stored font takes 60 bytes: five numbers of four bytes, eight single bytes, then 32 bytes
  // for the face name. The name thus starts 28 bytes into the font.
  auto font = [&](LogFont& f, const char* face) {
    f.height = v(), f.width = v(), f.escapement = v(), f.orientation = v(), f.weight = v();
    f.italic = 1, f.underline = 2, f.strike_out = 3, f.char_set = 4, f.out_precision = 5;
    f.clip_precision = 6, f.quality = 7, f.pitch_and_family = 8;
    f.SetFaceName(face);
  };
  font(s.terminal_font, "Terminal");
  auto& g = s.graph;
  g.periods_quantity = v(), g.page_step = v(), g.harmonics_quantity = v();
  g.axis_caption_flag = v(), g.graph_font_height = v(), g.reserved1 = v();
  g.window_background = v(), g.text_background = v(), g.text_colour = v();
  g.plot_background = v(), g.plot_text = v(), g.grid_colour = v(), g.reserved2 = v();
  font(g.legend_font, "Legend");
  font(g.plot_font, "Plot");
  auto& a = s.array;
  a.data_type = v(), a.multiplicity = v(), a.interrupt_period = 0.5, a.space_discrete = 0.25;
  for (int k = 0; k < kVariableCount; ++k) {
    a.number_factor[k] = 10.5 + k;
    a.variable_kind[k] = v();
    a.offset[k] = -3.5 - k;
  }
  for (int c = 0; c < kCurveCount; ++c) {
    auto& r = s.curves[c];
    // A stored curve record takes 63 bytes: five doubles, five numbers of four bytes and three
    // single bytes. The cut test relies on this size.
    r.minimum = -c - 0.5, r.maximum = c + 0.5, r.grid_step = c * 0.125;
    r.grid_lines = v(), r.state = 2, r.x_axis = 1, r.y_axis = 1;
    r.light_colour = v(), r.curve_colour = v(), r.line_weight = v(), r.line_style = v();
    r.reserved = 1e-3 * c, r.cursor_value = 7.0 + c;
  }
  return s;
}

TEST(SysStateArchive, DefaultFileEqualsTheGoldenFixtureByteForByte) {
  const std::string golden = ReadFile(fs::path(COMTERA_TEST_DATA) / "sysstate_default.ini");
  // The size is checked first, so a missing fixture ends the test here instead of as a long
  // difference of bytes.
  ASSERT_EQ(golden.size(), 1554u);
  EXPECT_EQ(EncodeSysState(CSysState{}), golden);
}

TEST(SysStateArchive, RoundTripGivesBackEveryItemButTheSymbolLfFlag) {
  CSysState written = DistinctState();
  written.selected_path = "/home/op/prog.cod";
  written.raw_graph_path = "/r/raw.dat";
  written.graph_options_path = "/r/opt.gdo";
  written.raw_graph_name = "raw.dat";
  written.export_path = "/r/exp.txt";
  written.export_name = "exp.txt";
  // The captions are 1, 2, 3 and more characters long, so a wrong length in one of them would
  // shift all that follows.
  for (int c = 0; c < kCurveCount; ++c) written.axis_captions[c] = std::string(c + 1, char('A' + c));
  CSysState read;
  ASSERT_EQ(DecodeSysState(EncodeSysState(written), &read), DecodeOutcome::kComplete);
  EXPECT_EQ(read.symbol_eol.lf, 0);  // stored as 1, always 0 after a load
  // The expected state is adjusted only after encoding, so the file really held a 1 in this flag.
  written.symbol_eol.lf = 0;
  EXPECT_EQ(read, written);
}

TEST(SysStateArchive, TextLengthForms) {
  struct Case {
    std::size_t length;
    std::string prefix;
  };
  // Up to 254 the length is one byte. From 255 it is 0xFF and two bytes, low byte first: 300 is
  // 0x012C, stored as FF 2C 01. From 65534 it is three bytes of 0xFF and four more, because FF FE
  // FF is the mark of a wide text and cannot also mean a length.
  const Case cases[] = {
      {0, Bytes("\x00")},
      {254, Bytes("\xFE")},
      {255, Bytes("\xFF\xFF\x00")},
      {300, Bytes("\xFF\x2C\x01")},
      {65533, Bytes("\xFF\xFD\xFF")},
      {65534, Bytes("\xFF\xFF\xFF\xFE\xFF\x00\x00")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    CSysState s;
    s.selected_path = std::string(c.length, 'p');
    const std::string bytes = EncodeSysState(s);
    const std::size_t at = 142;  // item 37 in a file of default texts before it
    ASSERT_EQ(bytes.substr(at, c.prefix.size()), c.prefix);
    // The default path is empty and takes one length byte, which the new prefix replaces. For 300
    // characters the file has 1554 + 300 + 3 - 1 = 1856 bytes.
    EXPECT_EQ(bytes.size(), 1554 + c.length + c.prefix.size() - 1);
    CSysState back;
    ASSERT_EQ(DecodeSysState(bytes, &back), DecodeOutcome::kComplete);
    EXPECT_EQ(back.selected_path, s.selected_path);
  }
}

TEST(SysStateArchive, DamagedTextsAreReadErrorsNotAllocations) {
  const std::string good = EncodeSysState(CSysState{});
  for (const std::string& prefix : {Bytes("\xFF\xFF\xFF\xFF\xFF\xFF\x7F"),  // 2 GB text
                                    Bytes("\xFF\x10\x27"),                  // 10000 > rest
                                    Bytes("\xFF\xFE\xFF")}) {                // wide text mark
    // Only the length byte at 142 is exchanged. The 1411 bytes after it stay, so both claimed
    // lengths, 2147483647 and 10000, are more than the file can hold.
    std::string bytes = good.substr(0, 142) + prefix + good.substr(143);
    CSysState s;
    EXPECT_EQ(DecodeSysState(bytes, &s), DecodeOutcome::kCutShort);
    // The text that failed keeps the value it had before the decoding.
    EXPECT_EQ(s.selected_path, "");
  }
}

TEST(SysStateArchive, FaceNameEndsAtItsFirstNulWithinThirtyTwoBytes) {
  CSysState s;
  // All 32 bytes are used, so the end of the name can come only from the size of the array.
  s.terminal_font.face_name.fill('x');  // no NUL at all
  std::string bytes = EncodeSysState(s);
  CSysState back;
  ASSERT_EQ(DecodeSysState(bytes, &back), DecodeOutcome::kComplete);
  EXPECT_EQ(back.terminal_font.FaceName(), std::string(32, 'x'));
  // The terminal font starts at 174 and its name 28 bytes later, so this puts a NUL at the fourth
  // character and leaves three.
  bytes[174 + 28 + 3] = '\0';
  // Reset, so that the second result cannot be left over from the first decoding.
  back = CSysState{};
  ASSERT_EQ(DecodeSysState(bytes, &back), DecodeOutcome::kComplete);
  EXPECT_EQ(back.terminal_font.FaceName(), "xxx");
}

// Gives each test an empty folder of its own and a reporter whose boxes and history lines are kept
// for checking. The folder's name holds the process number and the test's name, so tests running
// at the same time do not share files. The reporter points into the fixture and must not outlive
// it.
class SysStateFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("comtera_sysstate_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes what an earlier run with the same process number may have left behind.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    report_.messages = &messages_;
    report_.history = [this](const std::string& line) { history_.push_back(line); };
  }
  void TearDown() override {
    fs::remove_all(dir_);
  }
  fs::path File() const { return dir_ / "Sysstate.ini"; }

  fs::path dir_;
  ScriptedMessageService messages_;
  std::vector<std::string> history_;
  SysStateReporter report_;
};

TEST_F(SysStateFile, MissingFileReportsAndLeavesTheDefaults) {
  CSysState s;
  EXPECT_EQ(LoadSysState(File(), &s, report_), LoadResult::kFileMissing);
  ASSERT_EQ(messages_.Shown().size(), 1u);
  EXPECT_EQ(messages_.Shown()[0],
            (Message{"File not exist", "Error loading system state", MessageIcon::Critical}));
  EXPECT_EQ(history_, std::vector<std::string>{"Error loading system state"});
  EXPECT_EQ(s, CSysState{});
  EXPECT_EQ(s.selected_name, " ");
  EXPECT_EQ(s.port_index, 1);  // COM2, 9600 baud, 8 data bits, odd parity, two stop bits
  EXPECT_EQ(s.baud_index, 6);
}

TEST_F(SysStateFile, ASettingsFileThatCannotBeReadIsReportedAndGivesTheDefaults) {
  const struct {
    const char* what;
    std::function<bool(const fs::path&)> make;  // false: cannot be made here
  } cases[] = {
      {"a folder of that name", [](const fs::path& f) { return fs::create_directory(f); }},
      {"no read permission",
       [](const fs::path& f) {
         std::ofstream(f, std::ios::binary) << EncodeSysState(DistinctState());
         fs::permissions(f, fs::perms::none);
         // True only if the file really cannot be opened. Otherwise the case is skipped, since the
         // load would succeed.
         return !std::ifstream(f);  // the superuser reads it anyway
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the entry of the previous case, be it a folder or a file. Deleting a file needs
    // rights on its folder, not on the file itself.
    fs::remove_all(File());
    ScriptedMessageService messages;
    std::vector<std::string> history;
    const SysStateReporter report{&messages, [&history](const std::string& line) { history.push_back(line); }};
    if (!c.make(File())) {
      std::printf("(%s: not testable as this user)\n", c.what);
      continue;
    }
    CSysState s;
    // Differs from the default, so the comparison at the end shows that the whole state was reset
    // and not just left alone.
    s.selected_name = "kept.cod";
    EXPECT_EQ(LoadSysState(File(), &s, report), LoadResult::kFileMissing);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0], (Message{"File not exist", "Error loading system state", MessageIcon::Critical}));
    EXPECT_EQ(history, std::vector<std::string>{"Error loading system state"});
    EXPECT_EQ(s, CSysState{});
  }
}

TEST_F(SysStateFile, SaveThenLoadGivesBackEveryItemButTheSymbolLfFlag) {
  CSysState written = DistinctState();
  // Long enough to need the length form with two bytes, which is then checked in the saved file.
  written.selected_path = std::string(300, 'q');
  ASSERT_EQ(SaveSysState(File(), written, report_), SaveResult::kSaved);
  EXPECT_EQ(history_.back(), "System state saved successfully");
  EXPECT_EQ(ReadFile(File()).substr(142, 3), "\xFF\x2C\x01");

  CSysState read;
  ASSERT_EQ(LoadSysState(File(), &read, report_), LoadResult::kLoaded);
  EXPECT_EQ(history_.back(), "Loading system configuration success");
  EXPECT_TRUE(messages_.Shown().empty());
  EXPECT_EQ(read.lpt, (LptPorts{0x2F8, 0x2F9, 0x2FA}));
  written.symbol_eol.lf = 0;
  // The registers are worked out from the address text during the load, while DistinctState sets
  // only the text. The expected state has to take them over before the comparison.
  written.lpt = read.lpt;
  EXPECT_EQ(read, written);
}

TEST_F(SysStateFile, LptAddressTexts) {
  struct Case {
    const char* text;
    std::uint16_t data;
  };
  // Wrong digits give the port 0x378, but an empty text gives 0 here, unlike in the options form.
  // For "fffff" the data register is 0xFFFF and the next two wrap round to 0 and 1 in 16 bits.
  for (const Case c : {Case{"2F8", 0x2F8}, Case{"37G", 0x378}, Case{"3z8", 0x378}, Case{"", 0},
                       Case{"278", 0x278}, Case{"fffff", 0xFFFF}}) {
    SCOPED_TRACE(c.text);
    CSysState s;
    s.lpt_address = c.text;
    WriteFile(File(), EncodeSysState(s));
    CSysState read;
    // Cleared, so that the expected registers must come from this load and not from the defaults.
    read.lpt = {};
    ASSERT_EQ(LoadSysState(File(), &read, report_), LoadResult::kLoaded);
    EXPECT_EQ(read.lpt_address, c.text);  // stays as typed
    EXPECT_EQ(read.lpt, (LptPorts{c.data, std::uint16_t(c.data + 1), std::uint16_t(c.data + 2)}));
  }
}

// Cuts inside items of a file of distinct values: what was read before the cut
// stays, the defaults of a failed load apply, item 25 is 0 only once the
// terminal font has been read, the parallel-port registers are not parsed.
TEST_F(SysStateFile, FileCutInsideAnItem) {
  // The cut is the number of bytes kept. The flag font_read tells whether the terminal font, which
  // ends at byte 234, lies wholly before it.
  struct Case {
    const char* where;
    std::size_t cut;
    bool font_read;
  };
  const Case cases[] = {
      {"empty file", 0, false},          {"item 1", 2, false},
      {"item 5 LPT address", 18, false}, {"item 25 Symbol 0xa", 98, false},
      {"item 29 prompt", 113, false},    {"item 31 input queue", 120, false},
      {"item 37 selected path", 143, false}, {"item 49 DSP on", 172, false},
      {"item 63 face name", 233, false},  {"item 64", 236, true},
      {"item 72 interrupt period", 270, true}, {"item 110 plot font", 500, true},
      {"item 124 curve records", 1000, true},  {"item 125 captions", 1552, true},
  };
  const CSysState distinct = DistinctState();
  const std::string full = EncodeSysState(distinct);
  // The offsets of the table are valid only if the distinct values take as many bytes as the
  // default ones.
  ASSERT_EQ(full.size(), 1554u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    messages_ = ScriptedMessageService{};
    history_.clear();
    WriteFile(File(), full.substr(0, c.cut));
    CSysState read;
    // Set beforehand, because the file holds a 1 as well. The flag is then 1 whether or not its
    // item was reached, and only the step after the font can make it 0.
    read.symbol_eol.lf = 1;
    ASSERT_EQ(LoadSysState(File(), &read, report_), LoadResult::kReadError);
    ASSERT_EQ(messages_.Shown().size(), 1u);
    EXPECT_EQ(messages_.Shown()[0],
              (Message{"Error loading system state", "Error", MessageIcon::Critical}));
    EXPECT_EQ(history_, std::vector<std::string>{"Error loading system state"});
    EXPECT_EQ(read.lpt, LptPorts{});
    // A failed load resets these items even when the file had already supplied them. With the cut
    // at 1552 the address "2F8", the name "b" and the font had all been read and are still
    // replaced; dsp_on_confirmation below is treated the same way.
    EXPECT_EQ(read.lpt_address, "378");
    EXPECT_EQ(read.selected_name, " ");
    EXPECT_EQ(read.terminal_font, DefaultTerminalFont());
    EXPECT_EQ(read.echo, 0);
    EXPECT_EQ(read.symbol_eol.lf, c.font_read ? 0 : 1);
    // Items wholly before the cut are the file's; the cut one and later keep theirs.
    EXPECT_EQ(read.format_dos_text, c.cut >= 4 ? 1 : 0);
    // Each limit is the offset just past the item. The port index ends at byte 44, so a file of 44
    // bytes or more supplies 5 and a shorter one leaves 1.
    EXPECT_EQ(read.port_index, c.cut >= 44 ? 5 : 1);
    EXPECT_EQ(read.receive_chunk, c.cut >= 118 ? 4096 : 64);
    EXPECT_EQ(read.input_queue, c.cut >= 122 ? 2048 : 16384);
    EXPECT_EQ(read.dsp_on_confirmation, 1);
    EXPECT_EQ(read.graph.periods_quantity, c.cut >= 238 ? distinct.graph.periods_quantity : 0);
    EXPECT_EQ(read.array.interrupt_period, c.cut >= 274 ? 0.5 : 150.0);
    // A font can be read in part. The plot font covers bytes 470 to 529, so a cut at 500 gives the
    // height from the file but leaves the face name at its default.
    EXPECT_EQ(read.graph.plot_font.height, c.cut >= 474 ? distinct.graph.plot_font.height : -13);
    EXPECT_EQ(read.graph.plot_font.FaceName(), c.cut >= 530 ? "Plot" : "Courier New");
    // Curve k ends at 530 + (k + 1) * 63. With the cut at 1000, curve 6 ends at 971 and is the
    // file's, while curve 8 would end at 1097 and keeps its default.
    EXPECT_EQ(read.curves[6], c.cut >= 530 + 7 * 63 ? distinct.curves[6] : DefaultCurveRecord(6));
    EXPECT_EQ(read.curves[8], c.cut >= 530 + 9 * 63 ? distinct.curves[8] : DefaultCurveRecord(8));
  }
}

TEST_F(SysStateFile, SymbolLfFlagAsReadWhenTheFileEndsBeforeTheFont) {
  CSysState s;
  s.symbol_eol.lf = 1;
  // The cut at 150 lies after the flag and before the font at 174, so the stored 1 is read but the
  // step that clears it is not reached.
  WriteFile(File(), EncodeSysState(s).substr(0, 150));
  CSysState read;
  EXPECT_EQ(LoadSysState(File(), &read, report_), LoadResult::kReadError);
  EXPECT_EQ(read.symbol_eol.lf, 1);
}

// A value out of range does not fail the load; that item alone falls back to its default. The
// second half loads values at the limits, such as 32 for the receive chunk and 512 for the output
// queue, and expects them unchanged.
TEST_F(SysStateFile, ValuesOutsideTheirRangesGetTheirDefaults) {
  CSysState s;
  s.port_index = 9;
  s.baud_index = 11;
  s.stop_bits_index = -1;
  s.data_bits = 4;
  s.rts_control = 4;
  s.dtr_control = 3;
  s.symbol_delay_ms = 10001;
  s.binary_delay_ms = -1;
  s.receive_chunk = 5001;
  s.input_queue = 100;
  s.output_queue = 64001;
  WriteFile(File(), EncodeSysState(s));
  // All the wrong values were loaded over a default state, so equality with the defaults shows
  // that none of them got through.
  CSysState read;
  ASSERT_EQ(LoadSysState(File(), &read, report_), LoadResult::kLoaded);
  read.symbol_eol.lf = 0;
  EXPECT_EQ(read, CSysState{});

  CSysState edge;
  edge.port_index = 7, edge.baud_index = 0, edge.data_bits = 5, edge.receive_chunk = 32;
  edge.symbol_delay_ms = 10000, edge.input_queue = 64000, edge.output_queue = 512;
  WriteFile(File(), EncodeSysState(edge));
  ASSERT_EQ(LoadSysState(File(), &read, report_), LoadResult::kLoaded);
  edge.symbol_eol.lf = 0;
  EXPECT_EQ(read, edge);
}

TEST_F(SysStateFile, AFailedSaveKeepsTheOldFile) {
  CSysState s;
  ASSERT_EQ(SaveSysState(File(), s, report_), SaveResult::kSaved);
  const std::string before = ReadFile(File());
  // Makes the new content differ from the old, so a file that was overwritten after all would show
  // in the last comparison.
  s.port_index = 3;
  // Drops the line of the first, successful save, so that only the failure is compared below.
  history_.clear();
  // The new file cannot be made: a plain file stands where the folder was
  // (which stops root too); the folder with the old file waits aside.
  const fs::path aside = dir_.string() + ".aside";
  fs::rename(dir_, aside);
  std::ofstream(dir_) << "not a folder";
  EXPECT_EQ(SaveSysState(File(), s, report_), SaveResult::kCannotCreate);
  // The plain file has to go first, since a folder cannot be renamed onto a file.
  fs::remove(dir_);
  fs::rename(aside, dir_);
  ASSERT_EQ(messages_.Shown().size(), 1u);
  EXPECT_EQ(messages_.Shown()[0],
            (Message{"Cannot open file", "Error saving system state", MessageIcon::Critical}));
  EXPECT_EQ(history_, std::vector<std::string>{"Error saving system state"});
  EXPECT_EQ(ReadFile(File()), before);

}

// A name that holds no regular file is never replaced: a link to a /proc
// file would come back as a read-only regular file, a FIFO or a device as a
// plain file. It is said once, with the name and the reason; a link to a
// regular file is written through and kept.
TEST_F(SysStateFile, ANameThatHoldsNoRegularFileIsLeftAsItIs) {
  const CSysState s;
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(dir_ / "folder" / "inside");
  // A node of the test's own: a save that failed to refuse it never replaces
  // the system's; a FIFO stands in where nodes cannot be made.
  const fs::path device = dir_ / "null";
  if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
    ASSERT_EQ(::mkfifo(device.c_str(), 0600), 0);
  }
  // The rows cover both ways to reach such a name: fifo and folder are the entries themselves, the
  // other three are links to one.
  const struct {
    const char* name;
    fs::path link_to;  // empty: the name itself
  } cases[] = {
      {"proc", "/proc/self/status"}, {"device", device}, {"fifo", {}}, {"folder", {}}, {"to_fifo", fifo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / c.name;
    if (!c.link_to.empty()) fs::create_symlink(c.link_to, file);
    // Read without following links, so a link that was replaced by a file shows up as a changed
    // type.
    const auto type = fs::symlink_status(file).type();
    // The boxes add up over the cases, so each case expects exactly one more than before.
    const std::size_t boxes = messages_.Shown().size();
    history_.clear();
    EXPECT_EQ(SaveSysState(file, s, report_), SaveResult::kNotRegular);
    const std::string said = file.string() + ": is not a regular file. The system state is not saved.";
    ASSERT_EQ(messages_.Shown().size(), boxes + 1);
    EXPECT_EQ(messages_.Shown().back(), (Message{said, "Error saving system state", MessageIcon::Critical}));
    EXPECT_EQ(history_, std::vector<std::string>{said});
    EXPECT_EQ(fs::symlink_status(file).type(), type);
  }
  // The folder must also keep its content, not just its type.
  EXPECT_TRUE(fs::is_directory(dir_ / "folder" / "inside"));
  // The six entries are fifo, folder, null and the links proc, device and to_fifo. A seventh would
  // be a leftover of a refused save.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 6);

  const fs::path real = dir_ / "real.ini";
  std::ofstream(real) << "old";
  // The target is a relative name, which the system looks up from the folder of the link and not
  // from the working directory.
  fs::create_symlink("real.ini", File());
  history_.clear();
  ASSERT_EQ(SaveSysState(File(), s, report_), SaveResult::kSaved);
  // The link itself must survive; the new bytes are expected in the file it points to.
  EXPECT_TRUE(fs::is_symlink(File()));
  EXPECT_EQ(ReadFile(real), EncodeSysState(s));
  EXPECT_EQ(history_, std::vector<std::string>{"System state saved successfully"});
}

}  // namespace
}  // namespace comtera
