// "Save Graphic Data": the last download as comma-separated text, one row per
// sample, time first. The file appears whole or not at all: it is written
// beside the target under a temporary name and renamed over it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "drive_capture/capture_controls.h"
#include "drive_link/drivara2_host.h"
#include "platform/number_text.h"

namespace drivara2 {
namespace {

using platform::ui::MessageIcon;
namespace fs = std::filesystem;

constexpr const char* kSaved = "The procedure of saving the numerical data has finished successfully!";
constexpr const char* kSaveFailed = "The procedure of saving the numerical data is failure!";

int Signal(const CaptureSetup& setup, int k) {
  const int s = setup.CapturedSignals[static_cast<std::size_t>(k)];
  return s < 0 || s >= kCaptureSignalCount ? 0 : s;
}

// A new file beside `target` under a name of its own, made as any new file
// (the umask applies), or with the target's permissions when it exists.
int CreateBeside(const fs::path& target, std::string& temp) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string stem = "." + target.filename().string() + "." + std::to_string(::getpid()) + ".";
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = (folder / (stem + std::to_string(attempt))).string();
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return -1;
  }
  struct stat old {};
  if (fd >= 0 && ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  return fd;
}

// Writes `text` to a new file beside `target`, then renames it over the
// target. False, with the target untouched, on any failure.
bool WriteWhole(const fs::path& target, const std::string& text) {
  std::string temp;
  const int fd = CreateBeside(target, temp);
  if (fd < 0) return false;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) ok = false;
  std::error_code ec;
  if (ok) {
    fs::rename(temp, target, ec);
    ok = !ec;
  }
  if (!ok) fs::remove(temp, ec);
  return ok;
}

}  // namespace

std::string CaptureCsvText(const CaptureData& capture) {
  const CaptureSetup& setup = capture.setup;
  const int channels = setup.CapturedChannelCount < 0 ? 0 : std::min<int>(setup.CapturedChannelCount, 3);
  std::string text = "Time, ";
  for (int k = 1; k <= channels; ++k) text += CaptureSignalList()[static_cast<std::size_t>(Signal(setup, k))] + ", ";
  text.resize(text.size() - 2);
  text += "\r\n";
  const int rows = CapturedSamplesPerChannel(setup);
  for (int i = 1; i <= rows; ++i) {
    text += platform::DecimalText((i - 1) * setup.CapturedSamplingPeriod);
    for (int k = 1; k <= channels; ++k) {
      text += ", ";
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
  if (file && WriteWhole(*file, CaptureCsvText(host_.capture())))
    host_.Box(kSaved, MessageIcon::None);
  else
    host_.Box(kSaveFailed, MessageIcon::Critical);
}

}  // namespace drivara2
