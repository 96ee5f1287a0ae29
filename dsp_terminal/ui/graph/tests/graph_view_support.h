#pragma once
// Curves an engineer would capture, and the services, for the view tests.
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "comtera/graph/graph_decoding.h"
#include "comtera/ui/graph/graph_window.h"
#include "platform/ui/color_dialog_service.h"
#include "platform/ui/font_dialog_service.h"
#include "platform/ui/message_service.h"

namespace comtera::ui::testing {

class ManualTimer final : public TrackingTimer {
 public:
  void Start(std::function<void()> tick) override {
    tick_ = std::move(tick);
    running = true;
  }
  void Stop() override { running = false; }
  // Runs the callback by hand, so a test decides when time passes. After Stop the callback is kept
  // but not called until the next Start.
  void Tick() {
    if (running && tick_) tick_();
  }
  bool running = false;

 private:
  std::function<void()> tick_;
};

// A move of 2 mm and back, its speed and a motor current, 2000 instants at
// 150 us: "Float PC" values decoded as the program does.
struct CapturedGraph {
  // block and settings are declared before data and so exist when it is built from them; moving
  // data up would break this.
  CapturedGraph() : data(block, settings) {
    std::vector<std::uint8_t> bytes;
    const int n = 2000;
    auto put = [&bytes](double v) {
      const float f = static_cast<float>(v);
      std::uint8_t b[4];
      std::memcpy(b, &f, 4);
      bytes.insert(bytes.end(), b, b + 4);
    };
    for (int i = 0; i < n; ++i) {
      const double u = static_cast<double>(i) / n;
      // The three values of an instant lie side by side, 12 bytes in all. Position runs from 0 to
      // 2000 mkm at the middle and back.
      put(1000 - 1000 * std::cos(2 * M_PI * u));                                 // position, mkm
      put(3 * std::sin(2 * M_PI * u) + 0.4 * std::sin(2 * M_PI * 7 * u));          // counts per period
      put(1.5 * std::sin(2 * M_PI * 2 * u) + 0.5 * std::cos(2 * M_PI * 3 * u) + 0.2);  // current, A
    }
    settings.array.data_type = 3;
    settings.array.variable_kind = {1, 2, 4, 0, 0};
    settings.array.number_factor = {1, 1, 1, 1, 1};
    data.ReplaceBlock(bytes);
    data.Decode();
    settings.curves[1].state = 2;
    settings.curves[4].state = 2;
    settings.curves[7].state = 2;
    settings.axis_captions[0] = "Time, s";
    settings.axis_captions[1] = "Position, mkm";
    settings.axis_captions[4] = "Velocity, mm/s";
  }
  GraphRawBlock block;
  CSysState settings;
  GraphData data;
};

struct ViewServices {
  GraphWindowServices For(ManualTimer** timer = nullptr) {
    GraphWindowServices s;
    s.messages = &messages;
    s.colours = &colours;
    s.fonts = &fonts;
    s.write_options = [this] {
      ++options_written;
      return true;
    };
    auto manual = std::make_unique<ManualTimer>();
    // The raw pointer lets a test call Tick while the services own the timer; it is valid only as
    // long as they keep it.
    if (timer) *timer = manual.get();
    s.timer = std::move(manual);
    return s;
  }
  platform::ui::ScriptedMessageService messages;
  platform::ui::ScriptedColorDialogService colours;
  platform::ui::ScriptedFontDialogService fonts;
  int options_written = 0;
};

}  // namespace comtera::ui::testing
