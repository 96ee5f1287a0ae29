/*
 * Builds the application as a function-local static; argc and argv are static too because
 * QCoreApplication keeps referring to them.
 */
#include "platform/testing/qt_app.h"

#include <QCoreApplication>

namespace platform::testing {

void EnsureQtApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

}  // namespace platform::testing
