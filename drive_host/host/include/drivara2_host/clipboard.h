#pragma once
// The clipboard's text, as the terminal copies to and pastes from it. The
// program gives the system clipboard; tests give one in memory.
#include <string>

namespace drivara2 {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& text) = 0;
};

class MemoryClipboard final : public Clipboard {
 public:
  std::string Text() const override { return text_; }
  void SetText(const std::string& text) override { text_ = text; }

 private:
  std::string text_;
};

}  // namespace drivara2
