#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/record.h"
#include "platform/opener.h"

/// What the Files page may see. Every path passes the path guard first, and nothing on disk is changed.
namespace tw::workspace {

enum class EntryKind { Dir, File, Other };

constexpr auto json_names(EntryKind /*tag*/) {
    return json::names("dir", "file", "other");
}

struct DirEntry {
    std::string name;
    std::string path;
    EntryKind kind = EntryKind::Other;  ///< A link is a file, wherever it leads.
    std::uint64_t size = 0;

    static constexpr auto kJson = json::record("DirEntry",
                                               json::field("name", &DirEntry::name),
                                               json::field("path", &DirEntry::path),
                                               json::field("kind", &DirEntry::kind),
                                               json::field("size", &DirEntry::size));
};

/// A part of a folder's entries, or all of them.
struct DirListing {
    std::string path;
    std::vector<DirEntry> entries;
    std::uint64_t offset = 0;  ///< Of the first of `entries` among all.
    std::uint64_t total = 0;   ///< Entries in the folder.

    static constexpr auto kJson = json::record("DirListing",
                                               json::field("path", &DirListing::path),
                                               json::field("entries", &DirListing::entries),
                                               json::field("offset", &DirListing::offset),
                                               json::field("total", &DirListing::total));
};

struct FileReadResult {
    std::string path;
    std::string content;
    std::uint64_t bytes = 0;  ///< Of the whole file.
    bool truncated = false;

    static constexpr auto kJson = json::record("FileReadResult",
                                               json::field("path", &FileReadResult::path),
                                               json::field("content", &FileReadResult::content),
                                               json::field("bytes", &FileReadResult::bytes),
                                               json::field("truncated", &FileReadResult::truncated));
};

struct ImageReadResult {
    std::string path;
    std::string mime;
    std::uint64_t bytes = 0;
    std::string data_base64;

    static constexpr auto kJson = json::record("ImageReadResult",
                                               json::field("path", &ImageReadResult::path),
                                               json::field("mime", &ImageReadResult::mime),
                                               json::field("bytes", &ImageReadResult::bytes),
                                               json::field("data_base64", &ImageReadResult::data_base64));
};

/// The allowed roots that exist. A user need not have every standard folder, and one that is missing is no error.
std::vector<std::string> list_allowed_roots();

/// Folders first, then by name without regard to case: the `limit` entries from `offset` on, or all. Only those are
/// looked at one by one, so that a part of a large folder costs little more than its names.
Result<DirListing> list_dir(std::string_view path,
                            std::optional<std::uint64_t> offset = {},
                            std::optional<std::uint64_t> limit = {});

/// Reads no more than `max_bytes` (1 MiB unless given) of a regular file. Bytes that are not UTF-8 become U+FFFD.
Result<FileReadResult> read_preview(std::string_view path, std::optional<std::uint64_t> max_bytes);

/// A whole image of at most 5 MiB.
Result<ImageReadResult> read_image(std::string_view path);

/// Opens a regular file in the user's program for it.
Result<void> open_file_externally(std::string_view path, const platform::OpenFailed& on_failure = {});

}  // namespace tw::workspace
