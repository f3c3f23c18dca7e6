#include "tools/path_rules.h"

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "platform/windows_syntax.h"

namespace tw::tools {
namespace {

using platform::System;

constexpr std::string_view kMounts = "/mnt/";
constexpr std::size_t kMountedDriveSize = 7;  // "/mnt/c/"

bool starts_with_mounted_drive(std::string_view text) {
    return text.size() >= kMountedDriveSize && text.starts_with(kMounts) && text[kMountedDriveSize - 1] == '/';
}

std::string with_slashes(std::string_view text) {
    return replace_all(text, "\\", "/");
}

/// "\\server\share", or a device or verbatim path.
bool starts_with_share(std::string_view text) {
    const auto path = with_slashes(text);
    if (!path.starts_with("//")) return false;
    const auto names = split(std::string_view(path).substr(2), '/');
    return names.size() >= 2 && !names[0].empty() && !names[1].empty();
}

/// `path` has slashes only. An absolute one keeps an empty first component, and so never equals a relative one.
std::vector<std::string_view> components(std::string_view path) {
    auto names = split(path, '/');
    const auto is_filler = [](std::string_view name) { return name.empty() || name == "."; };
    names.erase(std::remove_if(names.begin() + 1, names.end(), is_filler), names.end());
    return names;
}

/// The names of `path`, which has slashes only, after its drive or share, in either's verbatim form too.
std::vector<std::string_view> names_below_root(std::string_view path) {
    std::size_t root_names = 0;
    if (path.starts_with("//?/") || path.starts_with("//./")) {
        path.remove_prefix(4);
        root_names = equals_ignoring_case(path.substr(0, 4), "UNC/") ? 3 : 1;
    } else if (path.starts_with("//")) {
        path.remove_prefix(2);
        root_names = 2;
    } else if (starts_with_drive(path)) {
        root_names = 1;
    }
    auto names = split(path, '/');
    names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(std::min(root_names, names.size())));
    return names;
}

std::string comparable(std::string_view text, System system) {
    if (system == System::Linux) return std::string(text);
    const std::size_t drive_size = starts_with_drive(text) ? 1 : 0;
    return ascii_upper(text.substr(0, drive_size)) + with_slashes(text.substr(drive_size));
}

}  // namespace

std::string_view path_separators(System system) {
    return system == System::Windows ? "/\\" : "/";
}

bool starts_with_drive(std::string_view text) {
    return text.size() >= 3 && is_ascii_letter(text[0]) && text[1] == ':' && (text[2] == '\\' || text[2] == '/');
}

std::string map_drive(std::string_view text, System system) {
    if (system == System::Windows && starts_with_mounted_drive(text)) {
        return fmt::format("{}:\\{}",
                           ascii_upper(text.substr(kMounts.size(), 1)),
                           replace_all(text.substr(kMountedDriveSize), "/", "\\"));
    }
    if (system == System::Linux && text.size() >= 2 && text[1] == ':') {
        const auto rest = text.substr(std::min(text.find_first_not_of('\\', 2), text.size()));
        return fmt::format("{}{}/{}", kMounts, ascii_lower(text.substr(0, 1)), with_slashes(rest));
    }
    return std::string(text);
}

bool is_absolute(std::string_view text, System system) {
    return system == System::Windows ? starts_with_drive(text) || starts_with_share(text) : text.starts_with('/');
}

bool is_inside(std::string_view path, std::string_view root, System system) {
    const auto path_text = comparable(path, system);
    const auto root_text = comparable(root, system);
    const auto root_names = components(root_text);
    const auto path_names = components(path_text);
    return std::ranges::mismatch(root_names, path_names).in1 == root_names.end();
}

Result<void> check_names(std::string_view path, System system) {
    if (system == System::Linux) return {};
    const auto slashed = with_slashes(path);
    for (const auto name : names_below_root(slashed)) {
        // An empty name is a doubled or a final separator, which Windows reads as one.
        if (name.empty() || name == "." || name == "..") continue;
        TW_CHECK(platform::check_windows_name(name));
    }
    return {};
}

bool looks_like_path(std::string_view token) {
    if (token.size() < 2) return false;
    const auto text = trim(token);
    if (starts_with_drive(text) || text.starts_with("~/") || text == "~") return true;
    if (text.size() >= kMountedDriveSize && text.starts_with(kMounts)) return starts_with_mounted_drive(text);
    return text.starts_with('/') && (contains(text, ".") || text.ends_with('/'));
}

}  // namespace tw::tools
