/*
 * Keeps laid-out texts in a list ordered by last use, with an index of iterators into it.
 */
#include "laid_out_texts.h"

#include <QTransform>
#include <cstdint>
#include <cstring>

namespace platform::ui {

const QStaticText& LaidOutTexts::Get(const void* font_id, const QFont& font, std::string_view text) {
  // The id's bytes come first, so one text in two fonts makes two entries.
  std::string key(sizeof font_id, '\0');
  std::memcpy(key.data(), &font_id, sizeof font_id);
  key.append(text);
  auto found = index_.find(key);
  if (found != index_.end()) {
    order_.splice(order_.begin(), order_, found->second);
    return found->second->text;
  }
  if (order_.size() >= capacity_) {
    // The index keys are views of the entries' strings: unlink before the entry goes.
    index_.erase(order_.back().key);
    order_.pop_back();
  }
  QStaticText laid(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  laid.setTextFormat(Qt::PlainText);
  laid.prepare(QTransform(), font);
  order_.push_front(Entry{std::move(key), std::move(laid)});
  // The view must be of the stored key, as the local one was moved from.
  index_.emplace(order_.front().key, order_.begin());
  return order_.front().text;
}

}  // namespace platform::ui
