#include "tools/path_guard.h"

#include <algorithm>

#include "base/text.h"
#include "platform/entry_info.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "tools/escape.h"
#include "tools/path_rules.h"

namespace tw::tools {
namespace {

using platform::kSystem;
using platform::System;

/// Linux opens nothing longer, and resolving takes time by the square of the length.
constexpr std::size_t kLongestPath = 4096;

std::string home_text(System system) {
    return platform::get_env(system == System::Windows ? "USERPROFILE" : "HOME").value_or("/");
}

std::string shown(const Path& path, Quoting quoting) {
    return quoting == Quoting::Escaped ? escaped_path(path) : to_text(path);
}

/// Where a path leads.
struct Destination {
    std::string path;
    bool is_certain = true;
};

/// Resolves the deepest ancestor that exists, and appends the rest. Fails, with the system's reason, for an entry that
/// is there, is no link, and yet cannot be resolved, as one past Windows' length limit may be.
Result<Destination> resolve(const Path& path) {
    const auto text = to_text(path);
    const auto separators = path_separators(kSystem);
    bool is_certain = true;
    for (auto ancestor = trim_end(text, separators); !ancestor.empty();) {
        // "C:" alone would be the drive's working directory.
        if (kSystem == System::Windows && ancestor.substr(1) == ":") break;
        const auto real = platform::canonical_path(to_path(ancestor));
        if (real) return Destination{to_text(*real) + text.substr(ancestor.size()), is_certain};
        const auto name_start = ancestor.find_last_of(separators) + 1;
        // An entry that is there and yet cannot be resolved is a dangling link.
        if (const auto entry = platform::entry_info(to_path(ancestor))) {
            if (!entry->is_link) return tl::unexpected(real.error());
            is_certain = false;
        }
        if (ancestor.substr(name_start) == "..") is_certain = false;
        ancestor = trim_end(ancestor.substr(0, name_start), separators);
    }
    return Destination{text, is_certain};
}

}  // namespace

Path local_workspace_root(System system) {
    const auto home = home_text(system);
    if (system == System::Linux) return to_path(home + "/.local/share/tidewell/workspace");
    return to_path(platform::get_env("LOCALAPPDATA").value_or(home + "\\AppData\\Local") + "\\tidewell\\workspace");
}

std::vector<Path> allowed_roots(System system) {
    const auto home = home_text(system);
    std::vector<Path> roots;
    for (const char* folder : {"Documents", "Desktop", "Downloads"}) {
        if (system == System::Windows) roots.push_back(to_path(home + '\\' + folder));
        roots.push_back(to_path(home + '/' + folder));
    }
    roots.push_back(local_workspace_root(system));
    return roots;
}

Result<Path> normalize_user_path(std::string_view text, Quoting quoting) {
    const auto path = map_drive(trim(text), kSystem);
    if (path.empty()) return fail("path is empty");
    if (path.size() > kLongestPath) return fail("path is longer than {} bytes", kLongestPath);
    if (path.find('\0') != std::string::npos) return fail("path contains a NUL character");
    if (!is_absolute(path, kSystem)) {
        return fail(R"(path must be absolute (got {}). Use the full path like C:\Users\you\Documents\file.txt)",
                    shown(to_path(path), quoting));
    }
    return to_path(path);
}

Result<void> assert_path_allowed(const Path& path, Quoting quoting) {
    TW_CHECK(context(check_names(to_text(path), kSystem), "path " + shown(path, quoting)));
    const auto resolved = resolve(path);
    if (!resolved) {
        return fail("path {} could not be resolved to its canonical form: {}", shown(path, quoting), resolved.error());
    }
    const auto& destination = *resolved;
    const auto holds_it = [&](const Path& root) {
        const auto root_destination = resolve(root);
        return root_destination && is_inside(destination.path, root_destination->path, kSystem);
    };
    if (destination.is_certain && std::ranges::any_of(allowed_roots(), holds_it)) return {};
    return fail("path {} is outside the allowed paths (Documents, Desktop, Downloads, TW workspace)",
                shown(to_path(destination.path), quoting));
}

Result<Path> allowed_path(std::string_view text, Quoting quoting) {
    TW_TRY(auto path, normalize_user_path(text, quoting));
    TW_CHECK(assert_path_allowed(path, quoting));
    return path;
}

}  // namespace tw::tools
