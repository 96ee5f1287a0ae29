#pragma once
// A scroll bar that is drawn again only when it would look different. The
// terminal box gains a line, and so a new scroll range, with every line a
// drive streams, while its scroll bars look the same (the slider at its
// least length, at the end); the style's drawing of both bars was most of
// what a streamed character cost. Unchanged, the last drawing is copied.
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <optional>

namespace halvesto::views {

class SteadyScrollBar final : public QScrollBar {
 public:
  explicit SteadyScrollBar(Qt::Orientation orientation) : QScrollBar(orientation) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // What the drawing depends on while the bar is left alone.
  struct Look {
    const QStyle* style = nullptr;
    QSize size;
    qreal ratio = 1;
    qint64 palette = 0;
    QStyle::State state;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QRect slider;
    bool at_start = false;
    bool at_end = false;
    bool operator==(const Look&) const = default;
  };
  Look CurrentLook() const;

  QPixmap drawn_;
  std::optional<Look> drawn_look_;
};

}  // namespace halvesto::views
