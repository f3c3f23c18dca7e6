#pragma once

#include <cstdint>
#include <optional>

#include "base/result.h"
#include "base/time.h"
#include "platform/path.h"

namespace tw::platform {

struct FileInfo {
    enum class Kind { File, Folder, Link, Special };

    Kind kind = Kind::File;
    std::uint64_t size = 0;  ///< Of a file's content, or of the text of a link; otherwise 0.
    std::optional<Instant> modified;
};

/// What lies at `path`, with links followed. An error is the system's own text.
Result<FileInfo> file_info(const Path& path);

/// The same, where a link is described itself.
Result<FileInfo> own_file_info(const Path& path);

}  // namespace tw::platform
