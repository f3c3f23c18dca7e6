#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/path.h"

namespace tw::shell::chromium {

/// The browser gives an app window its page's icon, so the window's icon is served as the web UI's.
struct WindowIcon {
    std::string_view content_type;
    std::string bytes;
};

/// The first of `candidates` that is a PNG or ICO file; none when none is.
std::optional<WindowIcon> first_icon(std::span<const Path> candidates);

}  // namespace tw::shell::chromium
