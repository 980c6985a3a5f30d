/*
 * Reads the primary display's settings from Environment, casting each number to std::int32_t for
 * the callers, and copies the screen width into modMain's shared state.
 */
#include "workspace/ModAPICode.h"

#include "platform/Environment.h"
#include "workspace/ModMain.h"

namespace modAPICode {

void GetDisplaySettings(std::int32_t& bitsPerPixel, std::int32_t& width, std::int32_t& height,
                        bool& smallFonts) {
    const Environment::DisplaySettings d = Environment::GetDisplay();
    bitsPerPixel = static_cast<std::int32_t>(d.bitsPerPixel);
    width = static_cast<std::int32_t>(d.width);
    height = static_cast<std::int32_t>(d.height);
    smallFonts = d.smallFonts;
}

void GetScreenWidth() {
    std::int32_t bits = 0, width = 0, height = 0;
    bool small = false;
    // The bit depth, height and font flag are fetched but dropped; only the width is kept.
    GetDisplaySettings(bits, width, height, small);
    modMain::ScreenWidthPixels = width;
}

}  // namespace modAPICode
