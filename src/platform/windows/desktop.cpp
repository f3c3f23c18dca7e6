#include "platform/desktop.h"

#include "platform/windows/win32.h"

namespace tw::platform {

std::optional<ScreenArea> work_area() {
    RECT area{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) return std::nullopt;
    return ScreenArea{
        .left = area.left, .top = area.top, .width = area.right - area.left, .height = area.bottom - area.top};
}

std::unique_ptr<ColorSchemeWatch> ColorSchemeWatch::start(std::function<void(bool prefers_dark)> /*on_change*/) {
    return nullptr;
}

}  // namespace tw::platform
