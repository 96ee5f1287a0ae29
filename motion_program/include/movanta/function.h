#pragma once
// Module Function: the command-program runner and the plane geometry the
// editor and the program window draw arcs with.
#include <optional>
#include <string>

#include "movanta/command_program.h"
#include "movanta/library.h"
#include "platform/ui/message_service.h"

namespace movanta {

// A message box with an OK button and the program's default title.
platform::ui::Message PlainMessage(std::string text);

// A point or vector; only x and y carry data, z only in CrossProduct's result.
struct Point {
  double x = 0;
  double y = 0;
  double z = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// The program's angle constant, slightly larger than pi; angles of
// QuadrantAngle are measured with it.
inline constexpr double kPi = 3.141596;

Point VectorDiff(const Point& p, const Point& q);
double DotProduct(const Point& p, const Point& q);
Point CrossProduct(const Point& p, const Point& q);
// The angle of p about the centre c, from 0 up to just past 2 kPi.
double QuadrantAngle(const Point& p, const Point& c);

// The centre of the circle through three points. Collinear or coinciding
// points, or products out of range, show their message box, set
// arc_rejected and give (0, 0, 0).
Point CircleCentre3P(const Point& start, const Point& via, const Point& end,
                     platform::ui::MessageService& messages, bool& arc_rejected);

// A motion command the library refused while the program was queued.
struct RowRefusal {
  int row = 0;         // program row, from 0
  long long code = 0;  // the library's result
};

// Queues every row for group 0, one feed speed and one motion command each,
// so row k runs as command k. At the first refused motion command nothing
// more is queued and what was queued is aborted, so a relative program never
// runs with a row left out; the refusal is returned for the status list.
std::optional<RowRefusal> RunProgram(Library& library, const CommandProgram& rows);

// The status row naming a refusal.
std::string RefusalText(const RowRefusal& refusal);

}  // namespace movanta
