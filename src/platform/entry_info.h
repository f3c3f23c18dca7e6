#pragma once

#include <cstdint>

#include "base/result.h"
#include "platform/path.h"

namespace tw::platform {

struct EntryInfo {
    bool is_folder = false;  ///< Never for a symbolic link or a junction.
    std::uint64_t size = 0;
    bool is_link = false;  ///< A symbolic link or a junction.
};

/// Describes a folder's entry itself: a link is not followed, so a dangling one is found too.
Result<EntryInfo> entry_info(const Path& path);

}  // namespace tw::platform
