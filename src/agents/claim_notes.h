#pragma once

#include <string>
#include <vector>

#include "agents/client.h"
#include "platform/path.h"

/// Claims on their way to the cloud. Each is noted before it is sent and forgotten once its answer is recorded, so that
/// a run that the cloud granted to a program that ended before it could record the answer is still found: by its task,
/// time and device.
namespace tw::agents {

/// Notes that this process is about to send `claim`, and returns the note.
Result<Path> note_claim(const Path& tasks_folder, const RunClaim& claim);

void forget_claim(const Path& note);

/// For each note whose program has ended, records as claimed by that program each run that the cloud holds for it, as
/// running, unknown here, so that it is closed like any run that lost its launcher; then forgets the note. One error
/// for each note whose runs could not be learnt.
std::vector<std::string> record_unanswered_claims(const AgentClient& client, const Path& tasks_folder);

/// Whether the entry of the runs folder is a run's folder rather than the notes'.
bool is_run_folder(const Path& entry);

}  // namespace tw::agents
