#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/guarded.h"
#include "base/product.h"
#include "base/result.h"
#include "base/time.h"

namespace tw::gateway {

/// What navigation needs of the main window. Each is called from any thread and returns promptly.
struct WindowControl {
    std::function<bool()> is_open;
    std::function<Result<std::string>()> current_url;
    /// The address that the web UI was first shown at, once there is one.
    std::function<std::optional<std::string>()> dashboard_url;
    /// Goes to the address and brings the window to the front.
    std::function<Result<void>(const std::string& url)> show;
    /// Where the web UI's documents come from, which depends on what draws the window.
    std::string web_ui_origin = std::string(product::kWebUiOrigin);
};

/// Moves the one window between the dashboard, its overlays and the gateway's chat page.
class Navigator {
public:
    explicit Navigator(WindowControl window,
                       std::uint16_t port = product::kGatewayPort,
                       Duration retry_pause = std::chrono::milliseconds(500));

    /// Shows the chat page once the gateway answers, which may take some seconds. Returns "navigated".
    Result<std::string> open_chat_in_main_window() const;

    Result<void> back_to_dashboard() const;

    /// Shows the dashboard with the overlay "secrets" or "attach" open, and remembers the page that was left for it.
    Result<void> open_overlay(const std::string& key);

    /// Returns to the remembered page, or to the dashboard.
    Result<void> close_overlay();

private:
    struct Route;

    Result<void> await_chat_page() const;
    void check_assets() const;
    void remember_current_page();
    [[nodiscard]] std::string dashboard_url(const Route& route) const;
    Result<void> show(const Route& route, const std::string& url) const;

    WindowControl window_;
    std::uint16_t port_;
    Duration retry_pause_;
    Guarded<std::optional<std::string>> overlay_return_url_;
};

}  // namespace tw::gateway
