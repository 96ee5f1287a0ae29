#pragma once
// The program window frmTesting: the program list, the XY picture
// pitMotionProfile and the Editor, Delete and Clear buttons. A thin view over
// the program's ProgramWindow.
#include <QWidget>
#include <functional>

#include "movanta/program.h"
#include "raster_canvas.h"

class QListWidget;

namespace buttara {
class picCommand;
}

namespace movanta::views {

// The picture: paints the retained raster.
class MotionProfilePicture final : public QWidget {
 public:
  MotionProfilePicture(QWidget* parent, const RasterCanvas& canvas);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  const RasterCanvas& canvas_;
};

class ProgramWindowView final : public QWidget {
 public:
  ProgramWindowView(QWidget* parent, Program& program, std::function<void()> after_input);
  ~ProgramWindowView() override;

  void Refresh();

  QListWidget* List() const { return list_; }
  MotionProfilePicture* Picture() const { return picture_; }
  RasterCanvas& Canvas() { return canvas_; }
  buttara::picCommand* EditorButton() const { return editor_; }
  buttara::picCommand* DeleteButton() const { return delete_; }
  buttara::picCommand* ClearButton() const { return clear_; }

 private:
  Program& program_;
  std::function<void()> after_input_;
  RasterCanvas canvas_;
  unsigned long painted_revision_ = 0;  // the canvas's revision last handed to the picture
  QListWidget* list_ = nullptr;
  MotionProfilePicture* picture_ = nullptr;
  buttara::picCommand* editor_ = nullptr;
  buttara::picCommand* delete_ = nullptr;
  buttara::picCommand* clear_ = nullptr;
};

}  // namespace movanta::views
