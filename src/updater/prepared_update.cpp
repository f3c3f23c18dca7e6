/*
 * Keeps the one record that carries a prepared update from one run to the next, and clears away
 * update folders that nothing names. A folder's name must begin with kFolderPrefix both to be
 * accepted from a record and to be removed by the sweep, so the two tests have to stay alike.
 * Trouble with the record is returned to the caller, whereas trouble in the sweep is passed over.
 */
#include "updater/prepared_update.h"

#include <algorithm>

#include "crypto/hash.h"
#include "platform/files.h"
#include "platform/process_table.h"
#include "updater/update_folder.h"

namespace tw::updater {

Result<std::optional<PreparedUpdate>> read_prepared_update(const Path& file) {
    constexpr auto kUnreadable = "cannot read the update that waits to be installed";
    TW_TRY(const auto text, context(platform::read_if_present(file), kUnreadable));
    if (!text) return std::nullopt;
    TW_TRY(auto update, context(json::parse<PreparedUpdate>(*text), kUnreadable));
    // Only such a folder is ever installed from, or removed, for a record.
    if (!to_text(to_path(update.folder).filename()).starts_with(kFolderPrefix))
        return fail("{}: it names no folder of an update", kUnreadable);
    return update;
}

Result<void> record_prepared_update(const Path& file, const PreparedUpdate& update) {
    return context(platform::replace_file(file, json::pretty(update)), "cannot record the update that waits");
}

bool holds_verified_package(const PreparedUpdate& update) {
    const auto package = platform::read_file(to_path(update.folder) / to_path(kPackageFile));
    // A package that cannot be read gives false as well, so callers treat a missing file like a
    // changed one.
    return package && crypto::sha256_hex(*package) == update.package_sha256;
}

bool is_step_running(const PreparedUpdate& update) {
    return update.step && platform::is_running(*update.step);
}

void remove_unnamed_folders(const Path& parent, const std::vector<Path>& kept) {
    const auto is_kept = [&](const Path& folder) {
        return std::ranges::any_of(kept, [&](const Path& named) { return named.filename() == folder.filename(); });
    };
    // A parent that cannot be listed counts as empty: nothing is removed, and the start goes on.
    for (const auto& entry : platform::list_folder_entries(parent).value_or(std::vector<platform::FolderEntry>())) {
        const auto& folder = entry.path;
        if (!entry.is_folder || !to_text(folder.filename()).starts_with(kFolderPrefix) || is_kept(folder)) continue;
        if (platform::path_exists(folder / to_path(kStepProgram)) || platform::path_exists(folder / to_path(kLogFile)))
            continue;
        std::ignore = platform::remove_tree(folder);
    }
}

}  // namespace tw::updater
