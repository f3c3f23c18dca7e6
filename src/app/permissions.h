#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

/// Who may call what. Rights follow the origin of the calling document, compared whole.
namespace tw::app {

/// Where the web UI is served from: the embedded assets, or the development server in a development build.
std::string_view web_ui_origin();

/// Where the gateway's chat page comes from.
std::vector<std::string> gateway_origins();

/// The origins whose documents may listen to events.
std::vector<std::string> event_audience();

/// The permissions that exist: for each command "allow-" and its name in kebab form, and "default" for all of them.
using PermissionManifest = std::map<std::string, std::vector<std::string_view>, std::less<>>;

PermissionManifest build_manifest(const std::vector<std::string_view>& commands);

/// The capabilities, resolved against a manifest.
class Permissions {
public:
    explicit Permissions(const PermissionManifest& manifest);

    [[nodiscard]] bool allows(std::string_view origin, std::string_view command) const;

private:
    std::map<std::string, std::set<std::string_view>, std::less<>> commands_by_origin_;
};

}  // namespace tw::app
