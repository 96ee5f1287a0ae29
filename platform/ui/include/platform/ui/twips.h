#pragma once
// Window layouts are given in twips (1/1440 inch); at 96 dots per inch
// 15 twips make one pixel.
#include <QRect>

namespace platform::ui {

inline constexpr int kTwipsPerPixel = 15;

// Nearest whole pixel, halves away from zero.
constexpr int TwipsToPixels(int twips) {
  return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                    : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

constexpr double PixelsToTwips(double pixels) { return pixels * kTwipsPerPixel; }

// A rectangle given in twips (left, top, width, height), in pixels.
inline QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

}  // namespace platform::ui
