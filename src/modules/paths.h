#pragma once

#include <string>
#include <string_view>

#include "platform/path.h"

/// Tests for the file names that a module brings with it.
namespace tw::modules {

/// Whether `name`, joined to a folder, names an entry of that folder on every system.
bool is_plain_name(std::string_view name);

bool has_parent_step(const Path& path);

/// Whether `path` is `folder` or lies below it. Both must be canonical.
bool lies_within(const Path& path, const Path& folder);

/// A path for a message: always valid UTF-8.
std::string display(const Path& path);

}  // namespace tw::modules
