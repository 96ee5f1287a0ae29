/*
 * Does the plane geometry for arcs and hands a command program to the motion library.
 * CircleCentre3P builds on the vector helpers to find the centre through three points, and reports
 * an impossible arc by a message and a flag. RunProgram sends the rows in order, dividing
 * positions and speeds by kPulsesPerUnit, and stops at the first row the library refuses.
 * RefusalText turns the RowRefusal it returns into a status row.
 */
#include "movanta/function.h"

#include <cmath>

#include "movanta/program_state.h"

namespace movanta {

platform::ui::Message PlainMessage(std::string text) {
  platform::ui::Message message;
  message.text = std::move(text);
  return message;
}

Point VectorDiff(const Point& p, const Point& q) { return {p.x - q.x, p.y - q.y, 0}; }

double DotProduct(const Point& p, const Point& q) { return p.x * q.x + p.y * q.y; }

// Only z can differ from 0: it is positive when q lies counterclockwise from p, and 0 when the two
// are parallel or one has no length.
Point CrossProduct(const Point& p, const Point& q) { return {0, 0, p.x * q.y - p.y * q.x}; }

// Gives the direction from c to p in radians, from 0 to 2 pi. atan alone covers only the right
// half plane, so pi is added on the left and 2 pi at the lower right: p (-1,-1) seen from c (0,0)
// gives pi/4 + pi = 5 pi/4. Coinciding points give 0.
double QuadrantAngle(const Point& p, const Point& c) {
  const double dx = p.x - c.x;
  const double dy = p.y - c.y;
  if (dx > 0) {
    if (dy > 0) return std::atan(dy / dx);
    if (dy == 0) return 0;
    return std::atan(dy / dx) + 2 * kPi;
  }
  if (dx < 0) {
    if (dy == 0) return kPi;
    return std::atan(dy / dx) + kPi;
  }
  if (dy > 0) return kPi / 2;
  if (dy < 0) return 3 * kPi / 2;
  return 0;
}

namespace {

// The zero point returned is no centre, so callers have to look at arc_rejected. The flag is only
// ever set here, never cleared; the caller clears it beforehand.
Point Rejected(platform::ui::MessageService& messages, bool& arc_rejected, const char* text) {
  arc_rejected = true;
  messages.Show(PlainMessage(text));
  return {};
}

}  // namespace

// Writes the centre as start + k1*a + k2*b, with equal distance to all three points. For start
// (0,0), via (1,1), end (2,0): aa = 4/2 = 2, bb = 4, ab = 2, d = 8, so k1 = 0, k2 = 0.5 and the
// centre is (1,0).
Point CircleCentre3P(const Point& start, const Point& via, const Point& end,
                     platform::ui::MessageService& messages, bool& arc_rejected) {
  const Point a = VectorDiff(via, start);
  const Point b = VectorDiff(end, start);
  const double z = CrossProduct(a, b).z;
  // This test comes before the one for 0, since an infinite or NaN product is not equal to 0 and
  // would pass it.
  if (!std::isfinite(z)) return Rejected(messages, arc_rejected, "Error Setting");
  if (z == 0) return Rejected(messages, arc_rejected, "Please Check your ARC Argriment");
  const double aa = DotProduct(a, a);
  const double bb = DotProduct(b, b);
  const double ab = DotProduct(a, b);
  const double d = 2 * (aa * bb - ab * ab);
  const double k1 = bb * (aa - ab) / d;
  const double k2 = aa * (bb - ab) / d;
  const Point centre{start.x + k1 * a.x + k2 * b.x, start.y + k1 * a.y + k2 * b.y, 0};
  // Products this large lose the centre; d is 0 only when they overflowed
  // or cancelled out.
  if (d == 0 || !std::isfinite(centre.x) || !std::isfinite(centre.y)) {
    return Rejected(messages, arc_rejected, "Error Setting");
  }
  return centre;
}

// The returned row index counts from 0. An empty program returns nullopt, the same as one accepted
// in full.
std::optional<RowRefusal> RunProgram(Library& library, const CommandProgram& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ProgramRow& row = rows[i];
    // A refused feed speed (0) leaves the one before it in force.
    library.QMX_SetFeedSpeed(row.Speed / kPulsesPerUnit, kGroup);
    QMX_RESULT result = 0;
    switch (row.Kind) {
      case RowKind::Line:
        result = library.QMX_Line(row.DestX / kPulsesPerUnit, row.DestY / kPulsesPerUnit, 0.0, 0.0, 0.0, 0.0,
                                  kGroup, 63);
        break;
      case RowKind::Circle:
        result = library.QMX_CircleXY(row.RefX / kPulsesPerUnit, row.RefY / kPulsesPerUnit,
                                      static_cast<std::int32_t>(row.Direction), kGroup);
        break;
      case RowKind::Arc:
        result = library.QMX_ArcXY(row.RefX / kPulsesPerUnit, row.RefY / kPulsesPerUnit,
                                   row.DestX / kPulsesPerUnit, row.DestY / kPulsesPerUnit, kGroup);
        break;
    }
    // Only a negative result is a refusal. The abort keeps rows already handed over from running
    // on as half a program.
    if (result < 0) {
      library.QMX_AbortMotionEx(0.0, kGroup);
      return RowRefusal{static_cast<int>(i), static_cast<long long>(result)};
    }
  }
  return std::nullopt;
}

std::string RefusalText(const RowRefusal& refusal) {
  return " Program Row " + std::to_string(refusal.row) + " Refused: " + std::to_string(refusal.code) + " ";
}

}  // namespace movanta
