#pragma once
// What the editor asks of its graph. The graph keeps its limits only as the
// texts of the limit boxes; the editor decides when to redraw and the graph
// draws.
#include <cstdint>

#include "drive_compensation/compensation_table.h"
#include "drivara2_host/form_state.h"

namespace drivara2::compensation {

class CompensationGraphView {
 public:
  virtual ~CompensationGraphView() = default;
  // Clears the graph, sets its scale for these limits and draws the frame.
  virtual void Graph_Frame_Draw_TKX(double x_max, double y_max, double y_min) = 0;
  // Draws points 1..count of table 1..4 in its colour within the limits.
  virtual void Curve_Draw_TKX(double count, std::int16_t table) = 0;
  // The marker line moved or changed visibility (its state is the form's
  // "linDisplay").
  virtual void MarkerChanged() {}
  // The cursor of a held left button: press, drag and release at x in the
  // graph's scale.
  virtual void Graph_MouseDown_Process_TKX(double /*x*/) {}
  virtual void Graph_MouseMove_Process_TKX(double /*x*/) {}
  virtual void Graph_MouseUp_Process_TKX(double /*x*/) {}
};

// A graph that draws nothing, for an editor without a picture.
class NoGraph final : public CompensationGraphView {
 public:
  void Graph_Frame_Draw_TKX(double, double, double) override {}
  void Curve_Draw_TKX(double, std::int16_t) override {}
};

// Hands everything on to a graph made later (the editor exists before the
// picture its graph draws on); nothing while there is none.
class GraphSlot final : public CompensationGraphView {
 public:
  void Graph_Frame_Draw_TKX(double x_max, double y_max, double y_min) override {
    if (target) target->Graph_Frame_Draw_TKX(x_max, y_max, y_min);
  }
  void Curve_Draw_TKX(double count, std::int16_t table) override {
    if (target) target->Curve_Draw_TKX(count, table);
  }
  void MarkerChanged() override {
    if (target) target->MarkerChanged();
  }
  void Graph_MouseDown_Process_TKX(double x) override {
    if (target) target->Graph_MouseDown_Process_TKX(x);
  }
  void Graph_MouseMove_Process_TKX(double x) override {
    if (target) target->Graph_MouseMove_Process_TKX(x);
  }
  void Graph_MouseUp_Process_TKX(double x) override {
    if (target) target->Graph_MouseUp_Process_TKX(x);
  }
  CompensationGraphView* target = nullptr;
};

// Sets the three limit boxes of `form` ("XMax", "YMax", "YMin") from points
// 1..count of the shown tables: the largest magnitude (127 when all are 0)
// as +- range, and count as the last point, at least 2.
void Auto_Scale_TKX(double count, const CompensationTable& store, FormState& form);

}  // namespace drivara2::compensation
