/*
 * Runs one workflow as a child process and passes on what it writes. Each line arrives in on_line,
 * is appended to the shared output and is sent out as an event; on_exit closes the run through
 * finish. A caller can follow the events or call poll, as both draw on the same output in state_.
 */
#include "workflows/run.h"

#include "workflows/friendly_error.h"

namespace tw::workflows {
namespace {

using workspace::Chunk;
using workspace::ChunkStream;

struct ChunkEvent {
    std::string session_id;
    Chunk chunk;

    static constexpr auto kJson = json::record(
        "ChunkEvent", json::field("session_id", &ChunkEvent::session_id), json::field("chunk", &ChunkEvent::chunk));
};

struct StatusEvent {
    std::string session_id;
    RunStatus status = RunStatus::Running;

    static constexpr auto kJson = json::record("StatusEvent",
                                               json::field("session_id", &StatusEvent::session_id),
                                               json::field("status", &StatusEvent::status));
};

// Takes off one line end at most: two characters for "\r\n", one for "\n". A last line without an
// end stays as it is.
std::string_view without_line_end(std::string_view line) {
    if (line.ends_with('\n')) line.remove_suffix(line.ends_with("\r\n") ? 2 : 1);
    return line;
}

}  // namespace

Result<std::shared_ptr<ProseRun>> ProseRun::start(std::string id,
                                                  const workspace::GatewayRuntime& runtime,
                                                  PreparedWorkflow workflow,
                                                  EventSink emit) {
    auto command = runtime.configured_command({"prose", "run", to_text(workflow.file)});
    // A cancelled workflow must not go on through the tools that it has started.
    command.kill_descendants = true;

    // Made before the process, because the callbacks below are bound to it. They hold a plain
    // pointer and no share in the run, so it has to outlive their calls.
    auto run = std::make_shared<ProseRun>(std::move(id), std::move(workflow), std::move(emit));
    auto process = platform::Process::start(command,
                                            workspace::observe_lines(std::bind_front(&ProseRun::on_line, run.get()),
                                                                     std::bind_front(&ProseRun::on_exit, run.get())));
    if (!process) {
        return fail("Couldn't start the workflow (the underlying runtime failed to launch: {})", process.error());
    }
    // Output may arrive before this assignment, so on_line and on_exit must do without process_.
    run->process_ = std::move(*process);
    return run;
}

ProseRun::ProseRun(std::string id, PreparedWorkflow workflow, EventSink emit)
    : id_(std::move(id)), emit_(std::move(emit)), workflow_(std::move(workflow)) {}

ProsePoll ProseRun::poll(std::uint64_t last_seq) const {
    // One lock covers output and status, so the two belong to the same moment.
    const auto state = state_.lock();
    return {state->output.since(last_seq), state->status, state->status != RunStatus::Running};
}

void ProseRun::cancel() {
    // Set before the kill, as on_exit reads it: set afterwards, the exit could be reported as an
    // error with an exit code.
    cancelled_ = true;
    process_->kill();
    process_->wait();
}

void ProseRun::on_line(ChunkStream stream, const std::string& line) {
    auto data = stream == ChunkStream::Stderr ? friendly_prose_error(line) : std::string(without_line_end(line));
    // The lock lasts only for this statement, so emit_ runs without it and a sink may call poll.
    const ChunkEvent event{id_, state_.lock()->output.append(stream, std::move(data))};
    emit_("prose:chunk", json::compact(event));
}

void ProseRun::on_exit(int exit_code) {
    // The process has ended and needs the prepared workflow no longer, so it is let go before the
    // end is announced.
    workflow_.reset();
    if (cancelled_) {
        finish(RunStatus::Killed, "Workflow cancelled.");
    } else if (exit_code == 0) {
        finish(RunStatus::Complete, "Workflow finished.");
    } else {
        finish(RunStatus::Error, fmt::format("Workflow finished with a problem (exit code {}).", exit_code));
    }
}

void ProseRun::finish(RunStatus status, std::string message) {
    ChunkEvent last{.session_id = id_};
    {
        // Together, so that a poll which sees the end also gets the last chunk.
        const auto state = state_.lock();
        state->status = status;
        last.chunk = state->output.append(ChunkStream::System, std::move(message));
    }
    // Sent after the lock is released, status first. A listener must not stop at the status, since
    // the closing message comes after it.
    emit_("prose:status", json::compact(StatusEvent{id_, status}));
    emit_("prose:chunk", json::compact(last));
}

}  // namespace tw::workflows
