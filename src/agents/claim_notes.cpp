#include "agents/claim_notes.h"

#include <algorithm>

#include "agents/run_directory.h"
#include "base/text.h"
#include "crypto/hash.h"
#include "platform/files.h"
#include "platform/process_table.h"

namespace tw::agents {
namespace {

constexpr auto kNotesFolder = ".claiming";
constexpr std::size_t kNameDigits = 32;

struct ClaimNote {
    RunClaim claim;
    platform::ProcessId launcher = 0;
    std::optional<std::uint64_t> started;

    static constexpr auto kJson = json::record("ClaimNote",
                                               json::field("claim", &ClaimNote::claim),
                                               json::field("launcher", &ClaimNote::launcher),
                                               json::field("started", &ClaimNote::started));
};

Path notes_folder(const Path& tasks_folder) {
    return tasks_folder / "runs" / kNotesFolder;
}

bool same_time(const std::string& one, const std::string& other) {
    const auto first = parse_rfc3339(one);
    const auto second = parse_rfc3339(other);
    return first && second && floor<std::chrono::seconds>(*first) == floor<std::chrono::seconds>(*second);
}

/// Whether the cloud's run is the one that `claim` asked for, and still waits for its outcome.
bool answers(const AgentRun& run, const RunClaim& claim) {
    return run.status == json::name_of(RunStatus::Running) && run.task_id == claim.task_id &&
           run.event_id == claim.event_id && run.claimed_by == claim.claimed_by &&
           same_time(run.scheduled_for, claim.scheduled_for);
}

/// Whether a program recorded the answer, perhaps one that is at work on it. A folder alone tells nothing: a program
/// cut while it recorded the claim leaves one, with or without what an earlier run of the same id left. A claim that
/// cannot be read is taken for recorded, as no program leaves one.
bool is_recorded(const RunDirectory& directory, const AgentRun& run) {
    const auto claim = directory.read_claim();
    return !claim || (*claim && (*claim)->run_id == run.id && (*claim)->task_id == run.task_id);
}

Result<void> record_runs_of(const AgentClient& client, const Path& tasks_folder, const ClaimNote& note) {
    TW_TRY(const auto runs, client.recent_runs(note.claim.task_id));
    for (const auto& run : runs) {
        const auto directory = RunDirectory::of_run(tasks_folder, run.id);
        if (!answers(run, note.claim) || is_recorded(directory, run)) continue;
        TW_CHECK(directory.claim({run.id, note.claim.task_id, note.launcher, note.started}));
    }
    return {};
}

/// Temporary copies of notes that are being written lie beside them.
bool is_note(const Path& entry) {
    const auto name = to_text(entry.filename());
    return !name.starts_with('.') && name.ends_with(".json");
}

}  // namespace

Result<Path> note_claim(const Path& tasks_folder, const RunClaim& claim) {
    const auto self = platform::process_id();
    const ClaimNote note{claim, self, platform::process_start_time(self)};
    // One for each process and claim, however often the claim is sent again after a failure.
    const auto name = fmt::format("{}-{}.json", self, crypto::sha256_hex(json::compact(claim)).substr(0, kNameDigits));
    auto file = notes_folder(tasks_folder) / to_path(name);
    TW_CHECK(context(platform::create_folders(file.parent_path(), platform::Access::OwnerOnly),
                     "creating " + to_text(file.parent_path())));
    TW_CHECK(context(platform::replace_file(file, json::pretty(note)), "writing " + to_text(file)));
    return file;
}

void forget_claim(const Path& note) {
    std::ignore = platform::remove_file(note);
}

std::vector<std::string> record_unanswered_claims(const AgentClient& client, const Path& tasks_folder) {
    std::vector<std::string> errors;
    for (const auto& file : platform::list_folder(notes_folder(tasks_folder)).value_or(std::vector<Path>())) {
        if (!is_note(file)) continue;
        const auto text = platform::read_file(file);
        if (!text) {
            errors.push_back(fmt::format("reading {}: {}", to_text(file), text.error()));
            continue;
        }
        const auto note = json::parse<ClaimNote>(*text);
        // Written in one step, so only by hand can it be damaged: then nothing tells which run it was.
        if (!note) {
            forget_claim(file);
            continue;
        }
        if (note->started && platform::process_start_time(note->launcher) == note->started) continue;
        if (const auto recorded = record_runs_of(client, tasks_folder, *note); !recorded) {
            errors.push_back(fmt::format("finding the run of the claim in {}: {}", to_text(file), recorded.error()));
            continue;
        }
        forget_claim(file);
    }
    return errors;
}

bool is_run_folder(const Path& entry) {
    return parse_integer<std::int64_t>(to_text(entry.filename())).has_value();
}

}  // namespace tw::agents
