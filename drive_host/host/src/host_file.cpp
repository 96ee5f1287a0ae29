// The parameter file's menu entries: write the table to a file, and read a
// file into the table and on into the drive.
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "drivara2_host/drivara2_host.h"
#include "drivara2_host/parameter_file.h"
#include "drivara2_host/plausibility.h"
#include "drivara2_host/text_files.h"
#include "platform/replace_file.h"

namespace drivara2 {
namespace {

using platform::ui::MessageIcon;

// A parameter file holds about 50 groups of a few values (2 KB); even every
// group at the drive's 127 values stays far below this.
constexpr std::size_t kMostParameterFileBytes = 1 << 20;

}  // namespace

void Drivara2Host::mnuFileSaveParam_Click() {
  const auto path = files_.SaveFile(TextFileRequest("Save as"));
  if (!path) return;
  // Written beside the chosen file and renamed over it, so that a failed
  // write keeps the old file.
  platform::FileReplacement file(*path, ChosenFileReplacing());
  const auto say = [this](const std::string& why) { Box(why, MessageIcon::Critical); };
  if (SaidNotRegular(*path, file.Created(), say) || file.CreateError() != 0) return;
  SetMainEnabled(false);
  GroupList = SplitAtBlanks(StandardGroupList);
  const platform::ReplaceResult result = file.Commit(ParameterFileText(table_, FirmwareVersionLine));
  if (result.ok()) {
    Box("Saving parameters to the file successfully!!", MessageIcon::None);
  } else if (!SaidNotRegular(*path, result, say)) {
    Box(std::strerror(result.error), MessageIcon::Critical);
  }
  SetMainEnabled(true);
}

platform::PeerResult Drivara2Host::QueryServoState() {
  platform::PeerResult read = link_.Exchange("FX\r", 5);
  if (!Answered(read)) return read;
  const std::string& reply = link_.ReplyText();
  const std::string line = reply.size() < 2 ? std::string() : reply.substr(0, reply.size() - 2);
  ParameterGroup split = SplitAtBlanks(line);
  if (!split.empty() && (split[0] == "FX" || split[0] == "fx")) *table_.Find("FX") = std::move(split);
  return read;
}

void Drivara2Host::mnuFileLoadParam_Click() {
  const auto path = files_.OpenFile(TextFileRequest("Open"));
  if (!path) return;
  const std::optional<std::string> bytes = ReadChosenTextFile(
      *path, kMostParameterFileBytes, [this](const std::string& why) { Box(why, MessageIcon::Critical); });
  if (!bytes) return;
  SetMainEnabled(false);

  // Read and checked in a copy: a refused file changes nothing.
  ParameterTable read = table_;
  const auto box = [this](std::string_view text, MessageIcon icon) { Box(text, icon); };
  std::string refused_line;
  if (ReadParameterFile(*bytes, read, &refused_line) != ParameterFileRead::kRead) {
    Box(refused_line.empty() ? std::string("Loaded file is not correct!!")
                             : "Loaded file is not correct!!\r\n" + refused_line,
        MessageIcon::Critical);
  } else if (CheckPlausibility(read, box, nullptr) != PlausibilityResult::kAccepted) {
    Box("Loaded file is not correct!!", MessageIcon::Critical);
  } else {
    const ParameterTable before = table_;
    table_ = std::move(read);
    Main()["mnuSaveParameters"].enabled = true;
    Main()["mnuFileSaveParam"].enabled = true;
    Box("Load parameters from the file successfully!!\r\nClick OK to save the parameters to KERV.",
        MessageIcon::None);
    ExchangeResult = 0;
    mnuSaveParameters_Click();
    if (save_refused_at_ != std::string::npos) {
      // What the save did not send is not in the drive: those groups keep
      // what they held before the file (the drive's values once loaded).
      for (std::size_t i = save_refused_at_ + 1; i < GroupList.size(); ++i)
        *table_.Find(GroupList[i]) = *before.Find(GroupList[i]);
      for (const std::string& keyword : SplitAtBlanks(std::string("FX ") + std::string(StandAloneGroupList)))
        *table_.Find(keyword) = *before.Find(keyword);
      if (ParametersLoaded == kTrue) Drivara2_Object(kTrue);
    } else if (ExchangeResult != -1) {
      // The servo boxes show the drive's state, not the file's.
      const platform::PeerResult read = QueryServoState();
      if (Answered(read)) {
        ParametersLoaded = kTrue;
        Drivara2_Object(kTrue);
      } else {
        SayUnanswered(read, OnLineFault::kUnload);
      }
    }
  }
  SetMainEnabled(true);
}

}  // namespace drivara2
