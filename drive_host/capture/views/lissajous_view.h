#pragma once
// "Lissajous Circle": the X-Y window as a thin view over LissajousWindow,
// laid out in twips as designed, modal over the main window.
#include <QDialog>
#include <map>
#include <memory>
#include <string>

#include "drive_capture/lissajous.h"
#include "platform/ui/key_press_owners.h"
#include "platform/ui/picture_box.h"

namespace drivara2 {

class FrmLissajous final : public QDialog {
 public:
  FrmLissajous(Drivara2Host& host, LissajousState& state, QWidget* parent);

  LissajousWindow& Model() { return model_; }
  platform::ui::PictureBox* Picture() const { return picture_; }
  QWidget* Control(const std::string& name) const;
  // Mirrors the window's form into the widgets.
  void Sync();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  template <class W>
  W* Add(const std::string& name, int left, int top, int width, int height);

  platform::ui::PictureBox* picture_;
  LissajousWindow model_;
  std::map<std::string, QWidget*> controls_;
  platform::ui::KeyPressOwners key_presses_;  // only the number boxes are watched
};

}  // namespace drivara2
