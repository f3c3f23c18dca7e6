#pragma once

#include <cstdint>
#include <optional>

#include "base/result.h"
#include "base/time.h"
#include "platform/path.h"

namespace tw::platform {

struct FileInfo {
    enum class Kind { File, Folder, Special };

    Kind kind = Kind::File;
    std::uint64_t size = 0;  ///< 0 unless it is a file.
    std::optional<Instant> modified;
};

/// What lies at `path`, with links followed (`entry_info` does not). An error is the system's own text.
Result<FileInfo> file_info(const Path& path);

}  // namespace tw::platform
