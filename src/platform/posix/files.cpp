#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/posix/descriptor.h"
#include "platform/system_error.h"

namespace tw::platform {
namespace {

mode_t creation_mode(Access access) {
    if (access == Access::OwnerOnly) return 0600;
    return access == Access::Executable ? 0777 : 0666;
}

/// Non-blocking, so that opening a pipe with nobody at its other end cannot hang.
Descriptor open_file(const Path& file, int flags, mode_t mode = 0) {
    if (file.native().find('\0') != std::string::npos) {
        errno = EINVAL;
        return {};
    }
    return Descriptor(uninterrupted([&] { return open(file.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode); }));
}

Result<void> require_regular(const struct stat& status) {
    if (S_ISDIR(status.st_mode)) return fail_errno(EISDIR);
    if (!S_ISREG(status.st_mode)) return fail("not a regular file");
    return {};
}

Result<struct stat> regular_status(const Descriptor& file) {
    struct stat status{};
    if (fstat(file.get(), &status) != 0) return fail_errno();
    TW_CHECK(require_regular(status));
    return status;
}

Result<void> create_parent(const Path& file) {
    return file.has_parent_path() ? create_folders(file.parent_path()) : Result<void>();
}

/// The permissions of the file about to be replaced, if there is one.
Result<std::optional<mode_t>> existing_mode(const Path& file) {
    struct stat status{};
    if (stat(file.c_str(), &status) != 0) return std::nullopt;
    TW_CHECK(require_regular(status));
    // A rename needs only the folder's permission, and would replace a file that the user has made read-only.
    if (access(file.c_str(), W_OK) != 0) return fail_errno();
    return status.st_mode & 0777;
}

Result<void> fill_and_flush(const Descriptor& file, std::string_view bytes, std::optional<mode_t> mode) {
    if (mode && fchmod(file.get(), *mode) != 0) return fail_errno();
    TW_CHECK(write_all(file, bytes));
    if (fsync(file.get()) != 0) return fail_errno();
    return {};
}

/// Makes a rename durable. Not every file system can, and the rename has happened either way.
void flush_folder(const Path& folder) {
    if (const auto handle = open_file(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY)) fsync(handle.get());
}

/// Gives a file opened with `O_TMPFILE` a name. Through /proc first, since linking the descriptor itself takes a
/// privilege.
bool link_unnamed(const Descriptor& file, const Path& name) {
    const auto own = fmt::format("/proc/self/fd/{}", file.get());
    return linkat(AT_FDCWD, own.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
           linkat(file.get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

Result<void> move_into_place(const Path& temporary, const Path& target) {
    auto moved = rename_path(temporary, target);
    if (moved) {
        flush_folder(target.parent_path());
    } else {
        unlink(temporary.c_str());
    }
    return moved;
}

struct Replacement {
    Path temporary;  ///< Whole, and flushed to the disk.
    Path target;
};

/// The new content of `file`, in a file of its own beside the one that it replaces.
Result<Replacement> write_beside(const Path& file, std::string_view bytes, Access access) {
    if (file.native().find('\0') != std::string::npos) return fail_errno(EINVAL);
    TW_CHECK(create_parent(file));
    auto target = canonical_path(file).value_or(file);
    TW_TRY(const auto old_mode, existing_mode(target));

    const auto mode = access == Access::Usual ? old_mode : std::nullopt;
    const auto folder = target.parent_path();
    auto temporary = folder / to_path(temporary_copy_name(folder.empty() ? "." : folder));

    // Nameless until it is whole, so that a process killed on the way leaves nothing behind. Not every file system has
    // such files.
    if (const auto unnamed = open_file(folder.empty() ? "." : folder, O_TMPFILE | O_WRONLY, creation_mode(access))) {
        TW_CHECK(fill_and_flush(unnamed, bytes, mode));
        if (link_unnamed(unnamed, temporary)) return Replacement{std::move(temporary), std::move(target)};
    }

    const auto handle = open_file(temporary, O_WRONLY | O_CREAT | O_EXCL, creation_mode(access));
    if (!handle) return fail_errno();
    if (auto filled = fill_and_flush(handle, bytes, mode); !filled) {
        unlink(temporary.c_str());
        return tl::unexpected(std::move(filled).error());
    }
    return Replacement{std::move(temporary), std::move(target)};
}

}  // namespace

Result<std::optional<std::string>> read_if_present(const Path& file, std::size_t limit) {
    const auto handle = open_file(file, O_RDONLY);
    if (!handle) {
        if (errno == ENOENT) return std::nullopt;
        return fail_errno();
    }
    TW_TRY(const auto status, regular_status(handle));

    // The size is only a first guess: a file may grow, and those under /proc report 0.
    std::string bytes(std::min(limit, static_cast<std::size_t>(status.st_size) + 1), '\0');
    std::size_t filled = 0;
    while (filled < limit) {
        if (filled == bytes.size()) bytes.resize(std::min(limit, 2 * filled + 4096));
        const auto count = uninterrupted([&] { return read(handle.get(), &bytes[filled], bytes.size() - filled); });
        if (count < 0) return fail_errno();
        if (count == 0) break;
        filled += static_cast<std::size_t>(count);
    }
    bytes.resize(filled);
    return bytes;
}

Result<std::optional<FileVersion>> file_version_if_present(const Path& file) {
    if (file.native().find('\0') != std::string::npos) return fail_errno(EINVAL);
    struct stat status{};
    if (stat(file.c_str(), &status) != 0) {
        if (errno == ENOENT) return std::nullopt;
        return fail_errno();
    }
    TW_CHECK(require_regular(status));
    constexpr std::int64_t kNanoseconds = 1'000'000'000;
    return FileVersion{.volume = status.st_dev,
                       .id = status.st_ino,
                       .size = static_cast<std::uint64_t>(status.st_size),
                       .modified = status.st_mtim.tv_sec * kNanoseconds + status.st_mtim.tv_nsec};
}

Result<void, ReplaceError> replace_file_reporting_step(const Path& file, std::string_view bytes, Access access) {
    auto written = write_beside(file, bytes, access);
    if (!written) return tl::unexpected(ReplaceError{std::move(written).error()});
    auto moved = move_into_place(written->temporary, written->target);
    if (!moved) return tl::unexpected(ReplaceError{std::move(moved).error(), true});
    return {};
}

Result<void> append_file(const Path& file, std::string_view bytes, Access access) {
    TW_CHECK(create_parent(file));
    const auto handle = open_file(file, O_WRONLY | O_CREAT | O_APPEND, creation_mode(access));
    if (!handle) return fail_errno();
    TW_TRY(const auto before, regular_status(handle));
    auto written = write_all(handle, bytes);
    // Half a line would spoil the next one too.
    if (!written) std::ignore = ftruncate(handle.get(), before.st_size);
    return written;
}

Result<void> create_folders(const Path& folder, Access access) {
    if (access != Access::OwnerOnly) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) return fail_system(error);
        return {};
    }
    TW_CHECK(create_parent(folder));
    if (mkdir(folder.c_str(), 0700) == 0) return {};
    if (errno != EEXIST) return fail_errno();
    if (!is_folder(folder)) return fail_errno(ENOTDIR);
    if (chmod(folder.c_str(), 0700) != 0) return fail_errno();
    return {};
}

Result<void> rename_path(const Path& from, const Path& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (error) return fail_system(error);
    return {};
}

Result<bool> remove_file(const Path& file) {
    std::error_code error;
    const bool removed = std::filesystem::remove(file, error);
    if (error) return fail_system(error);
    return removed;
}

Result<void> remove_tree(const Path& folder) {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (error) return fail_system(error);
    return {};
}

Result<Path> canonical_path(const Path& path) {
    std::error_code error;
    auto resolved = std::filesystem::canonical(path, error);
    if (error) return fail_system(error);
    return resolved;
}

Result<std::vector<FolderEntry>> list_folder_entries(const Path& folder) {
    std::vector<FolderEntry> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        // Both read the type that the listing gave, where it gave one.
        std::error_code unknown;
        entries.push_back({entry->path(), !entry->is_symlink(unknown) && entry->is_directory(unknown)});
    }
    TW_CHECK(to_result(error));
    return entries;
}

}  // namespace tw::platform
