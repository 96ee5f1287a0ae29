#pragma once
// One button on a shown host window, as a window of the operator program
// holds it, with every event it raises logged together with the faces that
// were showing when the event arrived.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "buttara/pic_command.h"
#include "platform/ui/control_registry.h"
#include "platform/ui/testing/test_app.h"

namespace buttara_test {

using buttara::Face;
using buttara::picCommand;

class RecordingSite : public platform::ui::ControlSite {
 public:
  platform::ui::FontSpec AmbientFont() const override { return {.name = "MS Sans Serif", .size = 8}; }
  void PropertyChanged(std::string_view property) override { changed.emplace_back(property); }
  std::vector<std::string> changed;
};

struct MouseArgs {
  std::int16_t button;
  std::int16_t shift;
  float x;
  float y;
  friend bool operator==(const MouseArgs&, const MouseArgs&) = default;
  friend std::ostream& operator<<(std::ostream& os, const MouseArgs& a) {
    return os << "{button " << a.button << ", shift " << a.shift << ", x " << a.x << ", y " << a.y << "}";
  }
};

class ButtonTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::ui::test_support::TestApp();
    host_ = std::make_unique<QWidget>();
    host_->resize(200, 100);
    button_ = dynamic_cast<picCommand*>(platform::ui::CreateControl("Project1.picCommand", host_.get(), &site_));
    ASSERT_NE(button_, nullptr);
    button_->InitProperties();
    button_->setGeometry(10, 10, 73, 33);
    button_->OnClick([this] { Log("Click"); });
    button_->OnMouseDown([this](auto& b, auto& s, auto& x, auto& y) { Log("MouseDown", MouseArgs{b, s, x, y}); });
    button_->OnMouseUp([this](auto& b, auto& s, auto& x, auto& y) { Log("MouseUp", MouseArgs{b, s, x, y}); });
    button_->OnMouseMove([this](auto& b, auto& s, auto& x, auto& y) { Log("MouseMove", MouseArgs{b, s, x, y}); });
    host_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host_.get()));
  }

  // The faces the operator sees, bottom first: "blue", "blue+red", "gray", ...
  std::string Shown() const {
    std::string shown;
    for (const auto& [face, name] : {std::pair{Face::Blue, "blue"}, {Face::Gray, "gray"}, {Face::Red, "red"}}) {
      if (!button_->FacePane(face)->isVisibleTo(button_)) continue;
      shown += (shown.empty() ? "" : "+") + std::string(name);
    }
    return shown.empty() ? "none" : shown;
  }

  void Log(const std::string& event, std::optional<MouseArgs> args = std::nullopt) {
    events_.push_back(event + "[" + Shown() + "]");
    if (args) args_.push_back(*args);
  }

  // Pointer on the face, above the caption.
  static constexpr QPoint kOnFace{30, 4};

  RecordingSite site_;
  std::unique_ptr<QWidget> host_;
  picCommand* button_ = nullptr;
  std::vector<std::string> events_;
  std::vector<MouseArgs> args_;
};

}  // namespace buttara_test
