/*
 * Turns console words that are already split into changes of the engine's capture model: faults in
 * the blocks it sends, or a constant load on one axis. A line whose first word and word count fit
 * no form here yields nothing, which leaves it to the caller; a recognised line with a bad value
 * yields a message and changes nothing.
 */
#include "kerv_sim/capture_control.h"

#include <cmath>

#include "kerv_sim/capture_model.h"

namespace kerv_sim {
namespace {

// Refusing fractions, negatives and values above the limit keeps the later casts to 8, 16 and 32
// bits from changing the number.
std::optional<unsigned long> Whole(const std::string& word, unsigned long most) {
  const std::optional<double> v = NumberValue(word);
  if (!v || *v < 0 || *v > static_cast<double>(most) || *v != std::floor(*v)) return std::nullopt;
  return static_cast<unsigned long>(*v);
}

}  // namespace

std::string CaptureControlHelp() {
  return "block marker N|count N|silent-after N|stray TEXT|off\n"
         "                                faults of the next capture blocks (\"O\")\n"
         "load X|Y|R NEWTONS              constant load on an axis (X, Y 0.2 N at start)\n";
}

std::optional<std::string> RunCaptureControl(DriveEngine& engine, const std::vector<std::string>& w) {
  if (w.empty()) return std::nullopt;
  CaptureBlockFaults& f = engine.Capture().Faults();
  if (w[0] == "block" && w.size() == 2 && w[1] == "off") {
    f = {};
    return "capture block faults off\n";
  }
  if (w[0] == "block" && w.size() >= 3) {
    if (w[1] == "stray") {
      f.stray_before_trailer.clear();
      for (std::size_t i = 2; i < w.size(); ++i) f.stray_before_trailer += (i > 2 ? " " : "") + w[i];
      return "stray bytes before the end mark set\n";
    }
    // The value is checked before the fault's name, so an unknown name with a bad number is
    // answered with "bad value".
    const std::optional<unsigned long> n = Whole(w[2], w[1] == "marker" ? 255 : w[1] == "count" ? 65535 : 1u << 20);
    if (w.size() != 3 || !n) return "bad value " + w[2] + "\n";
    if (w[1] == "marker") f.marker = static_cast<std::uint8_t>(*n);
    else if (w[1] == "count") f.announced = static_cast<std::uint16_t>(*n);
    else if (w[1] == "silent-after") f.silent_after = static_cast<std::uint32_t>(*n);
    else return "unknown block fault " + w[1] + "\n";
    return "block " + w[1] + " " + w[2] + "\n";
  }
  if (w[0] == "load" && w.size() == 3) {
    const int axis = w[1] == "X" || w[1] == "x" ? 0 : w[1] == "Y" || w[1] == "y" ? 1 : w[1] == "R" || w[1] == "r" ? 2 : -1;
    const std::optional<double> newtons = NumberValue(w[2]);
    if (axis < 0 || !newtons || std::fabs(*newtons) > 1000) return "load X|Y|R NEWTONS (within +-1000)\n";
    // A record is computed whole when its capture starts, so a new load shows only in captures
    // started afterwards.
    engine.Capture().Physics(axis).load_n = *newtons;
    return "load of " + w[1] + " " + w[2] + " N\n";
  }
  return std::nullopt;
}

}  // namespace kerv_sim
