// "Save Graphic Data": the last download as comma-separated text, one row per
// sample, time first. The file appears whole or not at all: it is written
// beside the target under a temporary name and renamed over it.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "drive_capture/capture_controls.h"
#include "drivara2_host/drivara2_host.h"
#include "drivara2_host/text_files.h"
#include "platform/number_text.h"
#include "platform/replace_file.h"

namespace drivara2 {
namespace {

using platform::ui::MessageIcon;
namespace fs = std::filesystem;

constexpr const char* kSaved = "The procedure of saving the numerical data has finished successfully!";
constexpr const char* kSaveFailed = "The procedure of saving the numerical data is failure!";

// A number outside the signal list falls back to 0, so it can index both the names and the
// samples.
int Signal(const CaptureSetup& setup, int k) {
  const int s = setup.CapturedSignals[static_cast<std::size_t>(k)];
  return s < 0 || s >= kCaptureSignalCount ? 0 : s;
}

}  // namespace

// Reads the Captured fields, not the current set-up, so a "Confirm" after the download changes
// neither the columns nor the times.
std::string CaptureCsvText(const CaptureData& capture) {
  const CaptureSetup& setup = capture.setup;
  const int channels = setup.CapturedChannelCount < 0 ? 0 : std::min<int>(setup.CapturedChannelCount, 3);
  std::string text = "Time, ";
  for (int k = 1; k <= channels; ++k) text += CaptureSignalList()[static_cast<std::size_t>(Signal(setup, k))] + ", ";
  // Drops the last comma and blank; with no channels "Time" alone remains.
  text.resize(text.size() - 2);
  text += "\r\n";
  const int rows = CapturedSamplesPerChannel(setup);
  for (int i = 1; i <= rows; ++i) {
    // The first sample stands at time 0: with a period of 0.001 the third row reads 0.002.
    text += platform::DecimalText((i - 1) * setup.CapturedSamplingPeriod);
    for (int k = 1; k <= channels; ++k) {
      text += ", ";
      // Layer 0 holds the sample itself; layer 1 holds its difference quotient, which is not
      // exported.
      text += platform::DecimalText(capture.samples.at(Signal(setup, k), 0, i));
    }
    text += "\r\n";
  }
  return text;
}

void CaptureControls::cmdSave_Click() {
  if (host_.capture().setup.DataCaptured != kTrue) {
    host_.Box("No data can be saved now!!", MessageIcon::Exclamation);
    return;
  }
  SaveProcedure();
}

void CaptureControls::SaveProcedure() {
  const std::optional<fs::path> file =
      host_.files().SaveFile({"Save the graphic numerical data as", {{"CSV File", "*.csv"}}, {}});
  // When the dialog yields no path, nothing is written and the operator gets the failure message.
  if (!file) {
    host_.Box(kSaveFailed, MessageIcon::Critical);
    return;
  }
  const platform::ReplaceResult result =
      platform::ReplaceFile(*file, CaptureCsvText(host_.capture()), ChosenFileReplacing());
  // A true result means the reason has already been shown, so the general message is skipped and
  // the operator sees one box only.
  if (SaidNotRegular(*file, result, [this](const std::string& why) { host_.Box(why, MessageIcon::Critical); }))
    return;
  host_.Box(result.ok() ? kSaved : kSaveFailed, result.ok() ? MessageIcon::None : MessageIcon::Critical);
}

}  // namespace drivara2
