#include "workspace/memory_files.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "platform/environment.h"
#include "platform/file_info.h"
#include "platform/files.h"
#include "platform/process.h"

namespace tw::workspace {
namespace {

constexpr std::array kCoreFiles{"MEMORY.md", "USER.md", "AGENTS.md", "SOUL.md", "IDENTITY.md", "TOOLS.md"};
constexpr std::string_view kNotesFolder = "memory";

bool is_markdown(const Path& path) {
    return equals_ignoring_case(to_text(path.extension()), ".md");
}

MemoryFileEntry entry_for(const Path& file, bool core) {
    const auto name = to_text(file.filename());
    const auto info = platform::file_info(file).value_or(platform::FileInfo{});
    MemoryFileEntry entry{.name = name,
                          .rel_path = core ? name : fmt::format("{}/{}", kNotesFolder, name),
                          .abs_path = to_text(file),
                          .size_bytes = info.size,
                          .core = core};
    if (info.modified && *info.modified >= Instant()) entry.modified_at = format_rfc3339(*info.modified);
    return entry;
}

/// In descending order of their names, which puts the newest daily note first.
Result<std::vector<Path>> list_notes(const Path& folder) {
    if (!platform::path_exists(folder)) return std::vector<Path>();
    TW_TRY(auto notes, context(platform::list_folder(folder), "read memory/"));
    std::erase_if(notes, [](const Path& path) { return !is_markdown(path) || !platform::is_file(path); });
    std::ranges::sort(notes, std::greater(), [](const Path& path) { return to_text(path.filename()); });
    return notes;
}

}  // namespace

Result<Path> workspace_root() {
    if (const auto given = platform::get_env("TIDEWELL_WORKSPACE"); given && !given->empty()) return to_path(*given);
    for (const auto* variable : {"USERPROFILE", "HOME"}) {
        if (const auto home = platform::get_env(variable)) return to_path(*home) / ".vavorodo" / "workspace";
    }
    return fail("could not resolve workspace root (no HOME or USERPROFILE)");
}

Result<Path> resolve_memory_path(std::string_view path) {
    TW_TRY(const auto root, workspace_root());
    TW_TRY(const auto real_root, context(platform::canonical_path(root), "workspace root does not exist"));

    // An absolute path replaces the root.
    const auto candidate = root / to_path(path);
    if (!candidate.has_extension()) return fail("refusing to touch file without extension");
    if (!is_markdown(candidate)) return fail("refusing to touch non-markdown file: {}", to_text(candidate.extension()));
    // The system would stop reading the name there, before the ending that was just checked.
    if (path.find('\0') != std::string_view::npos) return fail("file not found: the name holds a NUL character");

    TW_TRY(auto file, context(platform::canonical_path(candidate), "file not found"));
    if (std::ranges::mismatch(real_root, file).in1 != real_root.end()) {
        return fail("path escapes workspace root ({} not under {})", to_text(file), to_text(real_root));
    }
    return file;
}

Result<std::vector<MemoryFileEntry>> list_memory_files() {
    TW_TRY(const auto root, workspace_root());
    std::vector<MemoryFileEntry> entries;
    if (!platform::path_exists(root)) return entries;

    TW_TRY(const auto notes, list_notes(root / to_path(kNotesFolder)));
    entries.reserve(kCoreFiles.size() + notes.size());
    for (const auto* name : kCoreFiles)
        entries.push_back(entry_for(root / name, /*core=*/true));
    for (const auto& note : notes)
        entries.push_back(entry_for(note, /*core=*/false));
    return entries;
}

Result<std::string> read_memory_file(std::string_view path) {
    TW_TRY(const auto file, resolve_memory_path(path));
    return context(platform::read_text_file(file), "read " + to_text(file));
}

Result<void> write_memory_file(std::string_view path, std::string_view content) {
    TW_TRY(const auto file, resolve_memory_path(path));
    return context(platform::replace_file(file, content), "write " + to_text(file));
}

Result<void> open_data_folder(const platform::OpenFailed& on_failure) {
    TW_TRY(const auto root, workspace_root());
    if (!platform::path_exists(root)) return fail("workspace does not exist yet: {}", to_text(root));
    return platform::open_externally(to_text(platform::absolute_path(root)), on_failure);
}

}  // namespace tw::workspace
