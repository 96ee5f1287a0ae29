// The data-and-options file, the export text and the replacing write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "comtera/graph/graph_files.h"
#include "graph_support.h"

namespace comtera {
namespace {

using testing::GraphRig;

// Checks the options file byte by byte, the export text and the write that puts a file on disk.
// EncodeGraphOptions packs raw block bytes and settings into a string, ParseGraphOptions gives
// back either complete content or an error, and ApplyGraphOptions then moves that content into the
// data object. Parsing touches no settings, so a refused file leaves them as they were. At copies
// with memcpy because fields start at offsets, such as 13, that are not aligned for their type.
// WriteFileReplacing returns nothing on success and a reason on failure.
template <class T>
T At(const std::string& bytes, std::size_t offset) {
  T v;
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

// Every field set to something other than its default.
CSysState Unusual() {
  CSysState s;
  s.array = {1, 7, 125.5, 2.5, {1.5, 2.5, 3.5, 4.5, 5.5}, {1, 2, 3, 4, 0}, {-1, -2, -3, -4, -5}};
  for (int c = 0; c < kCurveCount; ++c) {
    CurveRecord& r = s.curves[static_cast<std::size_t>(c)];
    // Values depend on c, so records that are swapped or shifted show up. They also stay within
    // the accepted ranges, such as a line weight of 1 to 5, since reading replaces others with
    // defaults and the round trip would fail.
    r = {c * 1.5, c * 2.5, c * 0.25, c + 3, static_cast<std::uint8_t>(c % 3), static_cast<std::uint8_t>(c == 2),
         static_cast<std::uint8_t>(c == 3), 0x010203 * c, 0x030201 * c, 1 + c % 5, c % 5, c * 9.0, c * -1.25};
    // Every fourth caption is empty, which puts zero-length entries between the filled ones.
    s.axis_captions[static_cast<std::size_t>(c)] = c % 4 == 0 ? "" : "caption " + std::to_string(c);
  }
  GraphSettings& g = s.graph;
  g.periods_quantity = 3, g.page_step = 20, g.harmonics_quantity = 40, g.axis_caption_flag = 1;
  g.graph_font_height = 17, g.reserved1 = 5, g.window_background = 0x112233, g.text_background = 0x223344;
  g.text_colour = 0x334455, g.plot_background = 0x445566, g.plot_text = 0x556677, g.grid_colour = 0x667788;
  g.reserved2 = 9;
  g.legend_font.height = -20, g.legend_font.italic = 1, g.legend_font.SetFaceName("Legend Face");
  g.plot_font.height = -11, g.plot_font.weight = 700, g.plot_font.SetFaceName("Plot Face");
  return s;
}

// Nine bytes, so the settings after them start at offset 30 and no field can rely on alignment.
const std::vector<std::uint8_t> kRaw{1, 2, 3, 4, 5, 6, 7, 8, 9};

TEST(GraphOptionsFile, LayoutAtItsOffsets) {
  const CSysState s = Unusual();
  const std::string f = EncodeGraphOptions(kRaw, s);
  // 21 is the 13-byte signature, the 4-byte rest length and the 4-byte raw length.
  const std::size_t base = 21 + kRaw.size();
  EXPECT_EQ(std::memcmp(f.data(), kGraphOptionsSignature, 13), 0);
  // The rest length counts what follows itself: the file less 13 + 4 bytes.
  EXPECT_EQ(At<std::uint32_t>(f, 13), f.size() - 17);
  EXPECT_EQ(At<std::uint32_t>(f, 17), kRaw.size());
  EXPECT_EQ(At<std::int32_t>(f, base), 1);
  EXPECT_EQ(At<std::int32_t>(f, base + 4), 7);
  EXPECT_EQ(At<double>(f, base + 8), 125.5);
  EXPECT_EQ(At<double>(f, base + 16), 2.5);
  EXPECT_EQ(At<double>(f, base + 24 + 8 * 4), 5.5);
  EXPECT_EQ(At<std::int32_t>(f, base + 64 + 4 * 3), 4);
  EXPECT_EQ(At<double>(f, base + 84), -1);
  // Records from +124, 72 bytes each; record 3 at its field offsets.
  const std::size_t r3 = base + 124 + 3 * 72;
  EXPECT_EQ(At<std::uint32_t>(f, r3), 0u);  // data reference
  EXPECT_EQ(At<double>(f, r3 + 8), 4.5);
  EXPECT_EQ(At<std::int32_t>(f, r3 + 32), 6);
  // One byte each: the state at +36, then the two flags. Only record 3 has the second flag set, so
  // a neighbouring byte cannot pass for it.
  EXPECT_EQ(static_cast<std::uint8_t>(f[r3 + 38]), 1);
  EXPECT_EQ(At<std::int32_t>(f, r3 + 44), 0x030201 * 3);
  EXPECT_EQ(At<double>(f, r3 + 64), -3.75);
  EXPECT_EQ(At<std::int32_t>(f, base + 1276), -20);
  EXPECT_EQ(static_cast<std::uint8_t>(f[base + 1276 + 20]), 1);  // italic
  // The face name is read up to its terminating zero, unlike the captions below, which carry a
  // length.
  EXPECT_EQ(std::string(f.data() + base + 1276 + 28), "Legend Face");
  EXPECT_EQ(At<std::int32_t>(f, base + 1336), 0x112233);
  EXPECT_EQ(At<std::int32_t>(f, base + 1336 + 24), 9);
  EXPECT_EQ(At<std::int32_t>(f, base + 1364 + 16), 700);
  EXPECT_EQ(At<std::int32_t>(f, base + 1424), 20);
  EXPECT_EQ(At<std::int32_t>(f, base + 1424 + 16), 17);
  // Each caption is a 4-byte length and then its characters, with no terminator. The empty caption
  // 0 takes 4 bytes, so the length of caption 1 stands at 1452.
  EXPECT_EQ(At<std::uint32_t>(f, base + 1448), 0u);  // curve 0's caption is empty
  EXPECT_EQ(At<std::uint32_t>(f, base + 1452), 9u);
  EXPECT_EQ(f.substr(base + 1456, 9), "caption 1");
}

TEST(GraphOptionsFile, RoundTripOfEveryField) {
  const CSysState written = Unusual();
  const std::string f = EncodeGraphOptions(kRaw, written);
  GraphRig rig;
  GraphOptionsParse parsed = ParseGraphOptions(f);
  ASSERT_TRUE(parsed.content) << parsed.error;
  // The content is moved out, so parsed.content holds nothing to rely on after this.
  ApplyGraphOptions(std::move(*parsed.content), rig.data);
  EXPECT_EQ(rig.settings.array, written.array);
  EXPECT_EQ(rig.settings.curves, written.curves);
  EXPECT_EQ(rig.settings.graph, written.graph);
  EXPECT_EQ(rig.settings.axis_captions, written.axis_captions);
  EXPECT_EQ(std::vector<std::uint8_t>(rig.data.RawBytes().begin(), rig.data.RawBytes().end()), kRaw);
  EXPECT_EQ(rig.block.raw_present, 1);
  // Applying a file brings in the raw bytes only; the curves need a Decode of their own.
  EXPECT_EQ(rig.block.decoded, 0);
}

TEST(GraphOptionsFile, HeaderErrors) {
  std::string good = EncodeGraphOptions(kRaw, CSysState{});
  std::string bad_signature = good;
  bad_signature[5] = 0x04;
  // Exactly one header long: the signature is right and the length field is 0, so the checks get
  // past size and signature.
  std::string zero_rest(17, '\0');
  std::memcpy(zero_rest.data(), kGraphOptionsSignature, 13);
  // The header checks run in order: size (16 bytes is one short of a header), signature, a rest
  // length of 0, then a rest length that must match the file exactly, neither longer nor shorter.
  const struct {
    const char* name;
    std::string file;
    const char* error;
  } cases[] = {
      {"short", good.substr(0, 16), "error 0"},
      {"signature", bad_signature, "error 1"},
      {"rest length 0", zero_rest, "error 2"},
      {"one byte longer", good + "x", "error 3"},
      {"one byte shorter", good.substr(0, good.size() - 1), "error 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = ParseGraphOptions(c.file);
    EXPECT_FALSE(parsed.content);
    EXPECT_EQ(parsed.error, c.error);
  }
}

TEST(GraphOptionsFile, RefusedWholeBeforeAnythingChanges) {
  // Rewrites the rest length after a cut, so that the file gets past the header checks and fails
  // on its contents.
  auto with_rest = [](std::string f) {
    const auto rest = static_cast<std::uint32_t>(f.size() - 17);
    std::memcpy(f.data() + 13, &rest, 4);
    return f;
  };
  std::string long_raw = EncodeGraphOptions(std::vector<std::uint8_t>(10, 1), CSysState{});
  // One above the limit of 66000 raw bytes. The file is also too short for it, so the message is
  // checked for the limit at the end.
  const std::uint32_t huge = 66001;
  std::memcpy(long_raw.data() + 17, &huge, 4);
  std::string caption_past_end = EncodeGraphOptions(kRaw, Unusual());
  // The last caption has 10 characters behind a 4-byte length, so its length field lies 14 bytes
  // before the end. Raising it to 11 asks for one byte more than there is.
  const std::size_t last_caption = caption_past_end.size() - 4 - 10;  // "caption 15"
  const std::uint32_t past = 11;
  std::memcpy(caption_past_end.data() + last_caption, &past, 4);
  // Cuts at settings offset 500, inside record 5, which spans 484 to 555.
  const std::string cut_in_records = with_rest(EncodeGraphOptions(kRaw, CSysState{}).substr(0, 21 + 9 + 500));
  for (const std::string& file : {long_raw, caption_past_end, cut_in_records}) {
    GraphRig rig;
    rig.Load({42});
    const CSysState before = rig.settings;
    const auto parsed = ParseGraphOptions(file);
    ASSERT_FALSE(parsed.content);
    EXPECT_FALSE(parsed.error.empty());
    EXPECT_EQ(rig.settings, before);
  }
  EXPECT_NE(ParseGraphOptions(long_raw).error.find("66000"), std::string::npos);
}

TEST(GraphOptionsFile, OutOfRangeValuesGetTheirDefaultsButTheDataTypeStays) {
  CSysState s = Unusual();
  // The data type alone is kept when out of range; Decode deals with it later by producing
  // nothing.
  s.array.data_type = 17;
  s.array.multiplicity = -4;
  s.array.variable_kind[0] = 9;
  s.array.offset[1] = 3e7;
  s.curves[5].line_weight = 0;
  s.curves[6].line_style = 12;
  s.graph.harmonics_quantity = 101;
  s.graph.periods_quantity = 41;
  s.graph.page_step = 51;
  GraphRig rig;
  GraphOptionsParse parsed = ParseGraphOptions(EncodeGraphOptions(kRaw, s));
  // A value out of range does not refuse the file, unlike a wrong length.
  ASSERT_TRUE(parsed.content);
  ApplyGraphOptions(std::move(*parsed.content), rig.data);
  const CSysState d;
  EXPECT_EQ(rig.settings.array.data_type, 17);
  EXPECT_EQ(rig.settings.array.multiplicity, d.array.multiplicity);
  EXPECT_EQ(rig.settings.array.variable_kind[0], 0);
  EXPECT_EQ(rig.settings.array.offset[1], 0);
  EXPECT_EQ(rig.settings.curves[5].line_weight, 1);
  EXPECT_EQ(rig.settings.curves[6].line_style, 0);
  EXPECT_EQ(rig.settings.graph.harmonics_quantity, 25);
  EXPECT_EQ(rig.settings.graph.periods_quantity, 0);
  EXPECT_EQ(rig.settings.graph.page_step, 10);
  // An unknown data type decodes to nothing.
  rig.data.Decode();
  EXPECT_EQ(rig.block.decoded, 0);
}

CurveTable TwoSamples() {
  CurveTable t;
  t.count = 2;
  const double values[16][2] = {{0, 0.00015}, {1.5, -2}, {0.25, 0}, {3, 0}, {}, {}, {}, {1e20, 7}, {1, 0}, {2, 0}};
  // Ten curves are time and three variables with two differences each; the rows left as {} are the
  // zeros of an absent second variable.
  for (int c = 0; c < 10; ++c)
    for (int i = 0; i < 2; ++i) t.Curve(c)[i] = values[c][i];
  return t;
}

TEST(GraphExport, RowsAsLiteralText) {
  const CurveTable t = TwoSamples();
  ArrayParameters a;
  // The second variable is None, so curves 4 to 6 get no column: seven fields with differences (0
  // to 3 and 7 to 9), three without (0, 1 and 7).
  a.variable_kind = {1, 0, 4, 0, 0};
  // The options are, in order, differences, normal row order and decimal comma. Numbers have 16
  // significant digits with trailing zeros kept, so 0.25 prints as 0.2500000000000000. The comma
  // changes the decimal sign but not the semicolons.
  const struct {
    const char* name;
    ExportOptions options;
    const char* text;
  } cases[] = {
      {"normal, differences", {true, true, false},
       " 0.000000000000000; 1.500000000000000; 0.2500000000000000; 3.000000000000000;"
       " 1.000000000000000e+20; 1.000000000000000; 2.000000000000000;\r\n"
       " 0.0001500000000000000;-2.000000000000000; 0.000000000000000; 0.000000000000000;"
       " 7.000000000000000; 0.000000000000000; 0.000000000000000;\r\n"},
      {"reversed, values only", {false, false, false},
       " 0.0001500000000000000;-2.000000000000000; 7.000000000000000;\r\n"
       " 0.000000000000000; 1.500000000000000; 1.000000000000000e+20;\r\n"},
      {"comma", {false, true, true},
       " 0,000000000000000; 1,500000000000000; 1,000000000000000e+20;\r\n"
       " 0,0001500000000000000;-2,000000000000000; 7,000000000000000;\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatExport(t, a, c.options), c.text);
  }
}

TEST(GraphExport, FieldsKeepTheirBlankForPositiveValues) {
  // "% " puts a blank before a positive number.
  CurveTable t;
  t.count = 1;
  t.Curve(0)[0] = 2;
  ArrayParameters a;
  // With no variable only the time column remains, so the row is a single field.
  a.variable_kind = {};
  EXPECT_EQ(FormatExport(t, a, {}), " 2.000000000000000;\r\n");
}

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("graph_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of an interrupted run would upset the tests that count directory entries.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    // remove_all must be able to list and change the folder, so the owner's rights are restored
    // first, whatever a test did to them.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
};

TEST_F(Files, ReplacingWriteLeavesNoTemporaryAndReportsTheReason) {
  const auto target = dir / "out.bin";
  // Longer than the new text, so an overwrite without truncation would leave a visible tail. The
  // temporary stream closes at the end of the statement, before the write under test.
  std::ofstream(target) << "old contents that are longer";
  EXPECT_FALSE(WriteFileReplacing(target, "new"));
  std::ifstream in(target);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "new");
  // The target is the only entry, so no temporary file stayed behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  // A missing parent folder is reported, not created.
  const auto error = WriteFileReplacing(dir / "missing" / "x.bin", "y");
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("No such file or directory"), std::string::npos);
}

// The export's target after the dialog's "replace?" question: a FIFO, a link
// to a device or a folder is refused with the reason and stays; a link to a
// regular file is written through and kept.
TEST_F(Files, ReplacingWriteTakesOnlyARegularFile) {
  const auto fifo = dir / "fifo.txt";
  // Opening a FIFO for writing normally waits for a reader, so the type has to be checked before a
  // plain open or the test would hang.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto to_device = dir / "node.txt";
  const auto device = dir / "null";
  // A node of the test's own: a write that failed to refuse it never
  // replaces the system's; a FIFO stands in where nodes cannot be made.
  if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
    ASSERT_EQ(::mkfifo(device.c_str(), 0600), 0);
  }
  std::filesystem::create_symlink(device, to_device);
  const auto folder = dir / "folder.txt";
  std::filesystem::create_directory(folder);
  for (const auto& target : {fifo, to_device, folder}) {
    // symlink_status does not follow links, so for node.txt this compares the link itself and
    // would notice it being replaced by a file.
    const auto type = std::filesystem::symlink_status(target).type();
    EXPECT_EQ(WriteFileReplacing(target, "new"), target.string() + ": is not a regular file");
    EXPECT_EQ(std::filesystem::symlink_status(target).type(), type) << target;
  }
  const auto link = dir / "link.txt";
  std::ofstream(dir / "real.txt") << "old";
  // A relative link target is resolved from the link's own folder, not from the working directory.
  std::filesystem::create_symlink("real.txt", link);
  EXPECT_FALSE(WriteFileReplacing(link, "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  std::ifstream in(dir / "real.txt");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "new");
  // The six are fifo.txt, null, node.txt, folder.txt, real.txt and link.txt; a seventh would be a
  // leftover temporary.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 6);
}

}  // namespace
}  // namespace comtera
