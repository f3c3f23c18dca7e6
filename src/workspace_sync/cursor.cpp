#include "workspace_sync/cursor.h"

#include <map>

#include "base/encoding.h"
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

    static constexpr auto kJson = json::record("CursorFile",
                                               json::field("version", &CursorFile::version).or_default(),
                                               json::field("cursors", &CursorFile::cursors).or_default());
};

Path cursor_file_in(const Path& app_data_dir) {
    return app_data_dir / "workspace" / "cursor.json";
}

/// Ends at the first "=", and drops the bits that do not fill a byte, whatever they are.
Result<std::string> decode_payload(std::string_view part) {
    std::string digits(part.substr(0, part.find('=')));
    const auto size = digits.size() * 6 / 8;
    digits.append((4 - (digits.size() % 4)) % 4, 'A');
    return base64url_decode(digits).map([&](const std::string& bytes) { return bytes.substr(0, size); });
}

Result<void> advance(const Path& file, const std::string& user_id, std::int64_t event_id) {
    // A file that merely failed to read still holds the other users' cursors.
    TW_TRY(const auto text, platform::read_if_present(file));
    auto cursors = json::parse<CursorFile>(text.value_or("")).value_or(CursorFile()).cursors;
    auto& cursor = cursors[user_id];
    if (event_id <= cursor) return {};
    cursor = event_id;
    return platform::replace_file(file, json::pretty(CursorFile{.cursors = std::move(cursors)}));
}

}  // namespace

std::string user_id_from_jwt(std::string_view token) {
    const auto parts = split(token, '.');
    if (parts.size() < 2) return {};
    const auto claims = decode_payload(parts[1]).and_then(json::parse_json_value);
    if (!claims) return {};
    for (const auto* name : {"sub", "user_id", "uid"}) {
        const auto* claim = json::find(*claims, {name});
        if (claim == nullptr) continue;
        if (const auto number = json::from_value<std::int64_t>(*claim)) return std::to_string(*number);
        if (auto text = json::from_value<std::string>(*claim).value_or(""); !text.empty()) return text;
    }
    return {};
}

std::optional<std::int64_t> load_cursor(const Path& app_data_dir, const std::string& user_id) {
    const auto file = cursor_file_in(app_data_dir);
    const auto text = platform::read_file(file);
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
    if (const auto created = platform::create_folders(file.parent_path()); !created) {
        print_error("[workspace-cursor] could not create {}: {}", to_text(file.parent_path()), created.error());
    } else if (const auto saved = advance(file, user_id, event_id); !saved) {
        print_error("[workspace-cursor] write failed: {}", saved.error());
    }
}

}  // namespace tw::workspace_sync
