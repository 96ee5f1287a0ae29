// Shows the test window with its one button.
#include <QApplication>

#include "form1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  buttara::Form1 form;
  form.show();
  return app.exec();
}
