/*
 * Exercises the two settings forms, the switch of the serial port and the choice of a program file
 * against plain state objects. A form is filled from a CSysState by From, edited, judged by Check
 * and written back by ApplyTo. These steps are called separately, so a form can be applied without
 * having been checked. The port switch runs on a fake serial port, while the check of recent files
 * uses real entries in a temporary folder.
 */
#include "comtera/settings_forms.h"

#include <gtest/gtest.h>
#include <sys/stat.h>  // mkfifo
#include <unistd.h>    // getpid

#include <filesystem>
#include <fstream>

#include "comtera/com_port_setup.h"
#include "comtera/program_file.h"
#include "platform/fake_timed_serial_port.h"
#include "platform/port_switch.h"

namespace comtera {
namespace {

TEST(OptionsForm, RangeAndLengthChecksNameTheirLimits) {
  // The field is a pointer to member, so one loop can edit a different text in each row. All other
  // texts keep their defaults, which pass the check, so an error can only come from the edited
  // one.
  struct Case {
    std::string OptionsForm::*field;
    std::string text;
    std::optional<FieldError> error;
  };
  // Both sides of a limit are tried: 31 and 5001 fail, 32 and 5000 pass. Text that is not a number
  // gets its own message instead of the range. The number 1051 stays the same for all three
  // receive_chunk failures, so it goes with the field and not with the kind of failure.
  const std::vector<Case> cases = {
      {&OptionsForm::receive_chunk, "5001", FieldError{1051, "Please enter an integer between 32 and 5000."}},
      {&OptionsForm::receive_chunk, "31", FieldError{1051, "Please enter an integer between 32 and 5000."}},
      {&OptionsForm::receive_chunk, "32", std::nullopt},
      {&OptionsForm::receive_chunk, "5000", std::nullopt},
      {&OptionsForm::receive_chunk, "12x", FieldError{1051, "Please enter an integer."}},
      {&OptionsForm::prompt, ">>", FieldError{1046, "Enter no more than 1 characters."}},
      {&OptionsForm::prompt, "", std::nullopt},
      {&OptionsForm::symbol_delay, "10001", FieldError{1050, "Please enter an integer between 0 and 10000."}},
      {&OptionsForm::binary_stream_timeout, "-1", FieldError{1039, "Please enter an integer between 0 and 10000."}},
      {&OptionsForm::lpt_address, "3780", FieldError{1052, "Enter no more than 3 characters."}},
  };
  for (const auto& c : cases) {
    OptionsForm f = OptionsForm::From(CSysState{});
    f.*c.field = c.text;
    EXPECT_EQ(f.Check(), c.error) << c.text;
  }
}

TEST(OptionsForm, OkCopiesBackAndReopensOnlyForTheComPage) {
  CSysState s;
  OptionsForm f = OptionsForm::From(s);
  f.decimal_comma = 1;
  f.receive_chunk = "5000";
  f.format_dos_text = true;
  // The result is false because none of the three edited fields concerns the open port, yet their
  // values are stored all the same.
  EXPECT_FALSE(f.ApplyTo(s));
  EXPECT_EQ(s.decimal_comma, 1);
  EXPECT_EQ(s.receive_chunk, 5000);
  EXPECT_EQ(s.format_dos_text, 1);

  for (auto change : std::vector<void (*)(OptionsForm&)>{
           [](OptionsForm& o) { o.dsr_sensitivity = true; }, [](OptionsForm& o) { o.cts_output_flow = true; },
           [](OptionsForm& o) { o.dsr_output_flow = true; }, [](OptionsForm& o) { o.rts_control = 3; },
           [](OptionsForm& o) { o.dtr_control = 2; }}) {
    // Each change gets a fresh state, so that each of the five fields has to turn the result to
    // true by itself.
    CSysState t;
    OptionsForm o = OptionsForm::From(t);
    change(o);
    EXPECT_TRUE(o.ApplyTo(t));
  }
}

TEST(OptionsForm, LptAddressTextAndRegisters) {
  struct Case {
    std::string text, kept;
    std::uint16_t data;
  };
  // Text with a wrong digit is replaced as a whole and not cut at that digit: "3z8" is stored as
  // "378". A valid "278" stays and gives the registers 0x278, 0x279 and 0x27A.
  for (const Case& c : {Case{"278", "278", 0x278}, Case{"3z8", "378", 0x378}, Case{"xyz", "378", 0x378},
                        Case{"", "378", 0x378}, Case{"3bc", "3bc", 0x3BC}}) {
    CSysState s;
    OptionsForm f = OptionsForm::From(s);
    f.lpt_address = c.text;
    f.ApplyTo(s);
    EXPECT_EQ(s.lpt_address, c.kept) << c.text;
    EXPECT_EQ(s.lpt, (LptPorts{c.data, static_cast<std::uint16_t>(c.data + 1), static_cast<std::uint16_t>(c.data + 2)}))
        << c.text;
  }
}

TEST(ComSettingsForm, ParityAndRanges) {
  CSysState s;  // COM2 at 9600, odd parity, 8 data bits, two stop bits
  ComSettingsForm f = ComSettingsForm::From(s);
  // Indexes count from zero, so 1 is COM2. For the parity kind 1 is odd, 0 is even and -1 is no
  // choice.
  EXPECT_EQ(f.port_index, 1);
  EXPECT_EQ(f.baud_index, 6);
  EXPECT_EQ(f.parity_kind, 1);
  // Off clears the choice; on always starts from " Even".
  f.SetParityOn(false);
  EXPECT_EQ(f.parity_kind, -1);
  f.SetParityOn(true);
  EXPECT_EQ(f.parity_kind, 0);
  f.SetParityOn(false);
  f.parity_on = true;  // checked again without a choice: stored as -1, opened as odd
  f.ApplyTo(s);
  EXPECT_EQ(s.parity_odd, -1);

  // Each failing row has just one value out of range, so the row shows which limit was hit. The
  // input queue starts at 1024 and the output queue accepts 512; 64000 is still accepted for both.
  for (const auto& [data, in, out, ok] : std::vector<std::tuple<std::string, std::string, std::string, bool>>{
           {"5", "1024", "512", true}, {"9", "16384", "4096", false}, {"8", "1023", "4096", false},
           {"8", "64000", "64001", false}, {"8", "64000", "64000", true}}) {
    ComSettingsForm g = ComSettingsForm::From(CSysState{});
    g.data_bits = data;
    g.input_queue = in;
    g.output_queue = out;
    EXPECT_EQ(!g.Check().has_value(), ok) << data << " " << in << " " << out;
  }
}

// A switch to a port that does not open, whose roll-back cannot open the
// previous port either (it went away meanwhile): both are said.
TEST(ComSettingsForm, ASwitchWhoseRollBackFailsSaysBoth) {
  platform::FakeTimedSerialPort port;
  // COM2 must be opened before the set of ports is emptied, or the switch would have no previous
  // port to go back to.
  ASSERT_FALSE(port.Open(2).failed());
  port.SetExistingPorts({});
  CSysState s;
  s.port_index = 5;  // COM6
  const std::optional<std::string> refused = SwitchComPort(port, s, Timings{});
  ASSERT_TRUE(refused.has_value());
  // The refusal of COM6 comes first and the failed return to COM2 follows on a new line.
  EXPECT_EQ(*refused, PortOpenFailureText(0, 6) + "\n" + platform::RollBackFailedText("COM2 does not exist"));
  EXPECT_FALSE(port.IsOpen());
}

TEST(ProgramFile, KindFiltersTitleAndRecentFiles) {
  // The two flags stand for cod and prg in that order. Case does not matter, and an unknown or
  // missing extension sets both.
  EXPECT_EQ(ProgramFileKindOf("cod"), (ProgramFileKind{1, 0}));
  EXPECT_EQ(ProgramFileKindOf("PRG"), (ProgramFileKind{0, 1}));
  EXPECT_EQ(ProgramFileKindOf("txt"), (ProgramFileKind{1, 1}));
  EXPECT_EQ(ProgramFileKindOf(""), (ProgramFileKind{1, 1}));

  CSysState s;
  s.dsp_program_flag = s.user_program_flag = 0;
  EXPECT_EQ(SelectFileFilters(s).front().description, "All files (*.*)");
  // Selecting a file keeps its name without the folder and puts the filter of its own kind first
  // for the next selection.
  SelectProgramFile(s, "/data/boot.cod");
  EXPECT_EQ(s.selected_name, "boot.cod");
  EXPECT_EQ(SelectFileFilters(s).front().patterns, "*.cod");
  SelectProgramFile(s, "/data/run.prg");
  EXPECT_EQ(SelectFileFilters(s).front().patterns, "*.prg");
  EXPECT_EQ(FrameTitle(" "), "Drivara - <   >");

  RecentFileList recent;
  // Twelve names go into a list that holds ten, so f0 and f1 drop out and f11 is in front.
  for (int i = 0; i < 12; ++i) recent.Add("f" + std::to_string(i));
  ASSERT_EQ(recent.Files().size(), 10u);
  EXPECT_EQ(recent.Files().front(), "f11");
  // A name already in the list moves to the front instead of being added twice, so the size stays
  // at ten.
  recent.Add("f5");
  EXPECT_EQ(recent.Files().front(), "f5");
  EXPECT_EQ(recent.Files().size(), 10u);
  recent.Remove("f5");
  EXPECT_EQ(recent.Files().front(), "f11");
  EXPECT_NE(ProgramFileError("/nonexistent/x.cod").find("Cannot find this file."), std::string::npos);
}

// A recent entry is checked without blocking and without reading: a FIFO
// without a writer does not hold the program, and what is no regular file
// is refused with the reason.
TEST(RecentFiles, WhatIsNotARegularFileIsRefusedAtOnceWithItsReason) {
  const auto dir = std::filesystem::temp_directory_path() / ("comtera_recent_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::ofstream(dir / "boot.cod") << "1234";
  // The entry under /proc has its own reason because the system reports it as a regular file, so
  // the file type alone would let it pass.
  const struct Case {
    std::filesystem::path file;
    std::string said;  // after the file's name and a new line; empty: taken
  } cases[] = {
      {dir / "boot.cod", ""},
      {dir / "fifo", "This file is not a regular file."},
      {"/dev/zero", "This file is not a regular file."},
      {"/proc/self/status", "This file is a kernel file."},
      {dir / "folder", "This file is not a regular file."},
      {dir / "absent.cod", "Cannot find this file.\nPlease verify that the correct path and file name are given."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    EXPECT_EQ(ProgramFileError(c.file), c.said.empty() ? "" : c.file.string() + "\n" + c.said);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace comtera
