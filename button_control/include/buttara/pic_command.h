#pragma once
// The picture command button "Project1.picCommand", as host windows create
// it (platform::ui::CreateControl) and place it. A thin view over
// PicCommandModel: three face panes of 73 x 33 pixels at the control's
// top-left corner, each showing its button picture over the back colour and
// a caption label; a press, release or click on a pane or its caption goes
// to the pane on top. The panes keep their size whatever size the host gives
// the control, which clips them or shows its own surface beside them.
#include <QWidget>
#include <array>
#include <optional>
#include <string>

#include "buttara/pic_command_model.h"
#include "platform/ui/control.h"

class QLabel;

namespace buttara {

inline constexpr const char* kPicCommandClassName = "Project1.picCommand";

class picCommand final : public platform::ui::Control {
 public:
  picCommand(QWidget* parent, platform::ui::ControlSite& site);

  void InitProperties() override;
  void ReadProperties(const platform::ui::PropertyBag& bag) override;
  void WriteProperties(platform::ui::PropertyBag& bag) const override;

  bool Enabled() const { return model_.Enabled(); }
  void SetEnabled(bool value) { model_.SetEnabled(value); }
  std::string Caption() const { return model_.Caption(); }
  void SetCaption(const std::string& value) { model_.SetCaption(value); }
  bool picRed() const { return model_.picRed(); }
  void SetPicRed(bool value) { model_.SetPicRed(value); }
  bool picBlue() const { return model_.picBlue(); }
  void SetPicBlue(bool value) { model_.SetPicBlue(value); }
  bool picGray() const { return model_.picGray(); }
  void SetPicGray(bool value) { model_.SetPicGray(value); }
  bool GrayFaceTakesInput() const { return model_.GrayFaceTakesInput(); }
  void SetGrayFaceTakesInput(bool value) { model_.SetGrayFaceTakesInput(value); }
  platform::ui::OleColor BackColor() const { return model_.BackColor(); }
  void SetBackColor(platform::ui::OleColor value) { model_.SetBackColor(value); }
  platform::ui::FontSpec Font() const { return model_.Font(); }
  void SetFont(const platform::ui::FontSpec& value) { model_.SetFont(value); }
  bool FontBold() const { return model_.FontBold(); }
  void SetFontBold(bool value) { model_.SetFontBold(value); }
  platform::ui::OleColor ForeColor() const { return model_.ForeColor(); }
  void SetForeColor(platform::ui::OleColor value) { model_.SetForeColor(value); }

  void OnClick(std::function<void()> handler) { model_.OnClick(std::move(handler)); }
  void OnMouseDown(MouseHandler handler) { model_.OnMouseDown(std::move(handler)); }
  void OnMouseUp(MouseHandler handler) { model_.OnMouseUp(std::move(handler)); }
  void OnMouseMove(MouseHandler handler) { model_.OnMouseMove(std::move(handler)); }

  // The pane of a face (shown or hidden as the model says) and its caption.
  QWidget* FacePane(Face face) const { return panes_[static_cast<std::size_t>(face)]; }
  QLabel* CaptionLabel(Face face) const { return labels_[static_cast<std::size_t>(face)]; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Hit {
    Face face;
    float x;  // twips within the face, or within its caption when on it
    float y;
  };
  std::optional<Hit> HitAt(QPointF point, std::optional<Face> face) const;
  void ShowFaces();
  void ShowLook();

  PicCommandModel model_;
  std::array<QWidget*, 3> panes_{};
  std::array<QLabel*, 3> labels_{};
  // The face that took the press holds the mouse until every button is up.
  std::optional<Face> captured_;
};

}  // namespace buttara
