#pragma once
// A fixed-width font for the window model's and print layout's tests.
#include <string_view>

#include "comtera/graph/graph_window_model.h"

namespace comtera::testing {

class FixedMetrics final : public TextMetrics {
 public:
  FixedMetrics(int height, int char_width) : height_(height), char_width_(char_width) {}
  int Height() const override { return height_; }
  int Width(std::string_view text) const override { return static_cast<int>(text.size()) * char_width_; }

 private:
  int height_;
  int char_width_;
};

}  // namespace comtera::testing
