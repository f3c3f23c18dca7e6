#include "platform/desktop.h"

#include "platform/windows/win32.h"

namespace tw::platform {

std::optional<ScreenArea> work_area() {
    RECT area{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) return std::nullopt;
    // This program is aware of the screen's scale, and so gets pixels; the browser's bounds are in units of 1/96 inch.
    const auto dpi = static_cast<int>(GetDpiForSystem());
    const auto scaled = [dpi](LONG pixels) { return MulDiv(pixels, USER_DEFAULT_SCREEN_DPI, dpi > 0 ? dpi : 96); };
    return ScreenArea{.left = scaled(area.left),
                      .top = scaled(area.top),
                      .width = scaled(area.right - area.left),
                      .height = scaled(area.bottom - area.top)};
}

std::unique_ptr<ColorSchemeWatch> ColorSchemeWatch::start(std::function<void(bool prefers_dark)> /*on_change*/) {
    return nullptr;
}

}  // namespace tw::platform
