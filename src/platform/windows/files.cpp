#include "platform/files.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/windows/security.h"
#include "platform/windows_syntax.h"

namespace tw::platform {
namespace {

bool is_missing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

/// The system would stop reading the name there, and act on another file.
Result<void> require_no_nul(const Path& path) {
    if (path.native().find(L'\0') != std::wstring::npos) return fail_win32(ERROR_INVALID_NAME);
    return {};
}

/// Opens folders too, and never keeps anybody else from using, replacing or removing the file.
Handle open_file(const Path& file, DWORD access, DWORD disposition, const Permissions& permissions = {}) {
    SECURITY_ATTRIBUTES security{sizeof security, permissions.get(), /*bInheritHandle=*/FALSE};
    return Handle(CreateFileW(long_form(file).c_str(),
                              access,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              &security,
                              disposition,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS,
                              nullptr));
}

/// No handle when the file does not exist.
Result<Handle> open_if_present(const Path& file, DWORD access) {
    TW_CHECK(require_no_nul(file));
    auto handle = open_file(file, access, OPEN_EXISTING);
    if (!handle && !is_missing(GetLastError())) return fail_win32();
    return handle;
}

Result<BY_HANDLE_FILE_INFORMATION> regular_status(const Handle& file) {
    if (GetFileType(file.get()) != FILE_TYPE_DISK) return fail("not a regular file");
    BY_HANDLE_FILE_INFORMATION status{};
    if (!GetFileInformationByHandle(file.get(), &status)) return fail_win32();
    if (status.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return fail(std::make_error_code(std::errc::is_a_directory).message());
    }
    return status;
}

Result<void> create_parent(const Path& file) {
    return file.has_parent_path() && file.has_relative_path() ? create_folders(file.parent_path()) : Result<void>();
}

Result<Permissions> permissions_for_new(Access access) {
    return access == Access::OwnerOnly ? owner_only_permissions() : Permissions();
}

/// A file that the user has made read-only is not replaced, nor is a folder or a device such as "NUL".
Result<void> require_replaceable(const Path& file) {
    const auto existing = open_file(file, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
    if (!existing) return {};
    TW_TRY(const auto status, regular_status(existing));
    if (status.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return fail_win32(ERROR_ACCESS_DENIED);
    return {};
}

/// Whether the system will delete `file` as its last handle closes. False where it cannot change that.
bool set_deleted_on_close(const Handle& file, bool deleted) {
    FILE_DISPOSITION_INFO disposition{.DeleteFile = deleted};
    return SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

/// How long a change waits, at the most, for the programs that hold a file to let go of it.
constexpr DWORD kPatienceMs = 500;

/// Replacing a state file is worth a longer wait: virus scanners, the search index, an editor or another of Tidewell's
/// programs hold files for seconds, and a failed replacement loses what was to be saved.
constexpr DWORD kReplacePatienceMs = 5000;

/// Readers, virus scanners and the search index hold files open for moments, and Windows refuses changes meanwhile.
template <class Change>
Result<void> with_patience(const Change& change, DWORD patience_ms = kPatienceMs) {
    constexpr DWORD kLongestPauseMs = 256;
    DWORD waited_ms = 0;
    for (DWORD pause_ms = 1; !change(); pause_ms = std::min(2 * pause_ms, kLongestPauseMs)) {
        const DWORD error = GetLastError();
        const bool may_pass =
            error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_DIR_NOT_EMPTY;
        if (!may_pass || waited_ms >= patience_ms) return fail_win32(error);
        Sleep(pause_ms);
        waited_ms += pause_ms;
    }
    return {};
}

/// Renamed by name, over a file at `to`.
Result<void> move_by_name(const Path& from, const Path& to, DWORD patience_ms) {
    return with_patience(
        [&] {
            return MoveFileExW(
                long_form(from).c_str(), long_form(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        },
        patience_ms);
}

/// A whole new file, still open, and marked for deletion where the system allows it.
struct NewFile {
    Handle handle;
    bool marked = false;
};

/// Marked for deletion as soon as it is created, so that a process killed on the way leaves nothing behind.
Result<NewFile> write_new_file(const Path& file, std::string_view bytes, const Permissions& permissions) {
    NewFile written{.handle = open_file(file, GENERIC_WRITE | DELETE, CREATE_NEW, permissions)};
    if (!written.handle) return fail_win32();
    written.marked = set_deleted_on_close(written.handle, true);
    TW_CHECK(write_all(written.handle, bytes));
    if (!FlushFileBuffers(written.handle.get())) return fail_win32();
    return written;
}

/// The class of `FILE_INFO_BY_HANDLE_CLASS` that takes the flags of a rename. MinGW declares it only for a later
/// version of the system than this build names.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

/// Where the system or the file system lacks a way of renaming, another is tried.
bool is_unsupported(DWORD error) {
    return error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ||
           error == ERROR_CALL_NOT_IMPLEMENTED;
}

/// Whether the system renamed the open `file` to `target`, over what was there. Sets the last error where it did not.
bool rename_open_file(const Handle& file, const Path& target) {
    const auto name = long_form(target);
    const std::size_t name_size = name.size() * sizeof(wchar_t);
    // The structure's own room for one character takes the terminating NUL.
    std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + name_size);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->FileNameLength = static_cast<DWORD>(name_size);
    std::memcpy(info->FileName, name.c_str(), name_size + sizeof(wchar_t));
    const auto size = static_cast<DWORD>(buffer.size());

    // With POSIX semantics the old file goes even while others hold it open, as they may if they let it be deleted.
    // Windows 10 1709 and later, on NTFS.
    info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
    if (SetFileInformationByHandle(file.get(), kFileRenameInfoEx, info, size)) return true;
    if (!is_unsupported(GetLastError())) return false;
    info->Flags = 0;
    info->ReplaceIfExists = TRUE;
    return SetFileInformationByHandle(file.get(), FileRenameInfo, info, size) != 0;
}

/// The mark must be cleared before the rename, or the system would delete the file in the old one's place. Both go
/// through the same handle, one right after the other, and the mark is set again for any pause, so that only a process
/// killed between the two calls leaves the file behind.
Result<void> move_into_place(NewFile written, const Path& temporary, const Path& target) {
    bool unsupported = false;
    const auto moved = with_patience(
        [&] {
            if (written.marked && !set_deleted_on_close(written.handle, false)) return false;
            if (rename_open_file(written.handle, target)) return true;
            const DWORD error = GetLastError();
            unsupported = is_unsupported(error);
            if (written.marked) written.marked = set_deleted_on_close(written.handle, true);
            SetLastError(error);
            return false;
        },
        kReplacePatienceMs);
    if (moved || !unsupported) return moved;

    if (written.marked && !set_deleted_on_close(written.handle, false)) return fail_win32();
    written.handle.close();
    return move_by_name(temporary, target, kReplacePatienceMs);
}

struct Replacement {
    NewFile written;
    Path temporary;
    Path target;
};

/// The new content of `file`, in a file of its own beside the one that it replaces.
Result<Replacement> write_beside(const Path& file, std::string_view bytes, Access access) {
    TW_CHECK(require_no_nul(file));
    TW_CHECK(create_parent(file));
    auto target = canonical_path(file).value_or(file);
    TW_CHECK(require_replaceable(target));
    TW_TRY(const auto permissions, access == Access::Usual ? permissions_of(target) : permissions_for_new(access));

    const auto folder = target.parent_path();
    auto temporary = folder / to_path(temporary_copy_name(folder));
    auto written = write_new_file(temporary, bytes, permissions);
    if (!written) {
        DeleteFileW(long_form(temporary).c_str());
        return tl::unexpected(std::move(written).error());
    }
    return Replacement{std::move(*written), std::move(temporary), std::move(target)};
}

}  // namespace

Result<std::optional<std::string>> read_if_present(const Path& file, std::size_t limit) {
    TW_TRY(const auto handle, open_if_present(file, GENERIC_READ));
    if (!handle) return std::nullopt;
    TW_TRY(const auto status, regular_status(handle));

    // The size is only a first guess: a file may grow.
    std::string bytes;
    for (std::size_t wanted = status.nFileSizeLow + std::size_t{4096}; bytes.size() < limit; wanted = 64 * 1024) {
        const auto filled = bytes.size();
        const auto size = static_cast<DWORD>(std::min({wanted, limit - filled, kLargestTransfer}));
        bytes.resize(filled + size);
        DWORD count = 0;
        if (!ReadFile(handle.get(), &bytes[filled], size, &count, nullptr)) return fail_win32();
        bytes.resize(filled + count);
        if (count == 0) break;
    }
    return bytes;
}

Result<std::optional<FileVersion>> file_version_if_present(const Path& file) {
    TW_TRY(const auto handle, open_if_present(file, FILE_READ_ATTRIBUTES));
    if (!handle) return std::nullopt;
    TW_TRY(const auto status, regular_status(handle));
    const auto joined = [](DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; };
    return FileVersion{
        .volume = status.dwVolumeSerialNumber,
        .id = joined(status.nFileIndexHigh, status.nFileIndexLow),
        .size = joined(status.nFileSizeHigh, status.nFileSizeLow),
        .modified = static_cast<std::int64_t>(
            joined(status.ftLastWriteTime.dwHighDateTime, status.ftLastWriteTime.dwLowDateTime)),
    };
}

Result<void, ReplaceError> replace_file_reporting_step(const Path& file, std::string_view bytes, Access access) {
    auto replacement = write_beside(file, bytes, access);
    if (!replacement) return tl::unexpected(ReplaceError{std::move(replacement).error()});
    auto& [written, temporary, target] = *replacement;
    if (auto moved = move_into_place(std::move(written), temporary, target); !moved) {
        DeleteFileW(long_form(temporary).c_str());
        return tl::unexpected(ReplaceError{std::move(moved).error(), true});
    }
    return {};
}

Result<void> append_file(const Path& file, std::string_view bytes, Access access) {
    TW_CHECK(require_no_nul(file));
    TW_CHECK(create_parent(file));
    TW_TRY(const auto permissions, permissions_for_new(access));
    const auto handle = open_file(file, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, OPEN_ALWAYS, permissions);
    if (!handle) return fail_win32();
    TW_CHECK(regular_status(handle));
    return write_all(handle, bytes);
}

Result<void> create_folders(const Path& folder, Access access) {
    TW_CHECK(require_no_nul(folder));
    TW_TRY(const auto permissions, permissions_for_new(access));
    if (!is_folder(folder)) {
        TW_CHECK(create_parent(folder));
        SECURITY_ATTRIBUTES security{sizeof security, permissions.get(), /*bInheritHandle=*/FALSE};
        if (CreateDirectoryW(long_form(folder).c_str(), &security)) return {};
        const DWORD error = GetLastError();
        if (!is_folder(folder)) return fail_win32(error);
    }
    return permissions ? set_permissions(folder, permissions) : Result<void>();
}

Result<void> rename_path(const Path& from, const Path& to) {
    return move_by_name(from, to, kPatienceMs);
}

Result<bool> remove_file(const Path& file) {
    TW_CHECK(require_no_nul(file));
    const auto name = long_form(file);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (is_missing(GetLastError())) return false;
        return fail_win32();
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(name.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    const auto remove = attributes & FILE_ATTRIBUTE_DIRECTORY ? RemoveDirectoryW : DeleteFileW;
    TW_CHECK(with_patience([&] { return remove(name.c_str()) || is_missing(GetLastError()); }));
    return true;
}

// The standard library's own takes a link or a junction for a folder, and would empty what it points to.
Result<void> remove_tree(const Path& folder) {
    TW_CHECK(require_no_nul(folder));
    const DWORD kind =
        GetFileAttributesW(long_form(folder).c_str()) & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    if (kind == FILE_ATTRIBUTE_DIRECTORY) {
        TW_TRY(const auto entries, list_folder(folder));
        for (const auto& entry : entries) {
            TW_CHECK(remove_tree(entry));
        }
    }
    TW_CHECK(remove_file(folder));
    return {};
}

Result<Path> canonical_path(const Path& path) {
    TW_CHECK(require_no_nul(path));
    const auto handle = open_file(path, 0, OPEN_EXISTING);
    if (!handle) return fail_win32();
    TW_TRY(const auto resolved, query_text([&](wchar_t* text, DWORD size) {
               return GetFinalPathNameByHandleW(handle.get(), text, size, VOLUME_NAME_DOS);
           }));
    return to_path(without_verbatim_prefix(narrow(resolved)));
}

// The standard library's own listing does not take the long form of a path, and lists another folder instead.
Result<std::vector<FolderEntry>> list_folder_entries(const Path& folder) {
    TW_CHECK(require_no_nul(folder));
    WIN32_FIND_DATAW found{};
    const auto pattern = long_form(folder / "*");
    const HANDLE search = FindFirstFileExW(
        pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return fail_win32();
    std::vector<FolderEntry> entries;
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        // Other reparse points, such as the folders of a cloud drive, are what they seem.
        const bool is_link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                             IsReparseTagNameSurrogate(found.dwReserved0);
        entries.push_back({folder / Path(name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !is_link});
    } while (FindNextFileW(search, &found));
    const DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES) return fail_win32(error);
    return entries;
}

}  // namespace tw::platform
