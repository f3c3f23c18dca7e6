#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/record.h"
#include "platform/opener.h"
#include "platform/path.h"

/// The gateway's workspace, and the Markdown files in it that are its agent's memory.
namespace tw::workspace {

struct MemoryFileEntry {
    std::string name;
    std::string rel_path;  ///< With "/" on every system.
    std::string abs_path;
    std::uint64_t size_bytes = 0;
    std::optional<std::string> modified_at;
    bool core = false;

    static constexpr auto kJson = json::record("MemoryFileEntry",
                                               json::field("name", &MemoryFileEntry::name),
                                               json::field("rel_path", &MemoryFileEntry::rel_path),
                                               json::field("abs_path", &MemoryFileEntry::abs_path),
                                               json::field("size_bytes", &MemoryFileEntry::size_bytes),
                                               json::field("modified_at", &MemoryFileEntry::modified_at),
                                               json::field("core", &MemoryFileEntry::core));
};

/// `TIDEWELL_WORKSPACE`, else ".vavorodo/workspace" in the home folder. It need not exist.
Result<Path> workspace_root();

/// The canonical path of an existing Markdown file inside the workspace; `path` may be relative to that.
Result<Path> resolve_memory_path(std::string_view path);

/// The six core files, present or not, then the notes, last name first. Empty when there is no workspace.
Result<std::vector<MemoryFileEntry>> list_memory_files();

Result<std::string> read_memory_file(std::string_view path);

/// Replaces the content of a file that exists, in one step.
Result<void> write_memory_file(std::string_view path, std::string_view content);

/// Shows the workspace in the file manager.
Result<void> open_data_folder(const platform::OpenFailed& on_failure = {});

}  // namespace tw::workspace
