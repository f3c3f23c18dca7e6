#pragma once

#include <string_view>

#include "base/result.h"
#include "platform/path.h"

namespace tw::modules {

/// Unpacks a gzip-compressed tar archive into the existing `folder`, and never changes anything outside it: a leading
/// "/" is dropped, an entry with ".." is skipped, and one that a link would lead out is an error. What was unpacked
/// before an error stays.
Result<void> unpack_tar_gz(std::string_view bytes, const Path& folder);

}  // namespace tw::modules
