/*
 * Holds the state of the three faces and turns input and property puts into face switches, view
 * callbacks and host events. Input first has to pass TakesInput; a press or release then switches
 * the faces and tells the view before the host's handler runs, so a handler may itself put a face
 * and have the last word. Puts and reads give all three looks the same values, which is why a
 * getter can read any one of them.
 */
#include "buttara/pic_command_model.h"

namespace buttara {

using platform::ui::FontSpec;
using platform::ui::OleColor;
using platform::ui::PropertyBag;

namespace {

// Defaults of the stored entries.
const std::string kCaptionDefault = "TEST";
constexpr OleColor kBackColorDefault = platform::ui::kButtonFace;
constexpr OleColor kForeColorDefault = platform::ui::kCaptionText;

// The design of the faces and captions.
const FaceLook kDesignLook{"Parameter", kBackColorDefault, FontSpec{.name = "Arial", .size = 9, .bold = true},
                           kForeColorDefault};

}  // namespace

PicCommandModel::PicCommandModel() { looks_.fill(kDesignLook); }

// The order blue, gray, red must match the values of Face, which index shown_.
void PicCommandModel::ShowFaces(bool blue, bool gray, bool red) {
  shown_ = {blue, gray, red};
  if (faces_changed_) faces_changed_();
}

void PicCommandModel::Notify(std::string_view property) {
  if (property_changed_) property_changed_(property);
}

// The view is brought up to date first, so the host hears of the put with the new look in place.
void PicCommandModel::LookChanged(std::string_view property) {
  if (look_changed_) look_changed_();
  Notify(property);
}

void PicCommandModel::Press(Face face, std::int16_t button, std::int16_t shift, float x, float y) {
  if (!TakesInput(face)) return;
  ShowFaces(true, false, true);
  // The handler's references bind to this call's own parameters, so what it writes to them ends
  // here.
  if (on_mouse_down_) on_mouse_down_(button, shift, x, y);
}

void PicCommandModel::Release(Face face, std::int16_t button, std::int16_t shift, float x, float y) {
  if (!TakesInput(face)) return;
  ShowFaces(false, true, false);
  if (on_mouse_up_) on_mouse_up_(button, shift, x, y);
}

void PicCommandModel::Click(Face face) {
  // The view passes the face that took the press, not the one showing now; a click on blue
  // therefore still passes although Release has just shown gray.
  if (!TakesInput(face)) return;
  if (on_click_) on_click_();
}

void PicCommandModel::SetEnabled(bool value) {
  enabled_ = value;
  Notify("Enabled");
}

void PicCommandModel::SetCaption(const std::string& value) {
  for (auto i : {2, 1, 0}) looks_[i].caption = value;
  LookChanged("Caption");
}

// The value put plays no part in which face shows.
void PicCommandModel::SetPicRed(bool value) {
  ShowFaces(false, false, true);
  // Stored after the view's callback and before the host's notice.
  pic_red_ = value;
  Notify("picRed");
}

void PicCommandModel::SetPicBlue(bool value) {
  ShowFaces(true, false, false);
  pic_blue_ = value;
  Notify("picBlue");
}

void PicCommandModel::SetPicGray(bool value) {
  ShowFaces(false, true, false);
  pic_gray_ = value;
  Notify("picGray");
}

void PicCommandModel::SetBackColor(OleColor value) {
  for (auto& look : looks_) look.back_color = value;
  LookChanged("BackColor");
}

void PicCommandModel::SetFont(const FontSpec& value) {
  for (auto& look : looks_) look.font = value;
  LookChanged("Font");
}

void PicCommandModel::SetFontBold(bool value) {
  for (auto& look : looks_) look.font.bold = value;
  LookChanged("FontBold");
}

void PicCommandModel::SetForeColor(OleColor value) {
  for (auto& look : looks_) look.fore_color = value;
  LookChanged("ForeColor");
}

// Resets only the stored flags: the caption stays "Parameter", whereas reading a bag without a
// caption gives "TEST".
void PicCommandModel::InitProperties() {
  enabled_ = false;
  pic_red_ = false;
  pic_blue_ = false;
  pic_gray_ = false;
}

void PicCommandModel::ReadProperties(const PropertyBag& bag, const FontSpec& ambient_font) {
  enabled_ = bag.Read("Enabled", false);
  for (auto i : {2, 1, 0}) looks_[i].caption = bag.Read("Caption", kCaptionDefault);
  pic_red_ = bag.Read("picRed", false);
  pic_blue_ = bag.Read("picBlue", false);
  pic_gray_ = bag.Read("picGray", false);
  for (auto& look : looks_) look.back_color = bag.Read("BackColor", kBackColorDefault);
  for (auto& look : looks_) look.font = bag.Read("Font", ambient_font);
  // Must follow the read of "Font", which overwrites the whole font: with a bold ambient font and
  // neither entry stored, the result is not bold.
  for (auto& look : looks_) look.font.bold = bag.Read("FontBold", false);
  for (auto& look : looks_) look.fore_color = bag.Read("ForeColor", kForeColorDefault);
  // Reading switches no face: a loaded button shows blue whatever flags it stored.
  if (look_changed_) look_changed_();
}

// The defaults must stay the same as in ReadProperties. Each look is written under the same entry
// name, with equal values.
void PicCommandModel::WriteProperties(PropertyBag& bag, const FontSpec& ambient_font) const {
  bag.Write("Enabled", enabled_, false);
  for (const auto& look : looks_) bag.Write("Caption", look.caption, kCaptionDefault);
  bag.Write("picRed", pic_red_, false);
  bag.Write("picBlue", pic_blue_, false);
  bag.Write("picGray", pic_gray_, false);
  for (const auto& look : looks_) bag.Write("BackColor", look.back_color, kBackColorDefault);
  for (const auto& look : looks_) bag.Write("Font", look.font, ambient_font);
  for (const auto& look : looks_) bag.Write("FontBold", look.font.bold, false);
  for (const auto& look : looks_) bag.Write("ForeColor", look.fore_color, kForeColorDefault);
}

}  // namespace buttara
