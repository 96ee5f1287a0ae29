#include "comtera/sys_state_archive.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/chosen_file.h"
#include "platform/replace_file.h"
#include "platform/ui/message_service.h"
#include "sys_state_items.h"

namespace comtera {
namespace {

using platform::ui::Message;
using platform::ui::MessageIcon;

constexpr const char* kErrorCaption = "Error";
constexpr const char* kErrorLoading = "Error loading system state";
constexpr const char* kErrorSaving = "Error saving system state";
// Far more than every item with its longest paths and captions: a longer
// file is no settings file of this program.
constexpr std::size_t kMaxSysStateBytes = 4 << 20;

void Report(const SysStateReporter& report, const char* text, const char* caption,
            const std::string& history) {
  if (report.messages && text) report.messages->Show(Message{text, caption, MessageIcon::Critical});
  if (report.history) report.history(history);
}

}  // namespace

std::filesystem::path DefaultSysStateFile() {
  std::filesystem::path base;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
    base = config;
  } else if (const char* home = std::getenv("HOME"); home && home[0] != '\0') {
    base = std::filesystem::path(home) / ".config";
  }
  return base / "comtera" / "Sysstate.ini";
}

std::string EncodeSysState(const CSysState& state) {
  archive::Writer writer;
  archive::SysStateItems(writer, state);
  return writer.bytes();
}

DecodeOutcome DecodeSysState(const std::string& bytes, CSysState* state) {
  archive::Reader reader(bytes, &state->symbol_eol.lf);
  archive::SysStateItems(reader, *state);
  return reader.ok() ? DecodeOutcome::kComplete : DecodeOutcome::kCutShort;
}

LoadResult LoadSysState(const std::filesystem::path& file, CSysState* state,
                        const SysStateReporter& report) {
  LoadResult result = LoadResult::kLoaded;
  // A folder, a FIFO or a device of that name cannot be opened as the file,
  // as one without read permission cannot; a file too long for it is damaged.
  std::error_code error;
  const std::string bytes = platform::ReadChosenFile(file, kMaxSysStateBytes, error);
  if (error && error != platform::ChosenFileRefusal::kTooLarge) {
    Report(report, "File not exist", kErrorLoading, kErrorLoading);
    result = LoadResult::kFileMissing;
  } else if (error || DecodeSysState(bytes, state) != DecodeOutcome::kComplete) {
    Report(report, kErrorLoading, kErrorCaption, kErrorLoading);
    result = LoadResult::kReadError;
  }
  if (result == LoadResult::kLoaded) {
    state->lpt = ParseLptAddress(state->lpt_address);
    Report(report, nullptr, nullptr, "Loading system configuration success");
  } else {
    ApplyLoadFailureDefaults(*state);
  }
  ResetOutOfRange(*state);
  return result;
}

SaveResult SaveSysState(const std::filesystem::path& file, const CSysState& state,
                        const SysStateReporter& report) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // A link is written through and kept. A name that holds no regular file (a
  // link to a /proc file, a FIFO, a device) is left as it is and said once.
  const auto refused = [&](const platform::ReplaceResult& result) {
    const std::string text =
        platform::DescribeChosenFileError(file, result.reason()) + ". The system state is not saved.";
    Report(report, text.c_str(), kErrorSaving, text);
    return SaveResult::kNotRegular;
  };
  platform::ReplaceOptions options;
  options.through_link = true;
  platform::FileReplacement out(file, options);
  if (out.Created().step == platform::ReplaceStep::kNotRegular) return refused(out.Created());
  if (out.CreateError() != 0) {
    Report(report, "Cannot open file", kErrorSaving, kErrorSaving);
    return SaveResult::kCannotCreate;
  }
  if (const platform::ReplaceResult result = out.Commit(EncodeSysState(state)); !result.ok()) {
    if (result.step == platform::ReplaceStep::kNotRegular) return refused(result);
    Report(report, kErrorSaving, kErrorCaption, kErrorSaving);
    return SaveResult::kWriteError;
  }
  Report(report, nullptr, nullptr, "System state saved successfully");
  return SaveResult::kSaved;
}

}  // namespace comtera
