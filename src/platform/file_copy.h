#pragma once

#include <cstdint>
#include <string_view>

#include "base/function_ref.h"
#include "base/result.h"
#include "platform/path.h"

/// What it takes to copy, unpack and check a tree of files. An error is the system's own text.
namespace tw::platform {

/// Hands a regular file of any size to `take`, 8 KiB at a time.
Result<void> read_in_pieces(const Path& file, FunctionRef<void(std::string_view)> take);

/// Copies a regular file with its permissions. Nothing may exist at `to`.
Result<void> copy_regular_file(const Path& from, const Path& to);

/// Copies a folder's files and folders, with their permissions, to `to`, which is created. Links are left out.
Result<void> copy_tree(const Path& from, const Path& to);

Result<void> make_hard_link(const Path& existing, const Path& link);
Result<void> make_symbolic_link(const Path& target, const Path& link);

/// As `make_symbolic_link`, but false, with nothing made, where the system lets this user make no symbolic link: on
/// Windows, a user without Developer Mode or an administrator's rights.
Result<bool> make_symbolic_link_if_allowed(const Path& target, const Path& link);

/// The nine usual permission bits; any others are dropped. Windows can express only "read-only".
Result<void> set_mode(const Path& path, unsigned mode);

Result<void> set_modification_time(const Path& file, std::int64_t unix_seconds);

}  // namespace tw::platform
