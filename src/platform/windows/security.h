#pragma once

#include "platform/path.h"
#include "platform/windows/win32.h"

namespace tw::platform {

/// Who may use a file or folder. When null, a new one inherits that from its folder.
using Permissions = LocalMemory<void>;

/// The user and the system, and nobody through inheritance. A folder hands this on to what is made in it.
Result<Permissions> owner_only_permissions();

/// Null when `path` does not exist, or its file system keeps none.
Permissions permissions_of(const Path& path);

Result<void> set_permissions(const Path& path, const Permissions& permissions);

}  // namespace tw::platform
