#include "buttara/pic_command.h"

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "buttara/face_pictures.h"
#include "platform/ui/twips.h"
#include "platform/ui/ole_color.h"
#include "platform/ui/font_spec.h"

namespace buttara {

using platform::ui::TwipsRect;

namespace {

const QRect kFaceRect = TwipsRect(0, 0, 1095, 495);
const QRect kCaptionRect = TwipsRect(0, 120, 1095, 255);
const QSize kNewInstanceSize = TwipsRect(0, 0, 1065, 510).size();

// One face: its picture at the top-left corner over the back colour.
class FacePaneWidget final : public QWidget {
 public:
  FacePaneWidget(QWidget* parent, Face face) : QWidget(parent), face_(face) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(kFaceRect);
  }
  void SetBackColor(const QColor& color) {
    back_ = color;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), back_);
    painter.drawImage(QPoint(0, 0), FacePicture(face_));
  }

 private:
  Face face_;
  QColor back_;
};

std::int16_t ButtonMask(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
  }
}

std::int16_t ShiftMask(Qt::KeyboardModifiers modifiers) {
  std::int16_t mask = 0;
  if (modifiers & Qt::ShiftModifier) mask |= 1;
  if (modifiers & Qt::ControlModifier) mask |= 2;
  if (modifiers & Qt::AltModifier) mask |= 4;
  return mask;
}

// The caption's font, narrowed where a wider face stands in for the one
// asked for and the caption would run past the ends of the picture.
QFont CaptionFont(const FaceLook& look, int picture_width) {
  QFont font = platform::ui::ToQFont(look.font);
  const QString caption = QString::fromStdString(look.caption);
  const int room = picture_width - 8;
  for (int stretch = 100; stretch > 60 && QFontMetrics(font).horizontalAdvance(caption) > room; stretch -= 4) {
    font.setStretch(stretch - 4);
  }
  return font;
}

}  // namespace

picCommand::picCommand(QWidget* parent, platform::ui::ControlSite& site) : Control(parent, site) {
  resize(kNewInstanceSize);
  // Created bottom first: red lies on gray, gray on blue.
  for (const Face face : kFaces) {
    auto* pane = new FacePaneWidget(this, face);
    auto* label = new QLabel(pane);
    label->setGeometry(kCaptionRect);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    panes_[static_cast<std::size_t>(face)] = pane;
    labels_[static_cast<std::size_t>(face)] = label;
  }
  model_.OnFacesChanged([this] { ShowFaces(); });
  model_.OnLookChanged([this] { ShowLook(); });
  model_.OnPropertyChanged([this](std::string_view property) { Site().PropertyChanged(property); });
  ShowFaces();
  ShowLook();
}

void picCommand::InitProperties() { model_.InitProperties(); }

void picCommand::ReadProperties(const platform::ui::PropertyBag& bag) {
  model_.ReadProperties(bag, Site().AmbientFont());
}

void picCommand::WriteProperties(platform::ui::PropertyBag& bag) const {
  model_.WriteProperties(bag, Site().AmbientFont());
}

void picCommand::ShowFaces() {
  for (const Face face : kFaces) FacePane(face)->setVisible(model_.FaceShown(face));
}

void picCommand::ShowLook() {
  for (const Face face : kFaces) {
    const FaceLook& look = model_.Look(face);
    static_cast<FacePaneWidget*>(FacePane(face))->SetBackColor(platform::ui::ToQColor(look.back_color, palette()));
    QLabel* label = CaptionLabel(face);
    label->setText(QString::fromStdString(look.caption));
    label->setFont(CaptionFont(look, FacePicture(face).width()));
    QPalette text = label->palette();
    text.setColor(QPalette::WindowText, platform::ui::ToQColor(look.fore_color, palette()));
    label->setPalette(text);
  }
}

void picCommand::changeEvent(QEvent* event) {
  // System colours follow the desktop's palette.
  if (event->type() == QEvent::PaletteChange) ShowLook();
  Control::changeEvent(event);
}

std::optional<picCommand::Hit> picCommand::HitAt(QPointF point, std::optional<Face> face) const {
  if (!face) {
    if (!kFaceRect.contains(point.toPoint())) return std::nullopt;
    for (const Face top : {Face::Red, Face::Gray, Face::Blue}) {
      if (model_.FaceShown(top)) {
        face = top;
        break;
      }
    }
    if (!face) return std::nullopt;
  }
  const QPointF origin = kCaptionRect.contains(point.toPoint()) ? QPointF(kCaptionRect.topLeft()) : QPointF();
  const QPointF local = point - origin;
  return Hit{*face, static_cast<float>(platform::ui::PixelsToTwips(local.x())),
             static_cast<float>(platform::ui::PixelsToTwips(local.y()))};
}

void picCommand::mousePressEvent(QMouseEvent* event) {
  // The first button down starts afresh: a release that never came (a modal
  // box of the host took it) leaves no hold on a face that is gone.
  if (event->buttons() == event->button()) captured_.reset();
  const auto hit = HitAt(event->position(), captured_);
  // The gray face is disabled: it takes no press and holds no mouse, unless
  // the host lets it.
  if (!hit || !model_.TakesInput(hit->face)) return;
  captured_ = hit->face;
  model_.Press(hit->face, ButtonMask(event->button()), ShiftMask(event->modifiers()), hit->x, hit->y);
}

void picCommand::mouseReleaseEvent(QMouseEvent* event) {
  if (!captured_) return;
  const Face face = *captured_;
  if (event->buttons() == Qt::NoButton) captured_.reset();
  const auto hit = HitAt(event->position(), face);
  model_.Release(face, ButtonMask(event->button()), ShiftMask(event->modifiers()), hit->x, hit->y);
  // A click is a left press and release on the same face.
  if (event->button() == Qt::LeftButton && kFaceRect.contains(event->position().toPoint())) model_.Click(face);
}

}  // namespace buttara
