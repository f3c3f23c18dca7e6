#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/system.h"

/// Rules for paths as text. None of them looks at the disk, so each system's form runs on every system.
namespace tw::tools {

/// "/" on Linux, "/" and "\" on Windows.
std::string_view path_separators(platform::System system);

/// Whether `text` begins like "C:\" or "C:/".
bool starts_with_drive(std::string_view text);

/// Turns the other system's spelling of a drive into this one's: "/mnt/c/x" on Windows, "C:\x" on Linux.
std::string map_drive(std::string_view text, platform::System system);

bool is_absolute(std::string_view text, platform::System system);

/// Whether `path` is `root` or lies under it. Whole components are compared, all but a drive letter exactly.
bool is_inside(std::string_view path, std::string_view root, platform::System system);

/// On Windows, that every name below the drive or share of the absolute `path` is one that Windows keeps as it stands
/// (`platform::check_windows_name`); "." and ".." are steps, and pass.
Result<void> check_names(std::string_view path, platform::System system);

/// Whether a word of a command line should be taken for a path.
bool looks_like_path(std::string_view token);

}  // namespace tw::tools
