/*
 * Keeps the last event id of each user in one JSON file shared by all users. A save reads the
 * whole file, changes one entry and writes everything back, so the other users' entries survive.
 * Nothing here takes a lock, so saves must not overlap.
 */
#include "workspace_sync/cursor.h"

#include <map>

#include "base/json.h"
#include "base/text.h"
#include "platform/files.h"
#include "platform/log.h"

namespace tw::workspace_sync {
namespace {

using platform::print_error;

struct CursorFile {
    std::uint32_t version = 1;
    std::map<std::string, std::int64_t> cursors;

    // Either member may be absent from the file without making it unreadable.
    static constexpr auto kJson = json::record("CursorFile",
                                               json::field("version", &CursorFile::version).or_default(),
                                               json::field("cursors", &CursorFile::cursors).or_default());
};

Path cursor_file_in(const Path& app_data_dir) {
    return app_data_dir / "workspace" / "cursor.json";
}

Result<void> advance(const Path& file, const std::string& user_id, std::int64_t event_id) {
    // A file that merely failed to read still holds the other users' cursors.
    TW_TRY(const auto text, platform::read_if_present(file));
    // An absent file and one that does not parse both start from an empty map.
    auto cursors = json::parse<CursorFile>(text.value_or("")).value_or(CursorFile()).cursors;
    // A new user starts at 0, so an event id of 0 or less is never written.
    auto& cursor = cursors[user_id];
    // With 120 stored, saving 118 or 120 leaves the file untouched, and 121 rewrites it.
    if (event_id <= cursor) return {};
    cursor = event_id;
    return platform::replace_file(file, json::pretty(CursorFile{.cursors = std::move(cursors)}));
}

}  // namespace

std::optional<std::int64_t> load_cursor(const Path& app_data_dir, const std::string& user_id) {
    const auto file = cursor_file_in(app_data_dir);
    const auto text = platform::read_file(file);
    // A file that could not be read is left alone; only content that does not parse leads to
    // removal below.
    if (user_id.empty() || !text) return std::nullopt;
    const auto stored = json::parse<CursorFile>(*text);
    if (!stored) {
        print_error("[workspace-cursor] cursor file unreadable ({}); starting fresh", stored.error());
        std::ignore = platform::remove_file(file);
        return std::nullopt;
    }
    const auto cursor = stored->cursors.find(user_id);
    if (cursor == stored->cursors.end()) return std::nullopt;
    return cursor->second;
}

void save_cursor(const Path& app_data_dir, const std::string& user_id, std::int64_t event_id) {
    if (user_id.empty()) return;
    const auto file = cursor_file_in(app_data_dir);
    // The folder has to exist before the file is written, and without it the write is not tried.
    if (const auto created = platform::create_folders(file.parent_path()); !created) {
        print_error("[workspace-cursor] could not create {}: {}", to_text(file.parent_path()), created.error());
    } else if (const auto saved = advance(file, user_id, event_id); !saved) {
        print_error("[workspace-cursor] write failed: {}", saved.error());
    }
}

}  // namespace tw::workspace_sync
