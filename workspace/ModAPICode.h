#pragma once
// modAPICode: the display measurements the windows lay themselves out by.

#include <cstdint>

namespace modAPICode {

// Bits per pixel, width and height of the primary screen in pixels, and
// whether it runs at 96 dots per inch ("small fonts").
void GetDisplaySettings(std::int32_t& bitsPerPixel, std::int32_t& width, std::int32_t& height,
                        bool& smallFonts);

// Stores the screen width in modMain::ScreenWidthPixels.
void GetScreenWidth();

}  // namespace modAPICode
