/*
 * Checks the main firmware's commands as a host sees them, byte for byte: the echo, the answer, CR
 * LF and the prompt. Tests send lines through EngineTalk, move its clock where a procedure or
 * capture needs time, and compare the output with literals or with the engine's own state. Order
 * matters within a test, since moves, capture records and table uploads stay in the engine for the
 * lines that follow. Captures are set up with NS, started with CB, given time to complete and then
 * fetched with O.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "c32_decoder.h"
#include "kerv_sim/capture_model.h"
#include "engine_talk.h"

namespace kerv_sim {
namespace {

using testing::EngineTalk;

TEST(DriveCommands, EveryGroupAnswersItsQueryWithItsValues) {
  EngineTalk drive;
  const auto& keywords = drive.engine.Parameters().Keywords();
  EXPECT_EQ(keywords.size(), 51u);
  // A set drops duplicates, so an equal size proves that the 51 keywords are distinct.
  EXPECT_EQ(std::set<std::string>(keywords.begin(), keywords.end()).size(), 51u);
  const std::map<std::string, std::size_t> sizes_pages_rely_on = {
      {"CLS", 8}, {"GSS", 7}, {"GP", 10}, {"LT", 5}, {"RF", 5}, {"SD", 5}, {"NS", 5},
      {"LMT", 4}, {"PX", 4},  {"MX", 3},  {"ER", 3}, {"KX", 6}, {"NPS", 3}, {"FA", 2}};
  for (const std::string& k : keywords) {
    const auto& values = drive.engine.Parameters().Values(k);
    // The expected line is built from the engine's own table, so this loop checks the answer
    // format and not the default values. Only the group sizes in the map above are pinned.
    std::string expected = k;
    for (const auto& v : values) expected += " " + v;
    EXPECT_EQ(drive.Send(k + "\r"), expected + "\r\n>");
    if (sizes_pages_rely_on.count(k)) {
      EXPECT_EQ(values.size(), sizes_pages_rely_on.at(k)) << k;
    }
  }
}

TEST(DriveCommands, VersionTexts) {
  EngineTalk drive;
  EXPECT_EQ(drive.Send("VER\r"), "VER 2.13\r\n>");
  EXPECT_EQ(drive.Send("VER2\r"), "VER2\r\nKERV-2 main firmware 2.13\r\n>");
  // Here 2.13 belongs to the echo and nothing is added, so the output matches that of a plain VER.
  EXPECT_EQ(drive.Send("VER 2.13\r"), "VER 2.13\r\n>");
}

// Long procedures answer only at their end, with their outcome, and set the
// drive's state on success.
TEST(DriveCommands, ProceduresAnswerAtTheirEndWithTheirOutcome) {
  const struct {
    const char* command;
    const char* name;
    Outcome outcome;
    const char* answer;
    // The value a bare FX query returns afterwards: 1 once FX 1 succeeds, 2 when it ends bad, and
    // 0 after the other procedures listed.
    const char* servo_after;
  } cases[] = {
      {"FX 1", "FX1", Outcome::kOk, "FX 1 OK\r\n>", "1"},
      {"FX 1", "FX1", Outcome::kBad, "FX 1 bad\r\n>", "2"},
      {"GS", "GS", Outcome::kOk, "GS OK\r\n>", "0"},
      {"gs", "GS", Outcome::kErr, "gs Err\r\n>", "0"},
      {"SL", "SL", Outcome::kSensorFault, "SL - Not correct Hall sensor signales ! \r\n>", "0"},
      {"NP", "NP", Outcome::kOk, "NP OK\r\n>", "0"},
      {"CL", "CL", Outcome::kOk, "CL OK\r\n>", "0"},
  };
  for (const auto& c : cases) {
    EngineTalk drive;
    // The procedure name has no blank (FX1), unlike the command line that starts it (FX 1). The
    // number is the duration in milliseconds.
    drive.engine.SetProcedure(c.name, {500000, c.outcome});
    std::string out = drive.Send(std::string(c.command) + "\r");
    EXPECT_TRUE(drive.engine.ProcedureRunning());
    EXPECT_EQ(drive.Send("TI\r"), "") << "busy: a line typed meanwhile is dropped";
    // Sending does not move the clock, so the procedure still ends at 500000 ms. Waiting one
    // millisecond less and then one more pins that moment exactly.
    EXPECT_EQ(drive.Wait(499999), "");
    out += drive.Wait(1);
    EXPECT_EQ(out, c.answer);
    EXPECT_EQ(drive.Send("FX\r"), std::string("FX ") + c.servo_after + "\r\n>");
  }
}

TEST(DriveCommands, ABareCrAbortsARunningProcedure) {
  const struct {
    const char* command;
    const char* answer;
  } cases[] = {{"FX 1", "FX 1 bad\r\n>"}, {"GS", "GS Err\r\n>"}, {"SL", "SL Err\r\n>"}};
  for (const auto& c : cases) {
    EngineTalk drive;
    std::string out = drive.Send(std::string(c.command) + "\r");
    out += drive.Wait(100);
    // An empty line aborts the procedure and completes its pending answer: FX 1 reports bad, the
    // others Err.
    out += drive.Send("\r");
    EXPECT_EQ(out, c.answer);
    EXPECT_FALSE(drive.engine.ProcedureRunning());
    EXPECT_EQ(drive.Wait(100000), "") << "the aborted end does not come again";
  }
}

TEST(DriveCommands, ServoStatesHomingAndPositions) {
  DriveConfig config;
  config.sensor_direction = {1, -1, 1};
  EngineTalk drive(config);
  EXPECT_EQ(drive.Send("FX 2\r"), "FX 2\r\n>");
  EXPECT_EQ(drive.Send("FX 3\r"), "FX 3?\r\n>");
  EXPECT_EQ(drive.Send("FX\r"), "FX 2\r\n>");
  EXPECT_EQ(drive.Send("PR 1000 1000\r"), "PR 1000 1000\r\n>");
  EXPECT_EQ(drive.Send("PR 0 -250\r"), "PR 0 -250\r\n>");
  // The two relative moves add up to 1000 in X and 750 in Y. X is read by two sensors, and the
  // second is mounted with direction -1, so it shows -1000.
  EXPECT_EQ(drive.Send("DR\r"), "DR 1000 -1000 750\r\n>");
  EXPECT_EQ(drive.Send("PA 5 6\r"), "PA 5 6\r\n>");
  // An absolute move replaces the target, so the earlier relative moves no longer count.
  EXPECT_EQ(drive.Send("DD\r"), "DD 5 6\r\n>");
  EXPECT_EQ(drive.Send("PR x\r"), "PR x?\r\n>");
  EXPECT_EQ(drive.Send("GS\r"), "GS");
  EXPECT_EQ(drive.Wait(10000), " OK\r\n>");
  // Homing with GS sets both positions back to zero from 5 and 6.
  EXPECT_EQ(drive.Send("DD\r"), "DD 0 0\r\n>");
  EXPECT_EQ(drive.Send("FR\r"), "FR 1 1\r\n>");
  EXPECT_EQ(drive.Send("DE\r"), "DE 0000 0000 0000\r\n>");
  EXPECT_EQ(drive.Send("FF\r"), "FF 100 200 300\r\n>");
  const std::string g = drive.Send("G\r");
  EXPECT_EQ(std::count(g.begin(), g.end(), ' '), 7) << g;  // each of six values followed by a blank
}

TEST(DriveCommands, CaptureBlockFollowsTheEchoOfO) {
  EngineTalk drive;
  EXPECT_EQ(drive.Send("NS 7 0 9 10 4\r"), "NS 7 0 9 10 4\r\n>");
  EXPECT_EQ(drive.Send("PA 300 200\r"), "PA 300 200\r\n>");
  EXPECT_EQ(drive.Send("CB\r"), "CB\r\n>");
  drive.Wait(100);
  const std::string out = drive.Send("O\r");
  // One echo byte, three header bytes (a marker and a two-byte count), six values of four bytes,
  // and then CR LF and the prompt.
  ASSERT_EQ(out.size(), 1u + 3u + 24u + 3u);
  // The length is given explicitly because the marker byte is zero and would end a plain literal.
  EXPECT_EQ(out.substr(0, 2), std::string("O\0", 2));
  // The count comes low byte first. The casts keep bytes above 127 from turning negative where
  // char is signed.
  EXPECT_EQ(static_cast<unsigned char>(out[2]) + 256 * static_cast<unsigned char>(out[3]), 24);
  EXPECT_EQ(out.substr(28), "\r\n>");
  // At rest on 300, 200: X1 and Y feedback read the positions "DD" gives.
  const std::vector<double>& recorded = drive.engine.Capture().RecordedValues();
  ASSERT_EQ(recorded.size(), 6u);
  for (int v = 0; v < 6; ++v) {
    std::array<std::uint8_t, 4> b;
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(out[4 + 4 * v + i]);
    // The format carries as many significant bits as a float, so the recorded double is rounded to
    // float before the exact comparison.
    EXPECT_EQ(testing::DecodeC32(b), static_cast<double>(static_cast<float>(recorded[v])));
    // The two recorded signals alternate, so even indexes hold X and odd ones Y.
    EXPECT_NEAR(testing::DecodeC32(b), v % 2 == 0 ? 300 : 200, 1e-3) << v;
  }
}

TEST(DriveCommands, ABlockCarriesAtMost32000DataBytes) {
  EngineTalk drive;
  drive.Send("NS 1 0 0 99999 1\r");
  drive.Send("CB\r");
  drive.Wait(10000);
  const std::string out = drive.Send("O\r");
  const int count = static_cast<unsigned char>(out[2]) + 256 * static_cast<unsigned char>(out[3]);
  // 32000 bytes are 8000 values of four bytes. The block stops there although NS asked for far
  // more.
  EXPECT_EQ(count, 32000);
  EXPECT_EQ(out.size(), 1u + 3u + 32000u + 3u);
}

// A sampling time the drive cannot take (a multiple beyond its 16-bit
// element, a base period beyond 500 us) refuses the capture start as an
// unknown line is refused; the last record stays. A move still moves.
TEST(DriveCommands, ACaptureStartWithAnAbsurdSamplingTimeIsRefused) {
  // The limits are inclusive: 32767 is the largest signed 16-bit value and is taken, 32768 is not,
  // and for TI the border lies between 500 and 500.1.
  const struct {
    const char* set_up;
    bool taken;
  } cases[] = {
      {"NS 1 0 0 104 1e38\r", false},   {"NS 1 0 0 104 32768\r", false}, {"TI 5e38\r", false},
      {"TI 500.1\r", false},            {"NS 1 0 0 104 32767\r", true},  {"TI 500\r", true},
      {"NS 1 0 0 104 -1e38\r", true},  // below one base period: one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set_up);
    EngineTalk drive;
    // A good capture comes first, so that a refused start has a record it could damage.
    drive.Send("NS 1 0 0 104 1\r");
    ASSERT_EQ(drive.Send("CB\r"), "CB\r\n>");
    drive.Wait(1000);
    const std::vector<double> before = drive.engine.Capture().RecordedValues();
    const std::uint64_t complete_before = drive.engine.Capture().CompleteAtMs();
    ASSERT_EQ(before.size(), 100u);

    // Only the prompt is checked here, because the refusal is expected from CB and not from the
    // line that sets the time.
    ASSERT_EQ(drive.Send(c.set_up).back(), '>');
    const std::string answer = drive.Send("CB\r");
    if (c.taken) {
      EXPECT_EQ(answer, "CB\r\n>");
      // A later completion time shows that a new capture really started. Its values could equal
      // the old ones on a drive at rest.
      EXPECT_GT(drive.engine.Capture().CompleteAtMs(), complete_before);
      continue;
    }
    EXPECT_EQ(answer, "CB?\r\n>");
    EXPECT_EQ(drive.engine.Capture().RecordedValues(), before);
    EXPECT_EQ(drive.engine.Capture().CompleteAtMs(), complete_before);
    // The move changes the position after the refusal, yet the old record must stay as it was.
    EXPECT_EQ(drive.Send("PR 10 0\r"), "PR 10 0\r\n>");
    EXPECT_EQ(drive.Send("DD\r"), "DD 10 0\r\n>");
    EXPECT_EQ(drive.engine.Capture().RecordedValues(), before);
  }
}

TEST(DriveCommands, BlockFaults) {
  struct Case {
    const char* name;
    CaptureBlockFaults faults;
    std::size_t size;       // of the answer after the echo
    int count;
    std::string tail;
  };
  // Each object sets a single field, so a failing case points to one fault.
  CaptureBlockFaults marker;
  marker.marker = 0x21;
  CaptureBlockFaults announced;
  // The block then really carries 36000 data bytes, although the record holds only 400 and a
  // normal block stops at 32000.
  announced.announced = 36000;
  CaptureBlockFaults none;
  none.announced = 0;
  CaptureBlockFaults silent;
  // The header still announces 400 bytes, but the output ends after 100 data bytes, without CR LF
  // or a prompt.
  silent.silent_after = 100;
  CaptureBlockFaults stray;
  stray.stray_before_trailer = "\r\rx>\n";
  const Case cases[] = {
      {"marker", marker, 3 + 400 + 3, 400, "\r\n>"},
      {"announced", announced, 3 + 36000 + 3, 36000, "\r\n>"},
      {"announced none", none, 3 + 3, 0, "\r\n>"},
      {"silent", silent, 3 + 100, 400, ""},
      {"stray", stray, 3 + 400 + 5 + 3, 400, "\r\rx>\n\r\n>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineTalk drive;
    drive.Send("NS 7 0 0 104 1\r");
    drive.Send("CB\r");
    drive.Wait(1000);
    drive.engine.Capture().Faults() = c.faults;
    // Dropping the echo byte puts the marker at index 0 and the count at indexes 1 and 2.
    const std::string out = drive.Send("O\r").substr(1);
    ASSERT_EQ(out.size(), c.size);
    EXPECT_EQ(static_cast<unsigned char>(out[0]), c.faults.marker.value_or(0));
    EXPECT_EQ(static_cast<unsigned char>(out[1]) + 256 * static_cast<unsigned char>(out[2]), c.count);
    EXPECT_EQ(out.substr(out.size() - c.tail.size()), c.tail);
  }
}

TEST(DriveCommands, CompensationTablesReadAndUploadLineByLine) {
  EngineTalk drive;
  EXPECT_EQ(drive.Send("NKA 0 1\r"), "NKA 0 1 1\r\n>");
  EXPECT_EQ(drive.Send("NKX 0 600\r").size(), std::string("NKX 0 600").size() + 600 * 2 + 3);
  // Point 599 is the last one, so two points from there would run past the end.
  EXPECT_EQ(drive.Send("NKX 599 2\r"), "NKX 599 2?\r\n>");
  // The announce and every value line end without a prompt, the last one too:
  // a prompt after it would still be on its way when the host's next exchange
  // ("WE") begins, and would end that one with an empty reply.
  EXPECT_EQ(drive.Send("TKX 0  45\r"), "TKX 0  45\r\n");
  // The announced 45 values arrive as lines of 20, 20 and 5. This first line holds 2 and then -9
  // to 9, which is why NKX 0 3 later reads 2 -9 -8.
  std::string first = " 2";
  for (int i = 1; i < 20; ++i) first += " " + std::to_string(i - 10);
  EXPECT_EQ(drive.Send(first + "\r"), first + "\r\n");
  EXPECT_EQ(drive.Send(" 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r"),
            " 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\n");
  EXPECT_EQ(drive.Send(" 5 -3  0 127 -127\r"), " 5 -3  0 127 -127\r\n");
  EXPECT_EQ(drive.Send("NKX 0 3\r"), "NKX 0 3 2 -9 -8\r\n>");
  // Points 40 to 44 come from the last upload line. Point 45 lies behind the upload and still
  // reads 0.
  EXPECT_EQ(drive.Send("NKX 40 6\r"), "NKX 40 6 5 -3 0 127 -127 0\r\n>");
  // An announced count of zero expects no value lines, so the next line is taken as a command at
  // once.
  EXPECT_EQ(drive.Send("TKY 0  0\r"), "TKY 0  0\r\n");
  EXPECT_EQ(drive.Send("TKB 0 2\r"), "TKB 0 2\r\n");
  // The accepted upload above contains 127 and -127, so 128 is just outside. The TI that follows
  // is a command again, not a value line.
  EXPECT_EQ(drive.Send("1.5 128\r"), "1.5 128?\r\n>");  // out of range ends the upload
  EXPECT_EQ(drive.Send("TI\r"), "TI 250\r\n>");
}

// Number texts beyond what a double holds are refused like any other bad
// value: the line gets "?" and the drive goes on answering.
TEST(DriveCommands, NumbersOutOfRangeAreRefusedNotFatal) {
  const char* lines[] = {"PR 1e999",     "PA 1 -1e999",    "KX 1e999",    "NKX 1e999 1",
                         "NKX 0 1e-400", "TKX 1e999 2"};
  for (const char* line : lines) {
    EngineTalk drive;
    EXPECT_EQ(drive.Send(std::string(line) + "\r"), std::string(line) + "?\r\n>");
    // A second command on the same drive shows that the bad number did not stop the engine or
    // leave it waiting for values.
    EXPECT_EQ(drive.Send("TI\r"), "TI 250\r\n>") << line;
  }
  EngineTalk upload;
  EXPECT_EQ(upload.Send("TKX 1 2\r"), "TKX 1 2\r\n");
  EXPECT_EQ(upload.Send("1e999 1\r"), "1e999 1?\r\n>");
  // The refused value line stored nothing: both announced points still read 0.
  EXPECT_EQ(upload.Send("NKX 1 2\r"), "NKX 1 2 0 0\r\n>");

  DriveConfig in_monitor;
  in_monitor.start_in_boot_monitor = true;
  EngineTalk monitor(in_monitor);
  EXPECT_EQ(monitor.Send("EF 1e999\r"), "EF 1e999?\r\n>");

  // A tiny value is still a number: it reads as zero.
  EngineTalk tiny;
  EXPECT_EQ(tiny.Send("PA 1e-400 7\r"), "PA 1e-400 7\r\n>");
  EXPECT_EQ(tiny.Send("DD\r"), "DD 0 7\r\n>");
}

}  // namespace
}  // namespace kerv_sim
