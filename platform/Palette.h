#pragma once
// The colours the windows share, as Windows colour values 0x00BBGGRR (the
// form grid cells and drawing surfaces take them in), and the one turning
// of such a value into a QColor.

#include <QColor>

#include <cstdint>

class QWidget;

namespace Palette {

// The light colours of window backgrounds, buttons and grid rows.
constexpr std::uint32_t kLightGrey = 0xE0E0E0;    // red 224, green 224, blue 224: windows and frames
constexpr std::uint32_t kLightGreen = 0xC0FFC0;   // red 192, green 255, blue 192
constexpr std::uint32_t kLightRed = 0xC0C0FF;     // red 255, green 192, blue 192 (pink)
constexpr std::uint32_t kLightYellow = 0xC0FFFF;  // red 255, green 255, blue 192
constexpr std::uint32_t kLightCyan = 0xFFFFC0;    // red 192, green 255, blue 255
constexpr std::uint32_t kLightBlue = 0xFFC0C0;    // red 192, green 192, blue 255

// The mid blue of title labels, the control-delay lines and the average.
constexpr std::uint32_t kMidBlue = 0xC08000;  // red 0, green 128, blue 192

// 0x00BBGGRR -> QColor.
inline QColor ColourFromBgr(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// Fills the widget's background (its Window colour) with bgr.
void FillBackground(QWidget* widget, std::uint32_t bgr);

}  // namespace Palette
