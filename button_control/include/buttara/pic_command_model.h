#pragma once
// What a picture command button is, apart from drawing it: three faces lying
// on one another (blue, gray, red, each with the same caption), the face
// switching on presses, releases and face puts, the properties and their
// storage in the host's layout, and the events raised to the host.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/font_spec.h"
#include "platform/ui/ole_color.h"
#include "platform/ui/property_bag.h"

namespace buttara {

enum class Face { Blue = 0, Gray = 1, Red = 2 };
inline constexpr std::array<Face, 3> kFaces = {Face::Blue, Face::Gray, Face::Red};

// Mouse event arguments: button mask (1 left, 2 right, 4 middle), shift-key
// mask (1 Shift, 2 Ctrl, 4 Alt) and the position in twips within the face
// or caption that received the event. Handlers get them by reference.
using MouseHandler = std::function<void(std::int16_t& button, std::int16_t& shift, float& x, float& y)>;

// Caption and look of one face and its caption label.
struct FaceLook {
  std::string caption;
  platform::ui::OleColor back_color;
  platform::ui::FontSpec font;
  platform::ui::OleColor fore_color;
};

class PicCommandModel {
 public:
  // A new instance shows its design: the blue face, captioned "Parameter".
  PicCommandModel();

  bool FaceShown(Face face) const { return shown_[Index(face)]; }
  const FaceLook& Look(Face face) const { return looks_[Index(face)]; }

  // Mouse input that reached a face or its caption. The gray face is
  // disabled and takes none, unless the host lets it (GrayFaceTakesInput);
  // the others switch the faces, then raise the event. Which enabled face
  // got the input makes no difference.
  void Press(Face face, std::int16_t button, std::int16_t shift, float x, float y);
  void Release(Face face, std::int16_t button, std::int16_t shift, float x, float y);
  void Click(Face face);

  // Set by a host whose gray face means "not available now" rather than
  // "inactive": the gray face then takes input as the blue one does. Not
  // one of the stored properties; off for a new instance.
  bool GrayFaceTakesInput() const { return gray_takes_input_; }
  void SetGrayFaceTakesInput(bool value) { gray_takes_input_ = value; }
  // Whether input on `face` is taken.
  bool TakesInput(Face face) const { return face != Face::Gray || gray_takes_input_; }

  // Properties. A put applies to all three faces; a get reads the face the
  // control has always read. Every put notifies the host.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  std::string Caption() const { return looks_[1].caption; }
  void SetCaption(const std::string& value);
  bool picRed() const { return pic_red_; }
  void SetPicRed(bool value);
  bool picBlue() const { return pic_blue_; }
  void SetPicBlue(bool value);
  bool picGray() const { return pic_gray_; }
  void SetPicGray(bool value);
  platform::ui::OleColor BackColor() const { return looks_[2].back_color; }
  void SetBackColor(platform::ui::OleColor value);
  platform::ui::FontSpec Font() const { return looks_[2].font; }
  void SetFont(const platform::ui::FontSpec& value);
  bool FontBold() const { return looks_[2].font.bold; }
  void SetFontBold(bool value);
  platform::ui::OleColor ForeColor() const { return looks_[2].fore_color; }
  void SetForeColor(platform::ui::OleColor value);

  // Storage in the host's layout; the ambient font is the default of "Font".
  void InitProperties();
  void ReadProperties(const platform::ui::PropertyBag& bag, const platform::ui::FontSpec& ambient_font);
  void WriteProperties(platform::ui::PropertyBag& bag, const platform::ui::FontSpec& ambient_font) const;

  // Events to the host.
  void OnClick(std::function<void()> handler) { on_click_ = std::move(handler); }
  void OnMouseDown(MouseHandler handler) { on_mouse_down_ = std::move(handler); }
  void OnMouseUp(MouseHandler handler) { on_mouse_up_ = std::move(handler); }
  // Declared for hosts that bind it; the control never raises it.
  void OnMouseMove(MouseHandler handler) { on_mouse_move_ = std::move(handler); }

  // For the view: faces switched (before any event), look changed, and the
  // name of a property that was put.
  void OnFacesChanged(std::function<void()> handler) { faces_changed_ = std::move(handler); }
  void OnLookChanged(std::function<void()> handler) { look_changed_ = std::move(handler); }
  void OnPropertyChanged(std::function<void(std::string_view)> handler) { property_changed_ = std::move(handler); }

 private:
  static constexpr std::size_t Index(Face face) { return static_cast<std::size_t>(face); }
  void ShowFaces(bool blue, bool gray, bool red);
  void LookChanged(std::string_view property);
  void Notify(std::string_view property);

  std::array<bool, 3> shown_{true, false, false};
  std::array<FaceLook, 3> looks_;
  bool enabled_ = false;
  bool pic_red_ = false;
  bool pic_blue_ = false;
  bool pic_gray_ = false;
  bool gray_takes_input_ = false;

  std::function<void()> on_click_;
  MouseHandler on_mouse_down_;
  MouseHandler on_mouse_up_;
  MouseHandler on_mouse_move_;
  std::function<void()> faces_changed_;
  std::function<void()> look_changed_;
  std::function<void(std::string_view)> property_changed_;
};

}  // namespace buttara
