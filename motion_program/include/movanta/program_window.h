#pragma once
// The program window frmTesting without its widgets: the program list, the
// command program and its drawing, and the Editor, Delete and Clear buttons.
#include <string>
#include <vector>

#include "movanta/command_program.h"
#include "movanta/function.h"
#include "movanta/path_canvas.h"

namespace movanta {

class Program;

class ProgramWindow {
 public:
  explicit ProgramWindow(Program& program);

  void Load();
  void DrawScale(int scale, int step);
  void DrawLines(int scale, int step);

  // Appends a row with its list line, drawn from PathEnd, and selects it.
  void Append(const ProgramRow& row, std::string line);
  // The rows of the window's last opening, listed and drawn again.
  void Restore(const CommandProgram& rows, const std::vector<std::string>& lines);
  // Draws one row from start; gives the next row's start point.
  Point DrawRow(const ProgramRow& row, const Point& start);

  void lstStatus_Click(int position);
  void picCmdDelete_MouseDown();
  void picCmdDelete_MouseUp();
  void picCmdClear_MouseDown();
  void picCmdClear_MouseUp();
  void picCmdEditor_MouseUp();

  const CommandProgram& Rows() const { return rows_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  int ListSelected() const { return list_selected_; }
  // The run highlight: selects a list row; one beyond the list selects none.
  void Highlight(int row);

  int SelectedRow = 0;
  Point PathEnd;
  bool ArcRejected = false;
  bool DeleteBlue = false;
  bool ClearBlue = true;
  bool EditorBlue = true;

 private:
  PathCanvas& canvas();
  void Empty();
  void Redraw();
  Program& program_;
  CommandProgram rows_;
  std::vector<std::string> lines_;
  int list_selected_ = -1;
};

// The sweep of an arc through its via point: counter-clockwise from the
// first angle to the second.
struct ArcSweep {
  double from = 0;
  double to = 0;
};
ArcSweep SweepThrough(const Point& start, const Point& via, const Point& end, const Point& centre);

}  // namespace movanta
