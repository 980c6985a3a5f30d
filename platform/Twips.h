#pragma once
// Twips, the unit window designs, layouts and plots are given in, and the
// pixels they are shown in: 15 twips to a pixel. Each rule of turning one
// into the other has its own name; a window uses the one it has always used,
// so that controls and pictures keep their places to the pixel.

#include <QRect>

namespace Drawing {

constexpr double kTwipsPerPixel = 15.0;

// Whole pixels, the fraction dropped (toward zero): window sizes and the
// places of controls.
constexpr int TwipsToPixels(int twips) { return twips / static_cast<int>(kTwipsPerPixel); }

// A rectangle given in twips, each of left, top, width and height by
// TwipsToPixels on its own.
constexpr QRect TwipsRectToPixels(int left, int top, int width, int height) {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

// Whole pixels, the nearest one, halves up (for twips not below zero).
constexpr int TwipsToPixelsRounded(double twips) { return static_cast<int>(twips / kTwipsPerPixel + 0.5); }

// Pixels with their fraction, for painting at sub-pixel precision.
constexpr double TwipsToPixelsExact(double twips) { return twips / kTwipsPerPixel; }

// A place on the screen (pixels, fraction kept) in twips.
constexpr double PixelsToTwips(double pixels) { return pixels * kTwipsPerPixel; }

}  // namespace Drawing
