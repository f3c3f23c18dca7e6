/*
 * Decides which commands a page may call, by the origin it came from. `build_manifest` turns the
 * command list into named permissions, the `Permissions` constructor resolves these once into a
 * set of commands for each origin, and `allows` only looks up that result. The web UI gets the
 * "default" permission, the gateway's origins just the fixed list below.
 */
#include "app/permissions.h"

#include <array>

#include "base/product.h"
#include "base/text.h"
#include "shell/backend.h"

namespace tw::app {
namespace {

/// The chat page belongs to another program, and shows what a language model wrote. This is all that it may do.
constexpr std::array kGatewayPagePermissions = {
    "allow-back-to-dashboard",
    "allow-tw-open-overlay",
    "allow-tw-close-overlay",
    "allow-tw-module-list",
    "allow-tw-module-call",
    "allow-tw-module-install-local",
    "allow-tw-module-install-url",
    "allow-tw-module-uninstall",
    "allow-tw-list-installed-modules",
    "allow-tw-run-module",
    "allow-tw-list-tools",
    "allow-tw-voice-native-capture",
    // The shell's default operations.
    "allow-app.identifier",
    "allow-app.name",
    "allow-app.version",
    "allow-event.emit",
    "allow-event.emit-to",
    "allow-event.listen",
    "allow-event.unlisten",
};

}  // namespace

std::vector<std::string> gateway_origins() {
    const auto port = std::to_string(product::kGatewayPort);
    // Origins are compared as text, so the two spellings of the loopback host need an entry each.
    return {"http://127.0.0.1:" + port, "http://localhost:" + port};
}

std::string_view web_ui_origin() {
    if (product::kUsesDevServer) return product::kDevServerOrigin;
    // An unknown backend never opens a window, so its origin does not matter.
    return shell::web_ui_origin(shell::window_backend().value_or(shell::Backend::WebKit));
}

std::vector<std::string> event_audience() {
    auto origins = gateway_origins();
    origins.emplace_back(web_ui_origin());
    return origins;
}

PermissionManifest build_manifest(const std::vector<std::string_view>& commands) {
    // The second name does not follow from its command's, so the loop below could not produce it.
    PermissionManifest manifest = {{"default", commands}, {"allow-back-to-dashboard", {"vavorodo_back_to_dashboard"}}};
    for (const auto command : commands) {
        // `tw_module_call` becomes `allow-tw-module-call`; a dot stays, as in `allow-app.name`.
        manifest["allow-" + replace_all(command, "_", "-")] = {command};
    }
    return manifest;
}

Permissions::Permissions(const PermissionManifest& manifest) {
    const auto grant = [&](const std::string& origin, std::string_view permission) {
        const auto entry = manifest.find(permission);
        // A name that the manifest lacks grants nothing, without an error. The sets hold views, so
        // the characters of the command names must outlive this object.
        if (entry != manifest.end()) commands_by_origin_[origin].insert(entry->second.begin(), entry->second.end());
    };
    grant(std::string(web_ui_origin()), "default");
    for (const auto& origin : gateway_origins()) {
        for (const auto* permission : kGatewayPagePermissions) {
            grant(origin, permission);
        }
    }
}

bool Permissions::allows(std::string_view origin, std::string_view command) const {
    const auto granted = commands_by_origin_.find(origin);
    // An origin without an entry is refused every command.
    return granted != commands_by_origin_.end() && granted->second.contains(command);
}

}  // namespace tw::app
