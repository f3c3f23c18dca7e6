#pragma once

#include "agents/client.h"
#include "base/coded_error.h"
#include "platform/path.h"

/// The runs and their results, as the web UI shows them.
namespace tw::agents {

struct AgentRunListArgs {
    std::optional<std::int64_t> task_id;
    std::optional<std::int64_t> limit;

    static constexpr auto kJson = json::record("AgentRunListArgs",
                                               json::field("task_id", &AgentRunListArgs::task_id),
                                               json::field("limit", &AgentRunListArgs::limit));
};

struct AgentRunList {
    std::vector<AgentRun> runs;
    /// Runs that the cloud takes for running, whose worker here has finished and whose report is still being tried.
    std::vector<std::int64_t> pending_local;
    /// The same, but the cloud refused every report, and no more are tried.
    std::vector<std::int64_t> not_reported;

    static constexpr auto kJson = json::record("AgentRunList",
                                               json::field("runs", &AgentRunList::runs),
                                               json::field("pending_local", &AgentRunList::pending_local),
                                               json::field("not_reported", &AgentRunList::not_reported));
};

struct ArtifactEntry {
    std::int64_t run_id = 0;
    std::optional<std::int64_t> task_id;
    std::optional<std::string> task_name;
    std::string note_id;
    std::int64_t bytes = 0;
    std::optional<std::string> summary;
    std::optional<std::string> finished_at;
    std::string scheduled_for;

    static constexpr auto kJson = json::record("ArtifactEntry",
                                               json::field("run_id", &ArtifactEntry::run_id),
                                               json::field("task_id", &ArtifactEntry::task_id),
                                               json::field("task_name", &ArtifactEntry::task_name),
                                               json::field("note_id", &ArtifactEntry::note_id),
                                               json::field("bytes", &ArtifactEntry::bytes),
                                               json::field("summary", &ArtifactEntry::summary),
                                               json::field("finished_at", &ArtifactEntry::finished_at),
                                               json::field("scheduled_for", &ArtifactEntry::scheduled_for));
};

struct ArtifactList {
    std::vector<ArtifactEntry> artifacts;
    std::uint64_t count = 0;
    std::int64_t total_bytes = 0;

    static constexpr auto kJson = json::record("ArtifactList",
                                               json::field("artifacts", &ArtifactList::artifacts),
                                               json::field("count", &ArtifactList::count),
                                               json::field("total_bytes", &ArtifactList::total_bytes));
};

struct ArtifactDetail {
    std::int64_t run_id = 0;
    std::string note_id;
    std::optional<std::string> content;
    json::Value result;
    json::Value usage;
    std::string status;

    static constexpr auto kJson = json::record("ArtifactDetail",
                                               json::field("run_id", &ArtifactDetail::run_id),
                                               json::field("note_id", &ArtifactDetail::note_id),
                                               json::field("content", &ArtifactDetail::content),
                                               json::field("result", &ArtifactDetail::result),
                                               json::field("usage", &ArtifactDetail::usage),
                                               json::field("status", &ArtifactDetail::status));
};

Coded<AgentRunList> run_list(const AgentClient& client, const Path& tasks_folder, const AgentRunListArgs& args);

/// The results of recent successful runs that the user has not dismissed.
Coded<ArtifactList> pending_artifacts(const AgentClient& client);

/// All runs of a task share one note, so only the newest has an artifact.
Coded<ArtifactDetail> artifact_detail(const AgentClient& client, std::int64_t run_id);

}  // namespace tw::agents
