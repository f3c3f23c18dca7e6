#include "workspace/terminals.h"

#include "base/text.h"
#include "base/time.h"
#include "workspace/shells.h"

namespace tw::workspace {
namespace {

constexpr std::string_view kMarkerPrefix = "[TW-401] ";

/// 24 hexadecimal digits, from the clock and the process id.
std::string new_session_id() {
    constexpr std::uint64_t kLow48Bits = 0xffff'ffff'ffff;
    constexpr std::uint64_t kScramble = 0x79b9'7f4a'7c15;
    const std::chrono::nanoseconds since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto time = static_cast<std::uint64_t>(since_epoch.count());
    return fmt::format("{:012x}{:012x}", (time & kLow48Bits) ^ platform::process_id(), (time * kScramble) & kLow48Bits);
}

}  // namespace

class Terminals::Session {
public:
    Session(std::string id, std::string shell, OnMarker on_marker)
        : id_(std::move(id)), shell_(std::move(shell)), on_marker_(std::move(on_marker)) {}

    Result<void> start(platform::Command command) {
        const auto program = to_text(command.program);
        command.input = platform::Stdio::Pipe;
        // On Windows a shell is also the usual way to start programs that are meant to outlive it.
        command.kill_descendants = platform::kSystem == platform::System::Linux;
        // Also what leaves the shell's process group or session, when the terminal is killed or its shell ends.
        command.contain_descendants = command.kill_descendants;
        auto observer =
            observe_lines(std::bind_front(&Session::on_line, this), std::bind_front(&Session::on_exit, this));
        TW_TRY(process_,
               context(platform::Process::start(with_batch_interpreter(std::move(command)), std::move(observer)),
                       "spawn " + program));
        return {};
    }

    TerminalPoll poll(std::uint64_t since_seq) {
        const auto state = state_.lock();
        TerminalPoll poll{.alive = !state->exit_code, .chunks = state->output.since(since_seq)};
        if (const auto code = state->exit_code) {
            const bool told = std::exchange(state->exit_told, true);
            poll.exit_info = told ? "process already reaped or killed" : fmt::format("exit code {}", *code);
        }
        return poll;
    }

    Result<void> write(std::string input) {
        if (!is_alive()) return fail("session already ended");
        return context(process_->write(as_input_line(std::move(input), shell_)), "write");
    }

    void kill() { process_->kill(); }

    [[nodiscard]] TerminalSessionInfo info() const { return {id_, shell_, started_at_, is_alive()}; }

private:
    struct State {
        OutputLog output;
        std::optional<int> exit_code;
        bool exit_told = false;
    };

    [[nodiscard]] bool is_alive() const { return !state_.lock()->exit_code; }

    void on_line(ChunkStream stream, std::string line) {
        const auto text = trim_end(line, "\r\n");
        if (stream != ChunkStream::Stderr || !text.starts_with(kMarkerPrefix)) {
            state_.lock()->output.append(stream, std::move(line));
        } else if (shell_ == kTuiShell) {
            on_marker_(text.substr(kMarkerPrefix.size()), fmt::format("[tidewell][tw-terminal {}]", id_));
        }
    }

    void on_exit(int exit_code) {
        const auto state = state_.lock();
        state->output.append(ChunkStream::System, "[stdout closed]\n");
        state->output.append(ChunkStream::System, "[stderr closed]\n");
        state->exit_code = exit_code;
    }

    const std::string id_;
    const std::string shell_;
    const OnMarker on_marker_;
    const std::uint64_t started_at_ = unix_seconds();
    Guarded<State> state_;
    /// Last, because its thread uses the members above until it is destroyed.
    std::unique_ptr<platform::Process> process_;
};

Terminals::Terminals(Path resources, OnMarker on_marker)
    : resources_(std::move(resources)), on_marker_(std::move(on_marker)) {}

Result<std::string> Terminals::start(const std::string& shell) {
    TW_TRY(auto command, shell_command(shell, resources_));
    auto id = new_session_id();
    const auto session = std::make_shared<Session>(id, shell, on_marker_);
    TW_CHECK(session->start(std::move(command)));
    if (!sessions_.lock()->emplace(id, session).second) return fail("terminal session '{}' already exists", id);
    return id;
}

Result<TerminalPoll> Terminals::poll(const std::string& id, std::uint64_t since_seq) {
    TW_TRY(const auto session, find(id));
    return session->poll(since_seq);
}

Result<void> Terminals::write(const std::string& id, std::string input) {
    TW_TRY(const auto session, find(id));
    return session->write(std::move(input));
}

void Terminals::kill(const std::string& id) {
    // Letting go of the session is not enough: a write that is blocked holds on to it.
    if (const auto entry = sessions_.lock()->extract(id)) entry.mapped()->kill();
}

void Terminals::kill_all() {
    for (const auto& [id, session] : sessions_.exchange({}))
        session->kill();
}

std::vector<TerminalSessionInfo> Terminals::list() const {
    std::vector<TerminalSessionInfo> infos;
    for (const auto& [id, session] : sessions_.copy())
        infos.push_back(session->info());
    return infos;
}

Result<std::shared_ptr<Terminals::Session>> Terminals::find(const std::string& id) const {
    const auto sessions = sessions_.lock();
    const auto entry = sessions->find(id);
    if (entry == sessions->end()) return fail("terminal session '{}' not found", id);
    return entry->second;
}

}  // namespace tw::workspace
