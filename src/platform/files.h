#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "platform/path.h"

/// Files and folders, without exceptions. An error is the system's own text: the caller says which file and why.
namespace tw::platform {

inline constexpr std::size_t kWholeFile = std::numeric_limits<std::size_t>::max();

/// The first `limit` bytes. Empty when the file does not exist; any other failure is an error. Pipes and devices are
/// refused, not waited on.
Result<std::optional<std::string>> read_if_present(const Path& file, std::size_t limit = kWholeFile);

/// The same, where a missing file is an error too.
Result<std::string> read_file(const Path& file, std::size_t limit = kWholeFile);

/// A whole file that must be UTF-8.
Result<std::string> read_text_file(const Path& file);

enum class Access {
    Usual,       ///< As the file had it, or as any new file gets it.
    OwnerOnly,   ///< For whatever holds a secret.
    Executable,  ///< For programs.
};

/// Replaces the content in one step, so that a crash or a full disk leaves the old content or the new, never a mix.
/// Missing folders are created. A symbolic link stays one, and its target is replaced.
Result<void> replace_file(const Path& file, std::string_view bytes, Access access = Access::Usual);

/// Removes from `folder` the temporary copies that `replace_file` leaves when the process that writes them is killed
/// before it can rename them, and returns their paths. Copies that a living process is writing stay. `replace_file`
/// does this in each of Tidewell's own folders before it first writes into it.
std::vector<Path> remove_abandoned_copies(const Path& folder);

/// The system's text, and whether it comes from the last step, which puts the new content in the file's place.
struct ReplaceError : Error {
    bool at_rename = false;
};

/// The same, for a caller that names the step that failed.
Result<void, ReplaceError> replace_file_reporting_step(const Path& file,
                                                       std::string_view bytes,
                                                       Access access = Access::Usual);

/// What tells a file's content from the next: a file put in its place gives another version, and so does a write into
/// it, unless that keeps the size and comes within the same tick of the file system's clock.
struct FileVersion {
    std::uint64_t volume = 0;
    std::uint64_t id = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  ///< In the system's own unit.

    friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

/// Empty when the file does not exist. Links are followed.
Result<std::optional<FileVersion>> file_version_if_present(const Path& file);

/// Adds `bytes` in one write, creating the file and its folders when missing.
Result<void> append_file(const Path& file, std::string_view bytes, Access access = Access::Usual);

/// Creates `folder` with its missing parents. `OwnerOnly` applies to `folder` itself, also when it exists.
Result<void> create_folders(const Path& folder, Access access = Access::Usual);

/// Copies a regular file to a name that is free. A failure leaves no partial copy.
Result<void> copy_new_file(const Path& from, const Path& to);

/// Moves a file or folder within one file system, replacing a file at `to`.
Result<void> rename_path(const Path& from, const Path& to);

/// Remove one file, or a folder with all in it. What does not exist is no error; `remove_file` then answers false.
Result<bool> remove_file(const Path& file);
Result<void> remove_tree(const Path& folder);

/// The entries' paths, in the system's order.
Result<std::vector<Path>> list_folder(const Path& folder);

struct FolderEntry {
    Path path;
    bool is_folder = false;  ///< As the listing tells it, which mostly spares a look at the entry: never for a link.
};

/// As `list_folder`, with whether each entry is a folder.
Result<std::vector<FolderEntry>> list_folder_entries(const Path& folder);

/// `path` as seen from the working directory.
Path absolute_path(const Path& path);

/// The absolute path of something that exists, with every link resolved.
Result<Path> canonical_path(const Path& path);

/// These follow links, and answer false when they cannot tell.
bool path_exists(const Path& path);
bool is_file(const Path& path);
bool is_folder(const Path& path);

/// A name that no other call, in this process or another, has used: `prefix` and some random digits.
std::string unique_name(std::string_view prefix);

/// For the temporary copy beside a file that `replace_file` writes: a unique name that tells which process writes it.
/// Removes first, once in each process, the copies in `folder` that others abandoned, where `folder` is Tidewell's own.
std::string temporary_copy_name(const Path& folder);

/// A fresh owner-only folder, removed with its content when this object goes.
class TemporaryFolder {
public:
    /// In the system's folder for temporary files, or in `parent`.
    static Result<TemporaryFolder> create(std::string_view prefix);
    static Result<TemporaryFolder> create_in(const Path& parent, std::string_view prefix);
    /// With its parents, which stay. `path` must not exist yet.
    static Result<TemporaryFolder> create_at(Path path);

    TemporaryFolder(TemporaryFolder&& other) noexcept;
    TemporaryFolder& operator=(TemporaryFolder&& other) noexcept;
    ~TemporaryFolder();

    [[nodiscard]] const Path& path() const { return path_; }

    /// Leaves the folder in place when this object goes, and returns its path.
    [[nodiscard]] Path release() { return std::exchange(path_, {}); }

private:
    explicit TemporaryFolder(Path path) : path_(std::move(path)) {}

    Path path_;
};

}  // namespace tw::platform
