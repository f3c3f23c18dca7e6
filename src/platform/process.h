#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/time.h"
#include "platform/path.h"
#include "platform/system.h"

/// Child processes. No shell is involved, and a child inherits nothing but its three streams and its environment.
namespace tw::platform {

enum class Stdio { Null, Inherit, Pipe };
enum class Stream { Output, Errors };

struct Command {
    Path program;  ///< A bare name is looked for on `PATH`.
    std::vector<std::string> args;
    std::optional<Path> working_dir;

    /// Changes to the current environment; an empty value removes the variable.
    std::map<std::string, std::optional<std::string>> env;

    Stdio input = Stdio::Null;
    Stdio output = Stdio::Pipe;
    Stdio errors = Stdio::Pipe;

    /// Whether a kill also ends whatever the child has started. On Windows the child's job also ends all of it when
    /// this process ends, however it ends, while the child runs.
    bool kill_descendants = false;

    /// Linux only: the child runs under a keeper that adopts all it starts, also what leaves its process group or
    /// session, and ends all of that when the child ends or is killed, when its `Process` goes, and when this process
    /// ends, however it ends. The child's id is then the keeper's.
    bool contain_descendants = false;

    /// With `contain_descendants`: what the child leaves running when it ends by itself is left alone, as a job does
    /// on Windows. A kill, and the end of this process while the child runs, still end all of it.
    bool leave_jobs = false;

    /// Windows only: `args` are joined by spaces as they stand, for a program with quoting rules of its own.
    bool verbatim_args = false;
};

/// How a child itself ended: by its own exit, with a code, or by a signal.
struct ChildEnd {
    std::optional<int> code;
    std::optional<int> signal;  ///< POSIX only.
};

/// What a `Process` reports, from threads of the process object, which the calls must neither destroy nor wait for.
/// All but `on_child_end` come one at a time.
struct ProcessObserver {
    std::function<void(Stream, std::string_view bytes)> on_output;

    /// A stream that failed, with the system's reason. Its output ends there. POSIX only: on Windows a pipe's failure
    /// looks like its end.
    std::function<void(Stream, const std::string& reason)> on_read_error;

    /// Called once, as soon as the child has ended, while what it started may still be writing to its pipes.
    std::function<void(const ChildEnd&)> on_child_end;

    /// Called once, after the last output.
    std::function<void(int exit_code)> on_exit;

    /// How long output is still read after the child has ended, when a descendant holds the pipes open.
    Duration drain_limit = std::chrono::milliseconds(500);
};

/// Owns one child, whose output it drains all the time. Every member may be called from any thread. A child that is
/// still running is killed when the object goes. Death by signal n reads as exit code 128 + n; on Windows a
/// killed child's code is 1.
class Process {
public:
    static Result<std::unique_ptr<Process>> start(const Command& command, ProcessObserver observer = {});
    virtual ~Process() = default;

    [[nodiscard]] virtual ProcessId id() const = 0;

    /// Blocks while the input pipe is full, but not beyond the child's end, and never holds up `kill`.
    virtual Result<void> write(std::string_view bytes) = 0;
    virtual void close_input() = 0;

    /// The exit code, once the child has ended and `on_exit` has returned.
    virtual int wait() = 0;
    virtual std::optional<int> wait_for(Duration limit) = 0;

    /// Whether the child itself ends within `limit`. Its output may still be read for a while after that.
    virtual bool wait_for_end(Duration limit) = 0;

    /// Ends the child at once, without waiting for it. Harmless when it has ended.
    virtual void kill() = 0;
};

struct RunOptions {
    /// Written while the output is read, then the input is closed. When absent, `Command::input` applies.
    std::optional<std::string> input;
    std::optional<Duration> time_limit;
    std::size_t output_cap = std::numeric_limits<std::size_t>::max();
    std::size_t errors_cap = std::numeric_limits<std::size_t>::max();
    std::stop_token stop;  ///< Kills the child.
};

struct Captured {
    std::string bytes;
    bool cut = false;  ///< More than the cap was printed, and dropped.
};

struct RunResult {
    int exit_code = 0;
    bool timed_out = false;  ///< The child was killed; what it had printed is kept.
    Captured output;
    Captured errors;
};

/// Runs `command` to its end. Only a failure to start it is an error.
Result<RunResult> run(Command command, const RunOptions& options = {});

/// Starts a child that outlives this process and leaves no zombie. Streams set to `Pipe` go nowhere. `on_exit`, when
/// given, is told the child's exit code on a thread of its own, unless this process ends first.
Result<ProcessId> start_detached(const Command& command, std::function<void(int exit_code)> on_exit = {});

/// The first program called `name` on `PATH`; on Windows ".exe" is added to a name without an ending.
std::optional<Path> find_on_path(std::string_view name);

}  // namespace tw::platform
