#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/guarded.h"
#include "base/record.h"
#include "workflows/workflow_file.h"
#include "workspace/gateway_runtime.h"
#include "workspace/output_log.h"

namespace tw::workflows {

enum class RunStatus { Running, Complete, Error, Killed };

constexpr auto json_names(RunStatus /*tag*/) {
    return json::names("running", "complete", "error", "killed");
}

struct ProsePoll {
    std::vector<workspace::Chunk> chunks;
    RunStatus status = RunStatus::Running;
    bool finished = false;  ///< No chunk follows, and the status is final.

    static constexpr auto kJson = json::record("ProsePoll",
                                               json::field("chunks", &ProsePoll::chunks),
                                               json::field("status", &ProsePoll::status),
                                               json::field("finished", &ProsePoll::finished));
};

/// Takes the events "prose:chunk" and "prose:status", in order, on a thread of the run. It must not block.
using EventSink = std::function<void(const std::string& event, const std::string& payload_json)>;

/// One run of a workflow by the gateway's runtime. Every member may be called from any thread.
class ProseRun {
public:
    static Result<std::shared_ptr<ProseRun>> start(std::string id,
                                                   const workspace::GatewayRuntime& runtime,
                                                   PreparedWorkflow workflow,
                                                   EventSink emit);

    /// Use `start`.
    ProseRun(std::string id, PreparedWorkflow workflow, EventSink emit);

    [[nodiscard]] ProsePoll poll(std::uint64_t last_seq) const;

    /// Returns once the run has finished. One that had finished before keeps its status.
    void cancel();

private:
    struct State {
        workspace::OutputLog output;
        RunStatus status = RunStatus::Running;
    };

    void on_line(workspace::ChunkStream stream, const std::string& line);
    void on_exit(int exit_code);
    void finish(RunStatus status, std::string message);

    const std::string id_;
    const EventSink emit_;
    std::optional<PreparedWorkflow> workflow_;  ///< Until the runtime has ended.
    std::atomic<bool> cancelled_ = false;
    Guarded<State> state_;
    /// Last, because its thread uses the members above until it is destroyed.
    std::unique_ptr<platform::Process> process_;
};

}  // namespace tw::workflows
