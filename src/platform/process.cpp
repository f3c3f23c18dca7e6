#include "platform/process.h"

#include <thread>

namespace tw::platform {
namespace {

void capture(Captured& captured, std::string_view bytes, std::size_t cap) {
    const auto room = cap - captured.bytes.size();
    captured.bytes.append(bytes.substr(0, room));
    if (bytes.size() > room) captured.cut = true;
}

}  // namespace

Result<RunResult> run(Command command, const RunOptions& options) {
    RunResult result;
    const auto on_output = [&](Stream stream, std::string_view bytes) {
        if (stream == Stream::Output) {
            capture(result.output, bytes, options.output_cap);
        } else {
            capture(result.errors, bytes, options.errors_cap);
        }
    };
    if (options.input) command.input = Stdio::Pipe;
    TW_TRY(const auto process, Process::start(command, {.on_output = on_output}));
    const std::stop_callback kill_on_stop(options.stop, [&] { process->kill(); });

    // On a thread of its own, so that the time limit also holds for a child that never reads.
    std::jthread writer;
    if (options.input) {
        writer = std::jthread([&] {
            // A child is free to end without reading; its exit code tells how that went.
            std::ignore = process->write(*options.input);
            process->close_input();
        });
    }
    // Decided by the child's own end: a descendant that holds the pipes after it only shortens the output.
    if (options.time_limit && !process->wait_for_end(*options.time_limit)) {
        result.timed_out = true;
        process->kill();
    }
    result.exit_code = process->wait();
    return result;
}

}  // namespace tw::platform
