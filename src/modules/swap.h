#pragma once

#include <string_view>

#include "base/result.h"
#include "platform/files.h"

/// Replacing a module's folder without ever losing the version that was there, and taking it out whole. The modules
/// folder holds:
///
///     <id>               an installed module
///     <id>.tmp-<random>  one that is being prepared
///     <id>.old-<pid>     the version that an upgrade replaced
///     .tmp/              downloads, a note for each swap that is under way, and in removed/ what uninstalls took out
namespace tw::modules {

/// Whether `name` is one of the last three.
bool is_work_folder(std::string_view name);

Path staging_folder(const Path& modules);

/// A new "<id>.tmp-<uuid>" in `modules`, in which a module is made ready.
Path preparation_folder(const Path& modules, std::string_view id);

/// Makes `prepared` the folder of module `id`, and returns that. After a failure the earlier version is in place.
Result<Path> swap_in(const Path& modules, std::string_view id, const Path& prepared);

/// Puts the earlier version back where a swap was cut off half-way.
void undo_interrupted_swaps(const Path& modules);

/// Takes the folder of module `id` out of `modules` in one step, then removes its files. A cut leaves the module whole
/// or gone; files that could not be removed go at the next `remove_leftovers`.
Result<void> take_out(const Path& modules, std::string_view id);

/// Removes what an operation that was cut off left: prepared folders, downloads and the files of uninstalled modules,
/// with a line in the log for each. Backups and the notes of swaps stay. Only while no operation is under way.
void remove_leftovers(const Path& modules);

}  // namespace tw::modules
