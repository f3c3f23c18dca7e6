#include "tools/file_tools.h"

#include "base/record.h"
#include "base/text.h"
#include "base/utf8.h"
#include "platform/entry_info.h"
#include "platform/files.h"
#include "platform/system_error.h"
#include "tools/escape.h"
#include "tools/path_guard.h"

namespace tw::tools {
namespace {

constexpr std::uint64_t kDefaultMaxBytes = 1024 * 1024;
constexpr std::size_t kLargestContent = 10 * 1024 * 1024;
constexpr std::uint64_t kDefaultMaxEntries = 1000;

struct RememberedFact {
    std::string fact;
    std::vector<std::string> tags;

    static constexpr auto kJson = json::record(
        "RememberedFact", json::field("fact", &RememberedFact::fact), json::field("tags", &RememberedFact::tags));
};

/// Without overlaps. An empty text stands before every character and after the last.
std::size_t count_occurrences(std::string_view text, std::string_view part) {
    if (part.empty()) return utf8::length(text) + 1;
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

std::string describe_entry(const Path& entry) {
    const auto name = utf8::lossy(to_text(entry.filename()));
    const auto info = platform::entry_info(entry);
    if (!info) return "[?] " + name;
    return info->is_folder ? "[dir] " + name : fmt::format("[file] {} ({} bytes)", name, info->size);
}

}  // namespace

Reply read_file(const Params& params) {
    TW_TRY(const auto path_text, params.required_text("path"));
    const auto max_bytes = params.number_or("max_bytes", kDefaultMaxBytes);
    TW_TRY(const auto path, allowed_path(path_text, Quoting::Escaped));

    const auto info = platform::canonical_path(path).and_then(platform::entry_info);
    if (!info) return fail("read_file: cannot stat {}: {}", escaped_path(path), info.error());
    if (info->size > max_bytes) return fail("read_file: file is {} bytes, exceeds max_bytes={}", info->size, max_bytes);

    auto bytes = platform::read_file(path);
    if (!bytes) return fail("read_file: cannot read {}: {}", escaped_path(path), bytes.error());
    if (!utf8::is_valid(*bytes)) return fail("read_file: file is not valid UTF-8");
    return bytes;
}

Reply write_file(const Params& params) {
    TW_TRY(const auto path_text, params.required_text("path"));
    TW_TRY(const auto content, params.required_text("content"));
    if (content.size() > kLargestContent) return fail("write_file: content exceeds 10 MB limit");
    TW_TRY(const auto path, allowed_path(path_text, Quoting::Escaped));

    const auto shown = escaped_path(path);
    TW_CHECK(context(platform::create_folders(path.parent_path()), "write_file: cannot create parent dir"));
    TW_CHECK(context(platform::replace_file(path, content), "write_file: cannot write to " + shown));
    return fmt::format("wrote {} bytes to {}", content.size(), shown);
}

Reply edit_file(const Params& params) {
    TW_TRY(const auto path_text, params.required_text("path"));
    TW_TRY(const auto old_text, params.required_text("old_text"));
    TW_TRY(const auto new_text, params.required_text("new_text"));
    TW_TRY(const auto path, allowed_path(path_text, Quoting::Escaped));

    const auto shown = escaped_path(path);
    TW_TRY(auto text, context(platform::read_text_file(path), "edit_file: cannot read " + shown));
    const auto count = count_occurrences(text, old_text);
    if (count == 0) return fail("edit_file: old_text not found in {}. The file may have changed.", shown);
    if (count > 1) {
        return fail("edit_file: old_text appears {} times in {}. Provide a more specific snippet.", count, shown);
    }

    text.replace(text.find(old_text), old_text.size(), new_text);
    TW_CHECK(context(platform::replace_file(path, text), "edit_file: cannot write " + shown));
    return fmt::format(
        "edited {}: replaced {} characters with {} characters", shown, utf8::length(old_text), utf8::length(new_text));
}

Reply list_dir(const Params& params) {
    TW_TRY(const auto path_text, params.required_text("path"));
    const auto max_entries = params.number_or("max_entries", kDefaultMaxEntries);
    TW_TRY(const auto path, allowed_path(path_text, Quoting::Escaped));

    // Not `list_folder`, which would read all of a huge folder for the sake of its first entries.
    std::error_code error;
    const auto reason = [&] { return platform::fail_system(error).value(); };
    std::filesystem::directory_iterator entry(path, error);
    if (error) return fail("list_dir: cannot read {}: {}", escaped_path(path), reason());

    std::vector<std::string> lines;
    while (entry != end(entry) && lines.size() < max_entries) {
        lines.push_back(describe_entry(entry->path()));
        if (lines.size() < max_entries) entry.increment(error);
        if (error) return fail("list_dir: error: {}", reason());
    }
    return join(lines, "\n");
}

Reply remember_fact(const Params& params) {
    TW_TRY(auto fact, params.required_text("fact"));
    const auto file = local_workspace_root() / "remembered-facts.jsonl";
    TW_CHECK(assert_path_allowed(file, Quoting::Escaped));

    const auto line = json::compact(RememberedFact{std::move(fact), params.texts("tags")}) + '\n';
    TW_CHECK(context(platform::append_file(file, line, platform::Access::OwnerOnly),
                     "remember_fact: cannot write " + escaped_path(file)));
    return "remember_fact: stored locally (not yet synced to NIMBRA)";
}

}  // namespace tw::tools
