/*
 * Loads, reads back and sets read faults on the engine's compensation tables, for direct callers
 * and for console lines. The console function goes through the same functions that direct callers
 * use, so both meet the same checks, and it yields nothing for a line it does not recognise.
 */
#include "kerv_sim/compensation_control.h"

#include "compensation_tables.h"

namespace kerv_sim {
namespace {

int TableOfLetter(const std::string& letter) {
  // Only a single character is looked up, so "X" becomes "NKX" while a longer word gives -1.
  // Callers take a negative index as an unknown table and stop before touching the tables.
  return letter.size() == 1 ? CompensationTables::TableOf(std::string("NK") + letter) : -1;
}

}  // namespace

bool PreloadCompensationTable(DriveEngine& engine, const std::string& letter, const std::vector<std::string>& points) {
  const int table = TableOfLetter(letter);
  // Too many points refuse the whole load; nothing is cut to fit.
  if (table < 0 || points.size() > static_cast<std::size_t>(kCompensationPoints)) return false;
  engine.Tables().Preload(table, points);
  return true;
}

std::vector<std::string> CompensationTablePoints(const DriveEngine& engine, const std::string& letter) {
  const int table = TableOfLetter(letter);
  std::vector<std::string> out;
  if (table < 0) return out;
  for (int p = 0; p < kCompensationPoints; ++p) out.push_back(engine.Tables().Point(table, p));
  return out;
}

void SetTableReadFault(DriveEngine& engine, TableReadFault fault) { engine.Tables().SetReadFault(fault); }

std::string CompensationControlHelp() {
  return "table X|Y|A|B V0 V1 ...          preload a table (pitch first), \"0\" beyond\n"
         "table X|Y|A|B                   show a table's first 20 points\n"
         "table-fault short|nonnumber|off faults of the table read (\"NKx 0 n\")\n";
}

std::optional<std::string> RunCompensationControl(DriveEngine& engine, const std::vector<std::string>& w) {
  if (w.empty()) return std::nullopt;
  if (w[0] == "table" && w.size() >= 2) {
    if (w.size() == 2) {
      const std::vector<std::string> points = CompensationTablePoints(engine, w[1]);
      // A known table gives its full number of points, so an empty result can only mean an unknown
      // letter. The loop below relies on that full length when it reads 20 points.
      if (points.empty()) return "table X|Y|A|B\n";
      std::string out;
      for (int p = 0; p < 20; ++p) out += points[static_cast<std::size_t>(p)] + (p < 19 ? " " : "\n");
      return out;
    }
    // The first two words are the command and the letter; the rest are points. One message serves
    // both refusals, an unknown letter and too many points.
    if (!PreloadCompensationTable(engine, w[1], {w.begin() + 2, w.end()}))
      return "table X|Y|A|B with at most 600 points\n";
    return "table " + w[1] + " loaded\n";
  }
  if (w[0] == "table-fault" && w.size() == 2) {
    if (w[1] == "short") SetTableReadFault(engine, TableReadFault::kShortReply);
    else if (w[1] == "nonnumber") SetTableReadFault(engine, TableReadFault::kNonNumberElement);
    else if (w[1] == "off") SetTableReadFault(engine, TableReadFault::kNone);
    else return "table-fault short|nonnumber|off\n";
    return "table read fault " + w[1] + "\n";
  }
  return std::nullopt;
}

}  // namespace kerv_sim
