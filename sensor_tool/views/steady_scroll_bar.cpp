#include "steady_scroll_bar.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionSlider>

namespace halvesto::views {

SteadyScrollBar::Look SteadyScrollBar::CurrentLook() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return {.style = style(),
          .size = size(),
          .ratio = devicePixelRatio(),
          .palette = palette().cacheKey(),
          .state = option.state,
          .direction = option.direction,
          .slider = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
          .at_start = value() == minimum(),
          .at_end = value() == maximum()};
}

void SteadyScrollBar::paintEvent(QPaintEvent* event) {
  // Pressed or under the pointer, the bar shows the part pressed or pointed
  // at, which only QScrollBar knows: drawn by it, every time.
  if (underMouse() || isSliderDown() || QApplication::mouseButtons() != Qt::NoButton) {
    drawn_look_.reset();
    return QScrollBar::paintEvent(event);
  }
  const Look look = CurrentLook();
  if (look != drawn_look_) {
    // As QScrollBar draws itself with nothing pressed or pointed at.
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    drawn_ = QPixmap(look.size * look.ratio);
    drawn_.setDevicePixelRatio(look.ratio);
    drawn_.fill(Qt::transparent);
    QPainter painter(&drawn_);
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    drawn_look_ = look;
  }
  QPainter(this).drawPixmap(0, 0, drawn_);
}

}  // namespace halvesto::views
