#include "gateway/navigator.h"

#include <thread>

#include "base/record.h"
#include "gateway/probe.h"
#include "net/url.h"
#include "platform/log.h"
#include "platform/ports.h"

namespace tw::gateway {
namespace {

using namespace std::chrono_literals;
using platform::log_line;
using platform::print_error;

constexpr int kChatAttempts = 6;

std::string in_quotes(const std::string& text) {
    return json::compact(text);
}

std::string without_fragment(const std::string& url) {
    return url.substr(0, url.find('#'));
}

bool is_dashboard_url(std::string_view url, std::string_view web_ui_origin) {
    return url == "about:blank" || url.starts_with(web_ui_origin) || url.starts_with("http://localhost") ||
           url.starts_with("https://localhost");
}

}  // namespace

/// The words in which one command reports on its navigation.
struct Navigator::Route {
    std::string_view command;
    std::string_view url_name;
    std::string_view without_window;
    std::string_view on_failure;
    std::string_view missing_window_note;  ///< Follows the log line when there is no window.
};

Navigator::Navigator(WindowControl window, std::uint16_t port, Duration retry_pause)
    : window_(std::move(window)), port_(port), retry_pause_(retry_pause) {}

Result<std::string> Navigator::open_chat_in_main_window() const {
    constexpr Route kRoute{"vavorodo_open_window",
                           "chat_url",
                           "cannot navigate to chat.                  Please restart Tidewell.",
                           "could not navigate to chat window",
                           " — this should never happen"};
    // A new address each time, so that the page of an earlier gateway is never taken from the cache.
    const auto cache_buster = unix_millis();
    const auto url = fmt::format("{}?v={}", gateway_url(port_), cache_buster);
    log_line("{}: cache_buster v={}, chat_url={}", kRoute.command, cache_buster, url);

    TW_CHECK(await_chat_page());
    check_assets();
    TW_CHECK(show(kRoute, url));
    print_error("[tidewell] vavorodo-chat: navigated main window → {}", url);
    log_line("{}: navigated main window to {} (rc13 — no second webview)", kRoute.command, url);
    return "navigated";
}

Result<void> Navigator::back_to_dashboard() const {
    constexpr Route kRoute{"vavorodo_back_to_dashboard",
                           "dashboard URL",
                           "cannot return to dashboard.",
                           "could not navigate back to dashboard"};
    const auto url = dashboard_url(kRoute);
    TW_CHECK(show(kRoute, url));
    log_line("{}: navigated main window back to {}", kRoute.command, url);
    return {};
}

Result<void> Navigator::open_overlay(const std::string& key) {
    constexpr Route kRoute{"tw_open_overlay", "target URL", "cannot open overlay.", "could not navigate to overlay"};
    if (key != "secrets" && key != "attach") {
        constexpr std::string_view kAllowed = R"(["secrets", "attach"])";
        log_line("{}: rejected unknown overlay_key {} (allowed: {})", kRoute.command, in_quotes(key), kAllowed);
        return fail("{}: unknown overlay_key {}; allowed: {}", kRoute.command, in_quotes(key), kAllowed);
    }
    remember_current_page();
    const auto url = without_fragment(dashboard_url(kRoute)) + "#twAutoOpen=" + key;
    TW_CHECK(show(kRoute, url));
    log_line("{}: navigated main window to {}", kRoute.command, url);
    return {};
}

Result<void> Navigator::close_overlay() {
    constexpr Route kRoute{"tw_close_overlay", "return URL", "cannot close overlay.", "could not close overlay"};
    auto return_url = overlay_return_url_.exchange(std::nullopt);
    if (!return_url) {
        return_url = dashboard_url(kRoute);
        log_line("{}: no return URL stashed; falling back to dashboard {}", kRoute.command, in_quotes(*return_url));
    }
    const auto url = without_fragment(*return_url);
    TW_CHECK(show(kRoute, url));
    log_line("{}: navigated main window back to {}", kRoute.command, url);
    return {};
}

Result<void> Navigator::await_chat_page() const {
    if (const auto connected = platform::probe_loopback_port(port_, 500ms); !connected) {
        print_error("[tidewell] vavorodo-chat: gateway NOT reachable: {}", connected.error());
        return fail("VavoRodo gateway is not responding on port {}.                  Try logging out and back in. ({})",
                    port_,
                    connected.error());
    }
    print_error("[tidewell] vavorodo-chat: gateway port {} reachable", port_);

    std::string failure;
    for (int attempt = 1; attempt <= kChatAttempts; ++attempt) {
        if (attempt > 1) std::this_thread::sleep_for(retry_pause_);
        const auto status = probe_gateway_http(gateway_url(port_), 2s);
        if (status) {
            print_error("[tidewell] vavorodo-chat: gateway HTTP / returned {} (attempt {})", *status, attempt);
            return {};
        }
        failure = fmt::format("attempt {}: {}", attempt, status.error());
        print_error("[tidewell] vavorodo-chat: gateway HTTP check failed: {}", failure);
    }
    return fail(
        "VavoRodo gateway is still initializing (this can happen when              your NIMBRA login updates settings "
        "right at startup). Please              wait 2 seconds and click VavoRodo again. ({})",
        failure);
}

void Navigator::check_assets() const {
    const auto status = probe_gateway_http(gateway_url(port_) + "assets/", 800ms);
    if (status) {
        log_line("vavorodo-chat: /assets/ probe HTTP {} (Lesson 479 — static root wired up)", *status);
        return;
    }
    log_line(
        "vavorodo-chat: /assets/ probe FAILED ({}); the vavorodo dist/                  bundle appears broken — "
        "dynamic imports will 404 in the webview.                  (Lesson 479 — user needs bundled-asset reinstall.)",
        status.error());
    print_error(
        "[tidewell] vavorodo-chat WARNING: /assets/ probe failed ({});                  chat UI will likely render "
        "blank. See tidewell.log for details.",
        status.error());
}

void Navigator::remember_current_page() {
    const auto url = window_.current_url();
    if (!url) {
        log_line("tw_open_overlay: window.url() returned Err: {} (no return URL stashed)", url.error());
    } else if (is_dashboard_url(*url, window_.web_ui_origin)) {
        log_line("tw_open_overlay: skip stash for already-dashboard URL {}", in_quotes(*url));
    } else {
        overlay_return_url_.exchange(*url);
        log_line("tw_open_overlay: stashed return_url = {}", in_quotes(*url));
    }
}

std::string Navigator::dashboard_url(const Route& route) const {
    if (auto url = window_.dashboard_url()) return *url;
    auto fallback = fmt::format("{}/", window_.web_ui_origin);
    log_line("{}: AppState URL was None, using fallback {}", route.command, in_quotes(fallback));
    return fallback;
}

Result<void> Navigator::show(const Route& route, const std::string& url) const {
    if (!window_.is_open()) {
        log_line("{}: main window \"main\" not found{}", route.command, route.missing_window_note);
        return fail("Tidewell main window not found; {}", route.without_window);
    }
    if (const auto parsed = net::parse_url(url); !parsed) {
        auto message = fmt::format("invalid {} {}: {}", route.url_name, in_quotes(url), parsed.error());
        log_line("{}: {}", route.command, message);
        return fail(std::move(message));
    }
    const auto shown = window_.show(url);
    if (!shown) log_line("{}: main_window.navigate() failed: {}", route.command, shown.error());
    return context(shown, route.on_failure);
}

}  // namespace tw::gateway
