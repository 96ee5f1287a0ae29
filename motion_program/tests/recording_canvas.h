/*
 * Turns drawing calls into lines of text, kept in the order they were made, so a test can compare
 * a picture as strings. Each line starts with its kind, which lets a test pick out one kind by
 * prefix, and ends with a word for its colour. Clearing the picture also empties the record, so
 * only what was drawn since then can be seen.
 */
#pragma once
// A program-window picture that records what is drawn, as text.
#include <string>
#include <vector>

#include "movanta/path_canvas.h"
#include "movanta/settings.h"

namespace movanta_test {

class RecordingCanvas final : public movanta::PathCanvas {
 public:
  std::vector<std::string> drawn;
  std::vector<std::string> Of(const std::string& kind) const {
    std::vector<std::string> out;
    for (const auto& d : drawn)
      if (d.rfind(kind, 0) == 0) out.push_back(d);
    return out;
  }
  void Clear() override { drawn.clear(); }
  void Line(const movanta::Point& a, const movanta::Point& b, movanta::Rgb c) override {
    drawn.push_back("line " + N(a.x) + "," + N(a.y) + " " + N(b.x) + "," + N(b.y) + Colour(c));
  }
  void Circle(const movanta::Point& p, double r, movanta::Rgb c) override {
    drawn.push_back("circle " + N(p.x) + "," + N(p.y) + " r" + N(r) + Colour(c));
  }
  void Arc(const movanta::Point& p, double r, double from, double to, movanta::Rgb c) override {
    drawn.push_back("arc " + N(p.x) + "," + N(p.y) + " r" + N(r) + " " + N(from) + ".." + N(to) + Colour(c));
  }
  // The anchor is left out of the text, so tests cannot check it.
  void Label(const movanta::Point& p, const std::string& text, movanta::Rgb c, Anchor) override {
    drawn.push_back("label " + N(p.x) + "," + N(p.y) + " " + text + Colour(c));
  }

 private:
  static std::string N(double v) { return movanta::FormatNumber(v); }
  // Colours without a name of their own come out as trace.
  static std::string Colour(movanta::Rgb c) {
    if (c == movanta::kPathColour) return " path";
    if (c == movanta::kViaMarkColour) return " via";
    if (c == movanta::kScaleColour) return " scale";
    return " trace";
  }
};

}  // namespace movanta_test
