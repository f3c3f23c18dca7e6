/*
 * Asks the file system in turn for the kind, size and time of what a path leads to.
 */
#include "platform/file_info.h"

namespace tw::platform {

namespace fs = std::filesystem;

Result<FileInfo> file_info(const Path& path) {
    std::error_code error;
    const auto status = fs::status(path, error);
    if (error) return fail(error.message());

    FileInfo info{.kind = fs::is_directory(status) ? FileInfo::Kind::Folder : FileInfo::Kind::Special};
    if (fs::is_regular_file(status)) {
        // The file can vanish after `status` saw it, so the size has an error check of its own.
        info = {.kind = FileInfo::Kind::File, .size = fs::file_size(path, error)};
        if (error) return fail(error.message());
    }
    // A time that cannot be read leaves `modified` empty, and the rest of the answer stands.
    if (const auto written = fs::last_write_time(path, error); !error) {
        info.modified = std::chrono::floor<Instant::duration>(std::chrono::file_clock::to_sys(written));
    }
    return info;
}

}  // namespace tw::platform
