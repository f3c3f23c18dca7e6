/*
 * Exchanges and removes module folders by renaming them, so that a cut leaves a state that can be
 * recognised on disk. `swap_in` moves the old folder aside, puts the prepared one in its place and
 * lets `conclude` settle the outcome; `undo_interrupted_swaps` does the same settling for notes
 * left by an earlier run. That must happen before the modules are scanned, or a module still in
 * its backup would be missed, and not while a swap is under way, whose note it would take away.
 */
#include "modules/swap.h"

#include <functional>

#include "base/text.h"
#include "crypto/random.h"
#include "modules/manifest.h"
#include "modules/paths.h"
#include "platform/entry_info.h"
#include "platform/log.h"
#include "platform/system.h"

namespace tw::modules {
namespace {

constexpr std::string_view kStagingName = ".tmp";
constexpr std::string_view kPreparationMark = ".tmp-";
constexpr std::string_view kBackupMark = ".old-";
constexpr std::string_view kRemovedName = "removed";
constexpr std::string_view kDownloadSuffix = ".tar.gz";

/// A swap is two renames, and between them the module has no folder. The note, an empty file with the backup's name,
/// tells that state from an uninstall, which leaves a backup without a module too.
struct Swap {
    Swap(const Path& modules, std::string_view id, const Path& backup_name)
        : target(modules / to_path(id)), backup(modules / backup_name), note(staging_folder(modules) / backup_name) {}

    [[nodiscard]] Result<void> move_aside() const {
        // An earlier backup of this name would block the rename. The note must be written before
        // the rename: a cut between the two leaves the module in place and a note to discard,
        // whereas the other order could leave a backup that looks like an uninstall.
        TW_CHECK(platform::remove_tree(backup));
        TW_CHECK(platform::replace_file(note, ""));
        return platform::rename_path(target, backup);
    }

    /// Restores the backup if the module has no folder. When that fails the note stays, for the next start.
    void conclude() const {
        if (!platform::path_exists(note)) return;
        // If the target exists, the swap either finished or never moved anything, and only the
        // note has to go. A missing target with a backup means that the second rename did not
        // happen.
        if (!platform::entry_info(target) && platform::entry_info(backup)) {
            if (const auto restored = platform::rename_path(backup, target); !restored) {
                platform::print_error("[modules] could not restore {}: {}", display(backup), restored.error());
                return;
            }
        }
        std::ignore = platform::remove_file(note);
    }

    Path target;
    Path backup;
    Path note;
};

Result<Path> perform(const Swap& swap, const Path& prepared) {
    // A first install has nothing to move aside, and so gets neither backup nor note.
    if (platform::entry_info(swap.target)) {
        TW_CHECK(context(swap.move_aside(), "backup existing install at " + display(swap.target)));
    }
    TW_CHECK(context(platform::rename_path(prepared, swap.target),
                     fmt::format("rename {} -> {}", display(prepared), display(swap.target))));
    return swap.target;
}

Path removed_folder(const Path& modules) {
    return staging_folder(modules) / to_path(kRemovedName);
}

void remove_leftover(const Path& leftover) {
    if (const auto removed = platform::remove_tree(leftover); !removed) {
        platform::print_error("[modules] could not remove {}: {}", display(leftover), removed.error());
        return;
    }
    platform::print_error("[modules] removed {}, left by an operation that was cut off", display(leftover));
    platform::log_line("[modules] removed {}, left by an operation that was cut off", display(leftover));
}

void remove_leftovers_in(const Path& folder, const std::function<bool(std::string_view)>& is_leftover) {
    // A folder that cannot be listed counts as empty. A leftover that cannot be removed is logged,
    // and the others still get their turn.
    for (const auto& entry : platform::list_folder(folder).value_or(std::vector<Path>())) {
        if (is_leftover(to_text(entry.filename()))) remove_leftover(entry);
    }
}

}  // namespace

bool is_work_folder(std::string_view name) {
    // The marks are sought anywhere in the name, since an id precedes them. A module whose own id
    // contained one would not be registered.
    return name == kStagingName || contains(name, kPreparationMark) || contains(name, kBackupMark);
}

Path staging_folder(const Path& modules) {
    return modules / to_path(kStagingName);
}

Path preparation_folder(const Path& modules, std::string_view id) {
    return modules / to_path(fmt::format("{}{}{}", id, kPreparationMark, crypto::random_uuid().text()));
}

Result<Path> swap_in(const Path& modules, std::string_view id, const Path& prepared) {
    // Module "notes" in process 4711 gets the backup "notes.old-4711". A second upgrade in that
    // process uses the same name again and replaces the first backup.
    const Swap swap(modules, id, to_path(fmt::format("{}{}{}", id, kBackupMark, platform::process_id())));
    auto swapped = perform(swap, prepared);
    // Called after success and failure alike, as it reads the outcome from the disk. If the new
    // folder could not be moved in, the old one returns here.
    swap.conclude();
    return swapped;
}

void undo_interrupted_swaps(const Path& modules) {
    for (const auto& file : platform::list_folder(staging_folder(modules)).value_or(std::vector<Path>())) {
        const auto name = to_text(file.filename());
        // "notes.old-4711" gives "notes". A download such as "notes.tar.gz" has no mark, so `id`
        // equals `name` and it is passed over. The note's full name is handed on, because the
        // backup carries the earlier process's number, not this one's.
        const auto id = name.substr(0, name.find(kBackupMark));
        if (id != name && is_safe_module_id(id)) Swap(modules, id, file.filename()).conclude();
    }
}

Result<void> take_out(const Path& modules, std::string_view id) {
    const auto removed = removed_folder(modules);
    // The random part keeps a second uninstall of the same id from meeting files that the first
    // could not remove.
    const auto taken = removed / to_path(fmt::format("{}-{}", id, crypto::random_uuid().text()));
    TW_CHECK(platform::create_folders(removed));
    // The module is gone from this rename on; a failure up to here leaves it installed.
    TW_CHECK(platform::rename_path(modules / to_path(id), taken));
    // Out of the modules' place already: what stays is a leftover, and no reason to fail.
    if (const auto emptied = platform::remove_tree(taken); !emptied) {
        platform::print_error("[modules] could not remove {} yet: {}", display(taken), emptied.error());
    }
    return {};
}

void remove_leftovers(const Path& modules) {
    // The staging folder ".tmp" lacks the dash of the mark, so it stays, and with it the notes of
    // swaps.
    remove_leftovers_in(modules, [](std::string_view name) { return contains(name, kPreparationMark); });
    remove_leftovers_in(staging_folder(modules), [](std::string_view name) { return name.ends_with(kDownloadSuffix); });
    remove_leftovers_in(removed_folder(modules), [](std::string_view /*name*/) { return true; });
}

}  // namespace tw::modules
