#pragma once
// Labels come back with every new range of a plot, and laying a text out
// (shaping it) costs more than drawing its glyphs: each text is laid out
// once per font and kept, the least recently drawn going first.
#include <QFont>
#include <QStaticText>
#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::ui {

class LaidOutTexts {
 public:
  explicit LaidOutTexts(std::size_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {}

  // `text` laid out in `font`, which `font_id` names (one id, one font).
  const QStaticText& Get(const void* font_id, const QFont& font, std::string_view text);

  std::size_t size() const { return order_.size(); }

 private:
  struct Entry {
    std::string key;
    QStaticText text;
  };
  std::size_t capacity_;
  std::list<Entry> order_;  // most recently drawn first
  std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
};

}  // namespace platform::ui
