#pragma once

#include <optional>
#include <string_view>

#include "base/result.h"
#include "platform/path.h"

/// Where Tidewell's files lie. Each call reads the environment afresh, and none creates anything.
namespace tw::platform {

inline constexpr std::string_view kResourcesVariable = "TIDEWELL_RESOURCE_DIR";

/// The gateway's start script, whose presence marks a resources folder.
inline constexpr std::string_view kGatewayScript = "tidewell-gateway.mjs";

/// The folder that an environment variable names, unless it is blank.
std::optional<Path> folder_from_env(std::string_view variable);

/// `HOME`; on Windows `USERPROFILE`.
std::optional<Path> home_dir();

/// The user's roaming folder: `APPDATA`, else on Linux `XDG_CONFIG_HOME` or "~/.config".
std::optional<Path> roaming_root();

/// The user's folder for application data: on Linux `XDG_DATA_HOME` or "~/.local/share", on Windows the roaming one.
std::optional<Path> data_root();

/// The user's folder for data that stays on this machine: on Windows `LOCALAPPDATA`, elsewhere `data_root`.
std::optional<Path> local_data_root();

/// "Tidewell" in the roaming folder, which is also the gateway's state folder. Always absolute, because the desktop
/// and the launcher must agree on it whatever their working directories.
Path gateway_state_dir();
Path gateway_extensions_dir();
Path chat_json_path();

/// The configuration of a gateway that the user installed separately. Tidewell only ever reads it.
std::optional<Path> system_vavorodo_config_path();

/// Holds secrets, modules, tasks, the pairing identity and the workspace cursor.
Result<Path> app_data_dir();

/// The same folder under the local one, for what need not follow the user, such as the browser's caches.
Result<Path> local_app_data_dir();

/// "tasks" in the application data folder, or in the gateway's state folder when there is none.
Path tasks_dir();

/// What ships beside the programs: the folder that the variable names, else what `resources_beside` finds for this
/// program, else "resources" in the working folder. The folder need not exist.
Path resolve_resources_dir();

/// The system's folder for temporary files, in which `TemporaryFolder::create` makes its folders.
Result<Path> temporary_dir();

/// The first `resources` folder that holds the gateway's script, in the folder of `executable` or above it; else a
/// `resources` folder beside `executable` or one level up, as a package installs it.
std::optional<Path> resources_beside(const Path& executable);

}  // namespace tw::platform
