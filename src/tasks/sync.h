#pragma once

#include <stop_token>
#include <string>

#include "base/guarded.h"
#include "cloud/client.h"
#include "tasks/storage.h"

namespace tw::tasks {

/// Pulls the cloud's whole list and merges it: of two versions the later one wins, and on a tie the cloud's. Then
/// pushes each task that the cloud lacks or holds differently. Changes made here in the meantime are kept for the next
/// sync, also when this one is cut off before it can record what arrived. A push that fails does not stop the others,
/// unless the token was refused, but fails the sync, which then leaves the time of the last sync as it was. Returns a
/// summary for the user.
Result<std::string> sync_tasks(Guarded<Storage>& storage,
                               const cloud::Client& client,
                               const Clock& clock,
                               const std::stop_token& stop);

}  // namespace tw::tasks
