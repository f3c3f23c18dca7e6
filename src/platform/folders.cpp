/*
 * Builds the paths of Tidewell's folders from a few roots that may be unknown. Each function
 * settles that case in its own way: with a fallback path, an error or an empty result. The search
 * for resources starts from the program's own place instead, and looks at the disk.
 */
#include "platform/folders.h"

#include "base/product.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/system.h"

namespace tw::platform {
std::optional<Path> folder_from_env(std::string_view variable) {
    const auto value = non_blank_env(variable);
    if (!value) return std::nullopt;
    return to_path(*value);
}

Path gateway_state_dir() {
    const auto root = roaming_root();
    // Without a root, this is ".tidewell" in the working directory at the time of the call.
    return absolute_path(root ? *root / to_path(product::kName) : Path(".tidewell"));
}

Result<Path> temporary_dir() {
    std::error_code error;
    auto folder = std::filesystem::temp_directory_path(error);
    if (error) return fail(error.message());
    return folder;
}

Path gateway_extensions_dir() {
    return gateway_state_dir() / "extensions";
}

Path chat_json_path() {
    return gateway_state_dir() / "chat.json";
}

std::optional<Path> system_vavorodo_config_path() {
    const auto root = roaming_root();
    if (!root) return std::nullopt;
    return *root / "vavorodo" / "vavorodo.json";
}

Result<Path> app_data_dir() {
    const auto root = data_root();
    if (!root) return fail("the user's home folder is unknown");
    return *root / to_path(product::kIdentifier);
}

Result<Path> local_app_data_dir() {
    const auto root = local_data_root();
    if (!root) return fail("the user's home folder is unknown");
    return *root / to_path(product::kIdentifier);
}

Path tasks_dir() {
    // `gateway_state_dir` yields a path even without a root, so no error is left to report.
    return app_data_dir().value_or(gateway_state_dir()) / "tasks";
}

std::optional<Path> resources_beside(const Path& executable) {
    // For "/opt/app/bin/x" this looks in "/opt/app/bin", "/opt/app", "/opt" and "/". An unrelated
    // `resources` folder on the way up does not match, because the script must be in it.
    for (Path folder = executable.parent_path();; folder = folder.parent_path()) {
        if (is_file(folder / "resources" / to_path(kGatewayScript))) return folder / "resources";
        // A root is its own parent, as is an empty path, so the climb ends there, after that
        // folder was checked too.
        if (folder == folder.parent_path()) break;
    }
    // The packages ship without the gateway, whose files the user adds: there are still icons and the plugin to find,
    // and a place to name for those files, which the working folder is not.
    const auto folder = executable.parent_path();
    // With no script to identify it, a folder counts only this close to the program: for
    // "/usr/bin/x", "/usr/bin/resources" and then "/usr/resources".
    for (const auto& candidate : {folder / "resources", folder.parent_path() / "resources"}) {
        if (is_folder(candidate)) return candidate;
    }
    return std::nullopt;
}

Path resolve_resources_dir() {
    if (const auto given = get_env(kResourcesVariable)) return to_path(*given);
    const auto executable = current_executable();
    // When the program's own path cannot be found, the result is the same as when no folder is
    // found near it.
    return (executable ? resources_beside(*executable) : std::nullopt).value_or("resources");
}

}  // namespace tw::platform
