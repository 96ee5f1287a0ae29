// The parameter load from the drive with its plausibility check, the save,
// the firmware version read and their menu entries.
#include "drivara2_host/drivara2_host.h"
#include "drivara2_host/firmware_probe.h"
#include "drivara2_host/plausibility.h"

namespace drivara2 {
namespace {

using platform::ui::MessageIcon;

constexpr std::string_view kLoadFailed = "The procedure of loading parameters is failure!";

// The reply without its last `count` characters; empty when shorter.
std::string DropTail(const std::string& text, std::size_t count) {
  return text.size() < count ? std::string() : text.substr(0, text.size() - count);
}

// The drive answers a line it does not take with its echo and "?".
bool DriveRefused(const std::string& reply) {
  // The last two characters are taken as the line end: "ID?\r\n" leaves "ID?" and counts as
  // refused, while a reply of two characters or fewer leaves nothing and does not.
  const std::string answer = DropTail(reply, 2);
  return !answer.empty() && answer.back() == '?';
}

// Cuts at each mark and keeps empty pieces, so there is at least one piece in the result:
// "a\r\nb\r\n" at "\r\n" gives "a", "b" and "". The mark must not be empty, or the search would
// find the same place forever.
std::vector<std::string> SplitAt(const std::string& text, std::string_view mark) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + mark.size();
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

}  // namespace

void Drivara2Host::SetLoadProgress(LoadProgressTarget target, int value) {
  switch (target) {
    case LoadProgressTarget::kStatusWindow: Form("frmStatusBar")["ProgressBar1"].value = value; break;
    case LoadProgressTarget::kMainWindow: Main()["prbDrivara2"].value = value; break;
    case LoadProgressTarget::kTerminal: Form("frmTerminal")["prbTerminal"].value = value; break;
    case LoadProgressTarget::kAxisDirections: Form("frmSettings_Coordinate")["prbAS"].value = value; break;
  }
  Changed();
}

// Undoes what Load_KERV_Parameters set up for the chosen target. The terminal's bar is left at its
// last value.
void Drivara2Host::EndLoadProgress(LoadProgressTarget target) {
  switch (target) {
    case LoadProgressTarget::kStatusWindow: {
      FormState& window = Form("frmStatusBar");
      window.enabled = true;
      window.visible = false;
      window["ProgressBar1"].value = 0;
      break;
    }
    case LoadProgressTarget::kMainWindow: Main()["prbDrivara2"].value = 0; break;
    case LoadProgressTarget::kAxisDirections: {
      FormControl& bar = Form("frmSettings_Coordinate")["prbAS"];
      bar.value = 0;
      bar.visible = false;
      break;
    }
    case LoadProgressTarget::kTerminal: break;
  }
  Changed();
}

// Sends the queries GroupList[0] to GroupList[last_index], each one only after the reply to the
// one before is complete. The caller takes the collected replies from BulkReplyText afterwards.
// GroupList must hold at least last_index + 1 keywords. Both a failed query and the last one
// return the link to idle and switch the command timer off; a busy link is left untouched.
platform::PeerOutcome Drivara2Host::BulkRead(LoadProgressTarget target, int last_index) {
  if (link_.ExchangeRunning()) return platform::PeerOutcome::kBusy;  // exchanges never nest
  const DriveLink::Action action(link_);  // a line lost between two queries ends the read
  // Emptied once for the whole read and not per query, because the replies to all queries are
  // parsed together at the end.
  link_.BulkReplyText.clear();
  link_.DiscardStaleInput();
  link_.SetReceiveMode(receive_mode::kBulkRead);
  platform::SerialPort& port = link_.MSComm1();
  port.SetReceiveThreshold(1);
  // Each query keeps the time-out the "SD" exchange left.
  const std::int16_t seconds = link_.ExchangeSeconds();
  for (int i = 0; i <= last_index; ++i) {
    // Cleared before the send: clearing it afterwards could wipe the mark of a quick reply, and
    // the wait would then run into its time-out.
    link_.BulkReplyComplete = kFalse;
    platform::PeerOutcome ended = link_.Send(GroupList[static_cast<std::size_t>(i)] + "\r").outcome;
    // Waits only for a query that went out; a failed send keeps its own outcome for the caller's
    // message.
    if (ended == platform::PeerOutcome::kDone)
      ended = link_.Wait([&] { return link_.BulkReplyComplete != kFalse; }, Seconds(seconds), SlotPolicy::kTake);
    if (ended != platform::PeerOutcome::kDone) {
      link_.EnableCommandTimer(false);
      link_.ReturnToIdle();
      return ended;
    }
    SetLoadProgress(target, i);
    if (i == last_index) {
      link_.ReturnToIdle();
    }
  }
  link_.EnableCommandTimer(false);
  return platform::PeerOutcome::kDone;
}

// Loads in stages: "SD" tells the mode, BulkRead queries the groups that belong to it, the replies
// are parsed into table_, and Important_Parameter_Check judges the result. ParametersLoaded turns
// false as soon as the link was free to ask and true only at the very end. After a failure in
// between it stays false, although table_ may already hold some of the new values.
void Drivara2Host::Load_KERV_Parameters(LoadProgressTarget target) {
  const platform::PeerResult sd = link_.Exchange("SD\r", 10);
  if (sd.outcome == platform::PeerOutcome::kBusy) {
    LinkBusyBox();  // nothing was asked: what is loaded stays
    return;
  }
  ParametersLoaded = kFalse;
  if (!Answered(sd)) {
    SayUnanswered(sd, OnLineFault::kKeepLoaded);
    return;
  }
  *table_.Find("SD") = SplitAtBlanks(DropTail(link_.ReplyText(), 2));

  // Stand-alone mode adds its four groups; any other mode loads the standard list.
  std::string list(StandardGroupList);
  if (GroupElement(table_.Find("SD"), 1) == "0") list += " " + std::string(StandAloneGroupList);
  GroupList = SplitAtBlanks(list);
  // The highest index, not the count: BulkRead reports progress from 0 to this value, so a bar
  // with this maximum ends full. With 50 groups it is 49.
  const int last = static_cast<int>(GroupList.size()) - 1;

  switch (target) {
    case LoadProgressTarget::kStatusWindow: {
      FormState& window = Form("frmStatusBar");
      window.visible = true;
      window.enabled = false;
      window["ProgressBar1"].max = last;
      break;
    }
    case LoadProgressTarget::kMainWindow: Main()["prbDrivara2"].max = last; break;
    case LoadProgressTarget::kTerminal: Form("frmTerminal")["prbTerminal"].max = last; break;
    case LoadProgressTarget::kAxisDirections: {
      FormControl& bar = Form("frmSettings_Coordinate")["prbAS"];
      bar.visible = true;
      bar.max = last;
      break;
    }
  }
  Changed();

  const platform::PeerOutcome read = BulkRead(target, last);
  // Comes before the outcome is looked at, so that a failed read also enables the status window
  // again and hides it.
  EndLoadProgress(target);
  if (read != platform::PeerOutcome::kDone) {
    // A dead line is said as one at once; a late answer only as the failed load.
    if (read == platform::PeerOutcome::kBusy) {
      LinkBusyBox();
      return;
    }
    if (read == platform::PeerOutcome::kLineLost || read == platform::PeerOutcome::kWriteFailed)
      CommunicationErrorBox();
    Box(kLoadFailed, MessageIcon::Critical);
    return;
  }
  // The cut needs the line end and ">" together, so a line end inside a reply does not split it.
  // "A 1\r\n>B 2\r\n>" gives "A 1", "B 2" and an empty last piece, which goes to the parser as
  // well.
  for (const std::string& piece : SplitAt(link_.BulkReplyText, "\r\n>"))
    table_.AllCommand_String_Analysis(piece);

  if (Important_Parameter_Check() == -1) {
    Box(kLoadFailed, MessageIcon::Critical);
    return;
  }
  Box("The parameters are loaded from KERV successfully!!", MessageIcon::None);
  ParametersLoaded = kTrue;
}

// Handed to CheckPlausibility to send one repair line. True means that the drive answered in time,
// not that it took the line.
bool Drivara2Host::SendRepair(const std::string& line) {
  const platform::PeerResult sent = link_.Exchange(line, 5);
  if (Answered(sent)) return true;
  SayUnanswered(sent, OnLineFault::kKeepLoaded);
  return false;
}

// Returns 0 for an accepted table and -1 for any other verdict. Unlike the file check in
// mnuFileLoadParam_Click, which passes no sender, this one lets the check send repair lines to the
// drive.
std::int16_t Drivara2Host::Important_Parameter_Check() {
  const PlausibilityResult result = CheckPlausibility(
      table_, [this](std::string_view text, MessageIcon icon) { Box(text, icon); },
      [this](const std::string& line) { return SendRepair(line); });
  return result == PlausibilityResult::kAccepted ? 0 : -1;
}

std::int16_t Drivara2Host::PowerOn_Setting_Check() {
  return drivara2::PowerOn_Setting_Check(
      table_, [this](std::string_view text, MessageIcon icon) { Box(text, icon); });
}

// Fetches a group again after the drive refused it, because table_ then holds values the drive did
// not take. ExchangeResult stays -1 even when this read succeeds. The keyword must be in upper
// case, since only the echo is converted before the two are compared.
void Drivara2Host::ReadBackRefusedGroup(const std::string& keyword) {
  ExchangeResult = -1;  // the save did not happen
  const platform::PeerResult read = link_.Exchange(keyword + "\r", 10);
  if (!Answered(read)) {
    SayUnanswered(read, OnLineFault::kUnload);
    return;
  }
  ParameterGroup group = SplitAtBlanks(DropTail(link_.ReplyText(), 2));
  const std::string echoed = group.empty() ? std::string() : ToUpperAscii(group[0]);
  // Replaced only when the echo names the same group and the answer is no refusal, so that an
  // error line or the answer to something else cannot end up in the table.
  if (echoed == keyword && !DriveRefused(link_.ReplyText())) *table_.Find(keyword) = std::move(group);
}

// Sends the groups in list order, stops at the first failure, and sends "WE" only when there was
// none. The outcome is left in members: save_refused_at_ holds the index of a refused group or
// npos, and ExchangeResult is -1 after an unanswered line, a refusal or a failed "WE".
// mnuFileLoadParam_Click reads both to decide which groups to put back.
void Drivara2Host::Save_KERV_Parameters() {
  GroupList = SplitAtBlanks(StandardGroupList);
  // Reset for every save, or the index of an earlier refusal would make mnuFileLoadParam_Click put
  // old values back after a good save.
  save_refused_at_ = std::string::npos;
  FormControl& bar = Main()["prbDrivara2"];
  bar.max = static_cast<int>(GroupList.size()) - 1;
  bool failed = false;
  for (std::size_t i = 0; i < GroupList.size() && !failed; ++i) {
    const std::string line = table_.Combine_CommandString(GroupList[i]);
    // Three characters, so that the blank after the keyword takes part in the comparison: "FX 1"
    // is skipped, while a longer keyword that merely begins with FX would still be sent.
    const std::string head = ToUpperAscii(line.substr(0, 3));
    // The servo state is never written back; an empty group has nothing to
    // send (an empty line could only time out).
    if (!line.empty() && head != "FX ") {
      const platform::PeerResult sent = link_.Exchange(line, 10);
      if (!Answered(sent)) {
        ExchangeResult = -1;
        SayUnanswered(sent, OnLineFault::kUnload);
        failed = true;
        break;
      }
      ExchangeResult = 0;
      if (DriveRefused(link_.ReplyText())) {
        // Reported, not stored: the drive keeps its values, and so does the table.
        save_refused_at_ = i;
        failed = true;
        Box("KERV refused the parameter line \"" + DropTail(line, 1) +
                "\"!!\r\nThe parameters are not saved to KERV.",
            MessageIcon::Critical);
        // The read-back comes before the refresh below, so that the controls are updated from the
        // group as the drive has it.
        ReadBackRefusedGroup(GroupList[i]);
        if (ParametersLoaded == kTrue) Drivara2_Object(kTrue);
        break;
      }
    }
    bar.value = static_cast<int>(i);
    Changed();
  }
  if (!failed) {
    // Reached only when no group failed, so that a partly sent set is not stored.
    const platform::PeerResult saved = link_.Exchange("WE\r", 10);
    ExchangeResult = saved.ok() ? 0 : -1;
    if (saved.ok()) {
      Box("Save parameters to KERV successfully!!", MessageIcon::None);
      ParametersSaved = kTrue;
    } else {
      ExchangeTaken("WE\r", saved);
    }
  }
  bar.value = 0;
  Changed();
}

// Keeps the text of "VER" as a fallback and takes the second line of the "VER2" reply as
// FirmwareVersionLine. Without such a line it says so and sends "VER" with the kept text. It
// returns -1 only when an exchange goes unanswered, so an unknown version does not stop a load.
std::int16_t Drivara2Host::Firmware_Version_Check() {
  if (const platform::PeerResult r = link_.Exchange("VER\r", 5); !Answered(r)) {
    SayUnanswered(r, OnLineFault::kKeepLoaded);
    return -1;
  }
  const std::string trimmed = DropTail(link_.ReplyText(), 2);
  // Steps over the echoed "VER ": "VER 1.2\r\n" is first trimmed to "VER 1.2" and then gives
  // "1.2".
  const std::string version = trimmed.size() < 4 ? std::string() : trimmed.substr(4);
  FirmwareVersionLine.clear();
  if (const platform::PeerResult r = link_.Exchange("VER2\r", 5); !Answered(r)) {
    SayUnanswered(r, OnLineFault::kKeepLoaded);
    return -1;
  }
  const std::vector<std::string> lines = SplitAt(link_.ReplyText(), "\r\n");
  // "VER2\r\nabc\r\n" splits into "VER2", "abc" and "", so element 1 is the line after the echo.
  if (lines.size() > 1 && !lines[1].empty()) {
    FirmwareVersionLine = lines[1];
    return 0;
  }
  Box("The KERV firmware version can't be known.", MessageIcon::Critical);
  const platform::PeerResult told = link_.Exchange("VER " + version + "\r", 5);
  if (Answered(told)) return 0;
  SayUnanswered(told, OnLineFault::kKeepLoaded);
  return -1;
}

void Drivara2Host::mnuLoadParameters_Click() {
  SetMainEnabled(false);
  Main().caption = "Loading all parameters from KERV........";
  Changed();
  const FirmwareProbe probe = ProbeFirmware(link_, {});
  if (probe.firmware == Firmware::kNone) {
    SayUnanswered(probe.result, OnLineFault::kUnload);
  } else if (probe.firmware == Firmware::kMainProgram) {
    ProgramMode = std::string(kMotorMainProgram);
    if (Firmware_Version_Check() != -1) {
      Load_KERV_Parameters(LoadProgressTarget::kMainWindow);
      // Also runs after a failed load, so that the controls follow what ParametersLoaded says now.
      Drivara2_Object(ParametersLoaded);
    }
  } else {
    ProgramMode = std::string(kMonitorProgram);
    Box("This function can't be executed in monitor program.", MessageIcon::Exclamation);
    Reset_Object_State();
  }
  Main().caption = std::string(kMainCaption);
  // Cleared on every path; after a successful load, Form_Unload will therefore offer to save.
  ParametersSaved = kFalse;
  SetMainEnabled(true);
}

void Drivara2Host::mnuSaveParameters_Click() {
  SetMainEnabled(false);
  Save_KERV_Parameters();
  SetMainEnabled(true);
}

// Sends "WE" alone: no parameter line from table_ goes out, unlike in Save_KERV_Parameters.
void Drivara2Host::mnuWE_Command_Click() {
  SetMainEnabled(false);
  if (ExchangeTaken("WE\r", link_.Exchange("WE\r", 6))) {
    ParametersSaved = kTrue;
    Box("Saving parameters to EEPROM successfully!", MessageIcon::None);
  }
  SetMainEnabled(true);
}

}  // namespace drivara2
