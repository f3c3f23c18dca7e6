#pragma once

#include <cstdint>
#include <string_view>

#include "base/build_info.h"

namespace tw::product {

inline constexpr std::string_view kName = "Tidewell";

/// Names the application data folder and the application's entries in the credential store.
inline constexpr std::string_view kIdentifier = "com.velmoracloud.tidewell";

/// What the Windows taskbar knows Tidewell's window and its Start menu shortcut by, so that both are one button.
/// scripts/msi reads it from here.
inline constexpr std::string_view kAppUserModelId = "Velmora.Tidewell";

/// Where the web UI's documents come from: on WebKitGTK, and in the window of a Chromium-family browser.
inline constexpr std::string_view kWebUiOrigin = "tidewell://localhost";
inline constexpr std::string_view kBrowserWebUiOrigin = "https://tidewell.localhost";
inline constexpr std::string_view kDevServerOrigin = "http://localhost:1420";

inline constexpr std::uint16_t kGatewayPort = 28789;

}  // namespace tw::product
