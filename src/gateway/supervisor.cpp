#include "gateway/supervisor.h"

#include <algorithm>
#include <list>
#include <thread>

#include "base/text.h"
#include "gateway/document.h"
#include "gateway/launcher.h"
#include "gateway/output_watch.h"
#include "gateway/port_clearing.h"
#include "gateway/probe.h"
#include "gateway/stored_key.h"
#include "platform/folders.h"
#include "platform/log.h"
#include "platform/ports.h"
#include "platform/process_table.h"

namespace tw::gateway {

using namespace std::chrono_literals;
using platform::log_line;
using platform::print_error;

/// How long a probe is waited for before the others, and the end of the wait, are looked at.
constexpr Duration kProbeSlice = 20ms;
/// How many probes in a row `after_end` sends to a port whose holder closes them unanswered.
constexpr int kEndedProbes = 3;

/// One launcher, and the output that it shares with its gateway.
class Supervisor::Launch {
public:
    explicit Launch(OutputWatch::OnRejectedKey on_rejected_key) : watch_(std::move(on_rejected_key)) {}

    Result<void> start(const Settings& settings) {
        const platform::Command command{
            .program = settings.launcher,
            .args = {"--gateway-port", std::to_string(settings.port), std::string(kUntilInputEnds)},
            .env = {{std::string(platform::kResourcesVariable), to_text(settings.resources)}},
            // Never written to, it closes when this process ends, and the launcher with it.
            .input = platform::Stdio::Pipe,
        };
        platform::ProcessObserver observer{
            .on_output = [this](platform::Stream stream, std::string_view bytes) { watch_.feed(stream, bytes); },
            .on_read_error = [](platform::Stream /*stream*/, const std::string& reason) { report_error(reason); },
            .on_child_end = &report_end,
            .on_exit = [this](int code) { note_exit(code); },
            // The gateway goes on writing to these pipes for as long as it lives.
            .drain_limit = std::chrono::years(100),
        };
        TW_TRY(process_, platform::Process::start(command, std::move(observer)));
        return {};
    }

    [[nodiscard]] bool was_killed() const { return killed_; }

    /// False when it had been killed before.
    bool kill() {
        if (killed_.exchange(true)) return false;
        process_->kill();
        return true;
    }

    /// Also reaches a gateway that is still starting, and so cannot be found by its port yet.
    void kill_with_gateway() {
        if (!killed_.exchange(true) && !end_reason()) std::ignore = platform::kill_process_tree(process_->id());
    }

    /// Present once both launcher and gateway have gone.
    [[nodiscard]] std::optional<std::string> end_reason() const { return end_reason_.copy(); }

private:
    static void report_error(const std::string& reason) {
        log_line("launcher.error: {}", reason);
        print_error("[launcher.error] {}", reason);
    }

    /// As soon as the launcher itself has ended, though its gateway may go on for long.
    static void report_end(const platform::ChildEnd& end) {
        const auto shown = [](std::optional<int> value) {
            return value ? fmt::format("Some({})", *value) : std::string("None");
        };
        log_line("launcher.terminated code={} signal={}", shown(end.code), shown(end.signal));
        print_error("[launcher.terminated] code={} signal={}", shown(end.code), shown(end.signal));
    }

    /// Once the gateway too has gone.
    void note_exit(int code) {
        const bool explained = code != 0 && !killed_ && !watch_.last_launcher_message().empty();
        end_reason_.exchange(explained ? watch_.last_launcher_message()
                                       : fmt::format("the launcher ended with code {}", code));
    }

    OutputWatch watch_;
    std::atomic<bool> killed_ = false;
    Guarded<std::optional<std::string>> end_reason_;
    // Last, so that its thread ends before what that thread uses.
    std::unique_ptr<platform::Process> process_;
};

Supervisor::Supervisor(ConfigFile& config, Settings settings) : config_(config), settings_(std::move(settings)) {}

Supervisor::~Supervisor() {
    shut_down();
}

void Supervisor::on_rejected_key(RejectedKeyHandler handler) {
    handlers_.lock()->handler = std::move(handler);
}

bool Supervisor::has_launcher() const {
    const auto latest = latest_.copy();
    return latest && !latest->was_killed();
}

bool Supervisor::port_is_open() const {
    return platform::probe_loopback_port(port(), 300ms).has_value();
}

Result<void> Supervisor::spawn_launcher_and_wait() {
    const std::lock_guard turn(launch_mutex_);
    return launch();
}

Result<std::optional<std::string>> Supervisor::start_gateway_after_login() {
    const std::lock_guard turn(launch_mutex_);
    const auto asked = SteadyClock::now();
    if (auto probe = AnswerProbe::send(port())) {
        const auto heard = await_answer(*probe, asked);
        if (heard == Hearing::Answered) {
            log_line("start_gateway_after_login: idempotent no-op — gateway already serving on port {}", port());
            log_serving();
            return std::nullopt;
        }
        if (heard == Hearing::Silent) {
            // Busy, slow or stopped: only a silence as long as the hang limit tells them apart.
            log_line(
                "start_gateway_after_login: gateway on port {} holds its port but gave no answer within {}; following "
                "it",
                port(),
                format_duration(settings_.probe_period));
            watch_silence(std::move(*probe), asked);
            return fmt::format(
                "VavoRodo is not answering yet. Tidewell starts it again if it stays silent for {}, or you can restart "
                "it now.",
                format_duration(settings_.hang_limit));
        }
        log_line("start_gateway_after_login: gateway on port {} ended without answering; starting it again", port());
    }
    if (!await_key()) {
        log_line(
            "start_gateway_after_login: rejected — NIMBRA_API_KEY still not set after waiting for an in-flight login "
            "(frontend called before nimbra_login, and it never completed)");
        return fail(
            "start_gateway_after_login called before NIMBRA_API_KEY was set; frontend must call nimbra_login first.");
    }
    if (!port_is_open()) {
        log_line(
            "start_gateway_after_login: TCP port {} closed; gateway is dead, proceeding to clean+respawn (Lesson 477)",
            port());
    }
    if (kill_launcher()) {
        print_error("[tidewell] killing previous launcher before respawn");
        log_line("start_gateway_after_login: killing previous launcher handle before respawn");
    }

    log_line("start_gateway_after_login: spawn_launcher_and_wait start (after login)");
    auto launched = launch();
    log_line("start_gateway_after_login: spawn_launcher_and_wait returned {}",
             launched ? R"(Ok("Ok"))" : fmt::format("Err({})", json::compact(launched.error().text)));
    TW_CHECK(launched);
    return std::nullopt;
}

Result<void> Supervisor::refresh_gateway() {
    const std::lock_guard turn(launch_mutex_);
    log_line("tw_refresh_gateway: force-killing launcher to pick up new JWT");
    print_error("[tidewell] tw_refresh_gateway: force-killing launcher sidecar");
    kill_launcher();
    return launch();
}

bool Supervisor::kill_launcher() {
    const auto latest = latest_.copy();
    return latest && latest->kill();
}

Result<void> Supervisor::stop_gateway() {
    ++interruptions_;
    end_watch();
    const std::lock_guard turn(launch_mutex_);
    --interruptions_;
    if (const auto latest = latest_.copy()) latest->kill_with_gateway();
    return kill_orphan_holding_port(port());
}

void Supervisor::shut_down() {
    ++interruptions_;
    end_watch();
    {
        const std::lock_guard turn(launch_mutex_);
        kill_launcher();
    }
    // Dropping the futures waits for them, and the handlers may need this object meanwhile.
    handlers_.exchange({});
}

Supervisor::Hearing Supervisor::await_answer(AnswerProbe& probe, SteadyClock::time_point asked) {
    const auto deadline = asked + settings_.probe_period;
    do {
        // An answer to the probes of a silence that is being followed counts too: they were sent earlier.
        if (answered_at_.load() >= asked) return Hearing::Answered;
        switch (probe.heard_within(kProbeSlice)) {
            case AnswerProbe::Heard::Answer:
                answered_at_ = SteadyClock::now();
                return Hearing::Answered;
            case AnswerProbe::Heard::End:
                return after_end();
            case AnswerProbe::Heard::Nothing:
                break;
        }
    } while (!settings_.stop.stop_requested() && SteadyClock::now() < deadline);
    return Hearing::Silent;
}

Supervisor::Hearing Supervisor::after_end() {
    // A gateway that ends closes its connections one by one, and its port may take one more for a moment: a probe sent
    // then ends in its turn, and the next finds the port closed. Whatever goes on closing probes unanswered while it
    // holds the port has not gone, and is followed as a silent gateway.
    const auto deadline = SteadyClock::now() + settings_.probe_period;
    for (int tries = 0; tries < kEndedProbes; ++tries) {
        auto probe = AnswerProbe::send(port());
        if (!probe) return Hearing::Gone;
        auto heard = AnswerProbe::Heard::Nothing;
        while (heard == AnswerProbe::Heard::Nothing && !is_interrupted() && SteadyClock::now() < deadline) {
            heard = probe->heard_within(kProbeSlice);
        }
        if (heard == AnswerProbe::Heard::Answer) {
            answered_at_ = SteadyClock::now();
            return Hearing::Answered;
        }
        if (heard == AnswerProbe::Heard::Nothing) break;
    }
    return Hearing::Silent;
}

void Supervisor::log_serving() const {
    if (const auto status = probe_gateway_http(gateway_url(port()), 500ms)) {
        log_line("gateway_is_serving: YES — HTTP {} on port {}", *status, port());
    } else {
        log_line(
            "gateway_is_serving: YES (TCP open, HTTP probe transient failure: {}) — port-open means alive (Lesson 477)",
            status.error());
    }
}

void Supervisor::watch_silence(AnswerProbe probe, SteadyClock::time_point since) {
    const std::lock_guard guard(watch_mutex_);
    if (watching_ || is_interrupted()) return;
    watching_ = true;
    // The thread that this replaces has ended, or is about to.
    watch_ = std::jthread([this, since, first = std::move(probe)](const std::stop_token& stop) mutable {
        follow_silence(std::move(first), since, stop);
        watching_ = false;
    });
}

void Supervisor::follow_silence(AnswerProbe first, SteadyClock::time_point since, const std::stop_token& stop) {
    // Each probe stays open, so that a late answer to any of them counts.
    std::list<AnswerProbe> probes;
    probes.push_back(std::move(first));
    const auto gone = [&] {
        restart_silent_gateway(
            since, fmt::format("went away after {} of silence", format_duration(SteadyClock::now() - since)));
    };
    const auto answered = [&] {
        log_line(
            "gateway on port {} answered after {} of silence", port(), format_duration(answered_at_.load() - since));
    };
    for (auto next = since + settings_.probe_period; !stop.stop_requested() && !is_interrupted();) {
        const auto now = SteadyClock::now();
        if (answered_at_.load() >= since) return;
        if (now - since >= settings_.hang_limit) {
            return restart_silent_gateway(
                since,
                fmt::format("gave no answer for {}, and is taken as hung", format_duration(settings_.hang_limit)));
        }
        if (now >= next) {
            auto probe = AnswerProbe::send(port());
            if (!probe) return gone();
            probes.push_back(std::move(*probe));
            next += settings_.probe_period;
        }
        bool ended = false;
        for (auto& probe : probes) {
            const auto heard = probe.heard_within(kProbeSlice);
            if (heard == AnswerProbe::Heard::Answer) {
                answered_at_ = SteadyClock::now();
                return answered();
            }
            ended = ended || heard == AnswerProbe::Heard::End;
        }
        if (!ended) continue;
        const auto after = after_end();
        if (after == Hearing::Gone) return gone();
        if (after == Hearing::Answered) return answered();
        // Whatever holds the port closed a probe without answering it, which is no answer: the others go on.
        probes.remove_if([](AnswerProbe& probe) { return probe.heard_within({}) == AnswerProbe::Heard::End; });
    }
}

void Supervisor::restart_silent_gateway(SteadyClock::time_point since, std::string_view cause) {
    const std::lock_guard turn(launch_mutex_);
    // A probe of another caller, or a launch, may have been answered meanwhile.
    if (is_interrupted() || answered_at_.load() >= since) return;
    if (!environment_key()) {
        log_line("gateway on port {} {}, but without a key it is not started again", port(), cause);
        return;
    }
    print_error("[tidewell] gateway on port {} does not answer; restarting it", port());
    log_line("gateway on port {} {}; ended and started again", port(), cause);
    kill_launcher();
    if (const auto launched = launch(); !launched) {
        log_line("restart of the silent gateway failed: {}", launched.error());
    }
}

void Supervisor::end_watch() {
    std::jthread ending;
    {
        const std::lock_guard guard(watch_mutex_);
        ending = std::move(watch_);
    }
    // Its destructor asks it to stop, and waits for it.
}

bool Supervisor::is_interrupted() const {
    return interruptions_ > 0 || settings_.stop.stop_requested();
}

bool Supervisor::await_key() {
    const auto deadline = std::chrono::steady_clock::now() + settings_.key_limit;
    while (!environment_key()) {
        if (is_interrupted()) return false;
        if (std::chrono::steady_clock::now() >= deadline) return publish_env_key_from_chat_json(config_);
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

Result<void> Supervisor::launch() {
    constexpr std::string_view kInterrupted = "the launch was cancelled";
    if (is_interrupted()) return fail(std::string(kInterrupted));
    if (const auto cleared = kill_orphan_holding_port(port()); !cleared) {
        print_error("[tidewell] Lesson 462: kill_orphan_holding_port({}) returned: {}", port(), cleared.error());
    }

    print_error("[tidewell] spawning sidecar: {} --gateway-port {}", kLauncherName, port());
    log_line("spawn_launcher_and_wait: about to sidecar-spawn {} --gateway-port {}", kLauncherName, port());
    const auto launch = std::make_shared<Launch>([this](const std::string& line) { start_rejected_key_handler(line); });
    if (auto started = context(launch->start(settings_), "sidecar spawn failed"); !started) {
        print_error("[tidewell] {}", started.error());
        platform::write_log_line(started.error().text);
        return started;
    }
    latest_.exchange(launch);

    auto ready = wait_for_gateway_ready(
        port(),
        settings_.ready_limit,
        [&] { return is_interrupted() ? std::optional(std::string(kInterrupted)) : launch->end_reason(); },
        settings_.stop);
    if (ready) answered_at_ = SteadyClock::now();
    if (ready || !contains(ready.error().text, "missing required resource")) return ready;
    return fail("{}. The gateway's files ({}, package.json, node_modules and {}) belong in {}",
                ready.error(),
                platform::kGatewayScript,
                platform::program_file_name("node"),
                to_text(settings_.resources));
}

void Supervisor::start_rejected_key_handler(const std::string& line) {
    const auto handlers = handlers_.lock();
    if (!handlers->handler) return;
    std::erase_if(handlers->running, [](const auto& run) { return run.wait_for(0s) == std::future_status::ready; });
    handlers->running.push_back(std::async(std::launch::async, handlers->handler, line));
}

}  // namespace tw::gateway
