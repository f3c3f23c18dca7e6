/*
 * Resolves the user's base folders from the environment: the XDG variable is tried first, then a
 * default below HOME, and without either the result is nullopt.
 */
#include "platform/folders.h"

namespace tw::platform {
namespace {

std::optional<Path> xdg_folder(std::string_view variable, const Path& below_home) {
    if (auto folder = folder_from_env(variable)) return folder;
    if (const auto home = home_dir()) return *home / below_home;
    return std::nullopt;
}

}  // namespace

std::optional<Path> home_dir() {
    return folder_from_env("HOME");
}

std::optional<Path> roaming_root() {
    // APPDATA is tried first, even here, ahead of XDG_CONFIG_HOME and .config.
    if (auto folder = folder_from_env("APPDATA")) return folder;
    return xdg_folder("XDG_CONFIG_HOME", ".config");
}

std::optional<Path> data_root() {
    return xdg_folder("XDG_DATA_HOME", ".local/share");
}

std::optional<Path> local_data_root() {
    return data_root();
}

}  // namespace tw::platform
