#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/record.h"
#include "base/result.h"
#include "platform/path.h"
#include "platform/process_table.h"

/// The record of an update that waits for Tidewell's exit to be installed. It is written before "Download & install"
/// answers, so that a run that never reaches its exit, being killed or cut off by a power cut, loses nothing: the next
/// start takes the update up.
namespace tw::updater {

struct PreparedUpdate {
    std::string folder;
    std::string version;
    std::string package_sha256;  ///< Of the package as it was verified: nothing else is installed for this record.
    std::optional<platform::ProcessStart> step;  ///< The install step, once an exit has handed the update over to it.

    static constexpr auto kJson = json::record("PreparedUpdate",
                                               json::field("folder", &PreparedUpdate::folder),
                                               json::field("version", &PreparedUpdate::version),
                                               json::field("packageSha256", &PreparedUpdate::package_sha256),
                                               json::field("step", &PreparedUpdate::step).omit_if_absent());
};

/// Empty when none is recorded. A record that names a folder that `prepare_install` did not make is refused.
Result<std::optional<PreparedUpdate>> read_prepared_update(const Path& file);

Result<void> record_prepared_update(const Path& file, const PreparedUpdate& update);

/// Whether the update's folder still holds the very package that was verified.
bool holds_verified_package(const PreparedUpdate& update);

/// Whether the install step that an exit handed the update over to is still at work.
bool is_step_running(const PreparedUpdate& update);

/// Removes each folder of an update in `parent` that `kept` does not name, unless an installation has begun in it: it
/// then holds the install step, or msiexec's log for the user to read.
void remove_unnamed_folders(const Path& parent, const std::vector<Path>& kept);

}  // namespace tw::updater
