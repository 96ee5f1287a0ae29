#pragma once
// A click and a key through the window system, each delivered whole and
// nothing more: unlike QTest's, these leave what was posted meanwhile to the
// event loop, so what ran inside the delivery can be told from what ran
// after it.
#include <QEvent>
#include <QPoint>
#include <QString>
#include <QTest>
#include <QWindow>

namespace drivara2::testing {

inline void DeliverClick(QWindow* window, QPoint at) {
  static int timestamp = 0;
  timestamp += 10000;  // far apart: never a double click
  const QPointF global = window->mapToGlobal(at);
  qt_handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {}, timestamp);
  qt_handleMouseEvent(window, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, {},
                      timestamp + 1);
}

inline void DeliverKey(QWindow* window, Qt::Key key, const QString& text) {
  qt_handleKeyEvent(window, QEvent::KeyPress, key, {}, text);
  qt_handleKeyEvent(window, QEvent::KeyRelease, key, {}, text);
}

}  // namespace drivara2::testing
