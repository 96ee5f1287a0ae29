#pragma once
// What a picture box draws with, in the box's own user coordinates: a scale
// set by its four edges, a current position that lines move and text starts
// from, fore and fill colours, solid or dotted lines, and the copy or XOR
// pen. Child labels and lines float over the drawing in the same
// coordinates; clearing the drawing leaves them.
//
// The state lives here; a canvas only turns the primitives into pixels (the
// picture box) or into a log (the recording canvas the tests read).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/ui/ole_color.h"

namespace platform::ui {

enum class DrawMode : std::int16_t { kXorPen = 7, kCopyPen = 13 };
enum class LineStyle : std::int16_t { kSolid = 0, kDotted = 2 };

// A label inside the box: placed by its top-left corner in user
// coordinates, sized to its text (lines split by CR LF).
struct ChildLabel {
  std::string caption;
  double left = 0;
  double top = 0;
  bool visible = false;
  std::string font_name = "Courier New";
  double font_size = 8.25;
};

// A line inside the box, over the drawing.
struct ChildLine {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  OleColor color{0xFFFFFF};
  bool visible = false;
};

class PictureCanvas {
 public:
  virtual ~PictureCanvas() = default;

  // --- Scale: the user coordinates of the left, top, right and bottom edges.
  void Scale(double left, double top, double right, double bottom);
  double ScaleLeft() const { return state_.scale_left; }
  double ScaleTop() const { return state_.scale_top; }
  double ScaleWidth() const { return state_.scale_width; }
  double ScaleHeight() const { return state_.scale_height; }  // negative when y grows upward

  // --- Drawing state.
  void SetForeColor(OleColor c) { state_.fore = c; }
  OleColor ForeColor() const { return state_.fore; }
  void SetFillColor(OleColor c) { state_.fill = c; }
  OleColor FillColor() const { return state_.fill; }
  void SetFillSolid(bool solid) { state_.fill_solid = solid; }
  bool FillSolid() const { return state_.fill_solid; }
  void SetDrawStyle(LineStyle s) { state_.style = s; }
  LineStyle DrawStyle() const { return state_.style; }
  void SetDrawMode(DrawMode m) { state_.mode = m; }
  DrawMode GetDrawMode() const { return state_.mode; }
  void SetFontName(std::string name) { state_.font_name = std::move(name); }
  const std::string& FontName() const { return state_.font_name; }
  void SetFontSize(double points) { state_.font_size = points; }
  double FontSize() const { return state_.font_size; }
  void SetCurrentX(double x) { state_.current_x = x; }
  void SetCurrentY(double y) { state_.current_y = y; }
  double CurrentX() const { return state_.current_x; }
  double CurrentY() const { return state_.current_y; }

  // --- Primitives.
  void Clear();
  // A line in the fore colour; the current position moves to its end.
  void Line(double x1, double y1, double x2, double y2);
  void PSet(double x, double y);
  // Radius in x units; filled with the fill colour when the fill is solid.
  void Circle(double x, double y, double radius);
  // Text with its top-left corner at the current position; the position
  // moves to the start of the next line.
  void Print(std::string_view text);
  // Width and height of a text in x and y units in the current font.
  double TextWidth(std::string_view text) const;
  double TextHeight(std::string_view text) const;

  // --- Child objects, made on first use.
  ChildLabel& Label(std::string_view name);
  ChildLine& LineObject(std::string_view name);
  const std::map<std::string, ChildLabel, std::less<>>& Labels() const { return labels_; }
  const std::map<std::string, ChildLine, std::less<>>& LineObjects() const { return lines_; }
  // Width of a child label in x units (it sizes itself to its caption).
  double LabelWidth(const ChildLabel& label) const;
  // Child objects changed: the box shows them anew.
  virtual void ChildrenChanged() {}

  // --- Kept drawings: a finished drawing that starts with Clear (a plot's
  // frame) kept under a key, so that the same drawing next time is copied
  // back instead of drawn again. The key names what the drawing was made
  // from beyond the canvas's own state (scale, colours, pen, font), which
  // must also be as they were. A canvas that keeps no pictures
  // (the recording canvas) always has it drawn.
  // Called where the drawing would start: true when the kept drawing is
  // back, with the state it was kept with; otherwise draw, then Keep.
  bool RestoreKept(std::string_view key);
  // Called where the drawing ends, with the key RestoreKept was given.
  void Keep(std::string_view key);

  // Pixels of the drawing surface.
  virtual int PixelWidth() const = 0;
  virtual int PixelHeight() const = 0;

  // User coordinates to pixels (no rounding) and back.
  double ToPixelX(double x) const;
  double ToPixelY(double y) const;
  double FromPixelX(double px) const;
  double FromPixelY(double py) const;

 protected:
  // In pixels, for the concrete canvas.
  virtual void DoClear() = 0;
  virtual void DoLine(double x1, double y1, double x2, double y2) = 0;  // user coordinates
  virtual void DoPSet(double x, double y) = 0;
  virtual void DoCircle(double x, double y, double radius) = 0;
  virtual void DoPrint(std::string_view text) = 0;
  // Text extent in pixels with a font name and size.
  virtual double TextPixelWidth(std::string_view text, const std::string& font, double size) const = 0;
  virtual double TextPixelHeight(std::string_view text, const std::string& font, double size) const = 0;
  // Take a copy of the drawing as it stands; false when the canvas keeps none.
  virtual bool DoKeep() { return false; }
  // Put the copy back; false when it no longer fits (size, background).
  virtual bool DoRestoreKept() { return false; }
  // Forget the copy.
  void DropKept() { kept_.valid = false; }

 private:
  // What a drawing depends on inside the canvas.
  struct DrawingState {
    double scale_left = 0, scale_top = 0, scale_width = 1, scale_height = 1;
    OleColor fore{0}, fill{0};
    bool fill_solid = false;
    LineStyle style = LineStyle::kSolid;
    DrawMode mode = DrawMode::kCopyPen;
    std::string font_name;
    double font_size = 0;
    double current_x = 0, current_y = 0;
    bool operator==(const DrawingState&) const = default;
  };
  // The widest line of a text in x units.
  double WidestLineWidth(std::string_view text, const std::string& font, double size) const;

  struct KeptDrawing {
    bool valid = false;
    std::string key;
    DrawingState before, after;
  };
  KeptDrawing kept_;
  // The state where the drawing now being made started.
  std::string pending_key_;
  DrawingState pending_before_;
  bool pending_ = false;

  // The drawing state itself.
  DrawingState state_{.fore = OleColor{0xFFFFFF}, .font_name = "Arial", .font_size = 8};
  std::map<std::string, ChildLabel, std::less<>> labels_;
  std::map<std::string, ChildLine, std::less<>> lines_;
};

}  // namespace platform::ui
