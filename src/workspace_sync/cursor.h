#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/path.h"

/// "workspace/cursor.json" in the application data folder: for each user, the last event that was taken in. Failures
/// are only logged. An empty user id has no cursor.
namespace tw::workspace_sync {

/// A file whose content is not understood is removed.
std::optional<std::int64_t> load_cursor(const Path& app_data_dir, const std::string& user_id);

/// A cursor only moves forward.
void save_cursor(const Path& app_data_dir, const std::string& user_id, std::int64_t event_id);

}  // namespace tw::workspace_sync
