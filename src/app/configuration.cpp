#include "app/configuration.h"

#include "app/permissions.h"
#include "base/product.h"
#include "platform/folders.h"

namespace tw::app {

std::string content_security_policy() {
    return fmt::format(
        "default-src 'self' {gateway}; "
        "script-src 'self' {gateway}; "
        "style-src 'self' {gateway} 'unsafe-inline'; "
        "img-src 'self' data: {gateway}; "
        "font-src 'self' data: {gateway}; "
        "connect-src {site} 'self' {gateway} {sockets} ipc: https://ipc.localhost {cloud} https://ollama.com; "
        "frame-src {gateway}; "
        "object-src 'none'; "
        "base-uri 'self'; "
        "frame-ancestors 'none';",
        fmt::arg("gateway", fmt::format("http://127.0.0.1:{0} http://localhost:{0}", product::kGatewayPort)),
        fmt::arg("sockets", fmt::format("ws://127.0.0.1:{0} ws://localhost:{0}", product::kGatewayPort)),
        fmt::arg("site", product::kSiteRoot),
        fmt::arg("cloud", product::kCloudRoot));
}

shell::WindowOptions main_window_options(const Path& resources) {
    return {
        .title = std::string(product::kName),
        .width = 1200,
        .height = 820,
        .min_width = 800,
        .min_height = 560,
        .start_url = fmt::format("{}/{}", web_ui_origin(), product::kUsesDevServer ? "" : "index.html"),
        .content_security_policy = content_security_policy(),
        // Never in the roaming folder, which would carry the browser's caches from machine to machine.
        .data_dir = platform::local_app_data_dir().value_or(platform::gateway_state_dir()) / "webview",
        .icon_candidates = {resources / "icons" / "icon.png",
                            resources / "icons" / "icon.ico",
                            resources / "icon.png",
                            resources / "icon.ico"},
        .clear_service_workers_of = gateway_origins(),
    };
}

}  // namespace tw::app
