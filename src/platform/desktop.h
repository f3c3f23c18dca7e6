#pragma once

#include <functional>
#include <memory>
#include <optional>

/// What the desktop tells a program that has no window toolkit of its own, as the browser's window has none.
namespace tw::platform {

/// A rectangle of the screen, in the browser's units of 1/96 inch, which are pixels where the screen is not scaled.
struct ScreenArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

/// The main screen's work area, without the task bar, where the system tells it without a window of its own: on
/// Windows. None elsewhere, where the browser is asked instead.
std::optional<ScreenArea> work_area();

/// Follows the desktop's choice of light or dark, for as long as it lives.
class ColorSchemeWatch {
public:
    /// `on_change` is told whether dark is preferred at once and after each change, on a thread of the watch. None
    /// where the desktop has no such setting (GSettings' `color-scheme` on Linux), and on Windows, where the browser
    /// follows the system's own.
    static std::unique_ptr<ColorSchemeWatch> start(std::function<void(bool prefers_dark)> on_change);

    virtual ~ColorSchemeWatch() = default;
};

}  // namespace tw::platform
