/*
 * Finds the user's folders through environment variables; for the two application data folders it
 * asks the shell when the variable yields nothing.
 */
#include "platform/folders.h"

#include <shlobj.h>

namespace tw::platform {
namespace {

std::optional<Path> known_folder(const KNOWNFOLDERID& id) {
    wchar_t* text = nullptr;
    std::optional<Path> folder;
    // With DONT_VERIFY the path comes back even if the folder does not exist.
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &text))) folder = text;
    // Needed after a failure too; a null pointer is accepted.
    CoTaskMemFree(text);
    return folder;
}

}  // namespace

std::optional<Path> home_dir() {
    return folder_from_env("USERPROFILE");
}

std::optional<Path> roaming_root() {
    return folder_from_env("APPDATA");
}

std::optional<Path> data_root() {
    if (auto folder = roaming_root()) return folder;
    return known_folder(FOLDERID_RoamingAppData);
}

std::optional<Path> local_data_root() {
    if (auto folder = folder_from_env("LOCALAPPDATA")) return folder;
    return known_folder(FOLDERID_LocalAppData);
}

}  // namespace tw::platform
