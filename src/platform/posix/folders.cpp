#include "platform/folders.h"

#include "platform/environment.h"

namespace tw::platform {
namespace {

std::optional<Path> folder_from(std::string_view variable) {
    const auto value = non_blank_env(variable);
    if (!value) return std::nullopt;
    return to_path(*value);
}

std::optional<Path> xdg_folder(std::string_view variable, const Path& below_home) {
    if (auto folder = folder_from(variable)) return folder;
    if (const auto home = home_dir()) return *home / below_home;
    return std::nullopt;
}

}  // namespace

std::optional<Path> home_dir() {
    return folder_from("HOME");
}

std::optional<Path> roaming_root() {
    if (auto folder = folder_from("APPDATA")) return folder;
    return xdg_folder("XDG_CONFIG_HOME", ".config");
}

std::optional<Path> data_root() {
    return xdg_folder("XDG_DATA_HOME", ".local/share");
}

}  // namespace tw::platform
