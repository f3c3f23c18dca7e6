#pragma once

#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/path.h"
#include "platform/system.h"

/// Keeps the agent's tools and the web UI's file browser inside the user's own folders. The environment and the disk
/// are read afresh by every call, and nothing is changed.
namespace tw::tools {

/// How an error shows a path: as it is (to the user), or in the form of `escaped_path` (to the agent).
enum class Quoting { Plain, Escaped };

/// The one allowed folder that is Tidewell's own. It is not the gateway's workspace, and need not exist.
Path local_workspace_root(platform::System system = platform::kSystem);

/// Documents, Desktop, Downloads and the workspace root. On Windows the first three come once with each separator.
std::vector<Path> allowed_roots(platform::System system = platform::kSystem);

/// The absolute path that `text` names, in either system's spelling of a drive. Links and ".." are left as they are.
Result<Path> normalize_user_path(std::string_view text, Quoting quoting);

/// Succeeds when `path`, a result of `normalize_user_path`, leads to a place under one of the roots. It need not exist,
/// but where it leads must be certain: a dangling link, or a ".." after a missing folder, is refused, and so is an
/// entry that the system cannot resolve. On Windows each of its names must be one that Windows keeps as it stands.
Result<void> assert_path_allowed(const Path& path, Quoting quoting);

/// Both steps: the normalized path, when it is allowed.
Result<Path> allowed_path(std::string_view text, Quoting quoting);

}  // namespace tw::tools
