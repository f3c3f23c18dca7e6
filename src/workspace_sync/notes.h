#pragma once

#include "workspace_sync/api.h"

namespace tw::workspace_sync {

/// Does what `event` calls for: nothing, asking the phone for approval, or claiming the note and acknowledging its
/// request. True when the note has been answered. Failures are only logged.
bool handle_workspace_event(const WorkspaceApi& api, const WorkspaceEvent& event);

}  // namespace tw::workspace_sync
