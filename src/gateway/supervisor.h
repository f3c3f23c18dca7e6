#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "base/guarded.h"
#include "base/product.h"
#include "base/result.h"
#include "base/time.h"
#include "gateway/config_file.h"
#include "gateway/probe.h"

namespace tw::gateway {

/// Starts the gateway through `tidewell-launcher` and follows its output. Every member may be called from any thread;
/// launches take turns. The gateway outlives its launcher, and this object: the next launch clears its port.
class Supervisor {
public:
    struct Settings {
        Path launcher;
        Path resources;
        std::uint16_t port = product::kGatewayPort;
        Duration ready_limit = std::chrono::seconds(30);
        Duration key_limit = std::chrono::seconds(20);  ///< For a sign-in in flight to publish its key.
        /// How long a request to open the chat waits for the first byte of an answer from a gateway that holds its
        /// port, and how far apart the probes of a silent one are sent.
        Duration probe_period = std::chrono::seconds(3);
        /// How long such a gateway may give no byte to any probe before it is taken as hung, ended and started again.
        Duration hang_limit = std::chrono::seconds(20);
        std::stop_token stop;  ///< The application's end: cancels the launch in flight and refuses the next.
    };
    using RejectedKeyHandler = std::function<void(const std::string& line)>;

    Supervisor(ConfigFile& config, Settings settings);
    ~Supervisor();

    /// Runs on a thread of its own, at most once in 30 s per launch, with the line that reported the rejection.
    void on_rejected_key(RejectedKeyHandler handler);

    [[nodiscard]] std::uint16_t port() const { return settings_.port; }

    /// Whether a launcher has been started and not been killed since. It may have ended by itself.
    [[nodiscard]] bool has_launcher() const;

    /// Whether something accepts connections on the gateway's port.
    [[nodiscard]] bool port_is_open() const;

    /// Clears the port, starts the launcher, and waits until the gateway answers or the launcher gives up.
    Result<void> spawn_launcher_and_wait();

    /// Does nothing when the gateway answers; otherwise waits for the user's key and launches. A gateway that holds
    /// its port but gives no byte within the probe period is left running: the result is then a note for the user that
    /// it is not answering yet, and the gateway is probed on a thread of its own until it answers, or until it has been
    /// silent for the hang limit, when it is ended and started again. A gateway that answers is never ended by this.
    Result<std::optional<std::string>> start_gateway_after_login();

    /// Launches anew, whatever is running.
    Result<void> refresh_gateway();

    /// Ends the launcher but not its gateway, whose output is still followed. False when there was none.
    bool kill_launcher();

    /// Ends launcher and gateway, and any launch in flight. Call it once the key is gone, so that none can follow.
    Result<void> stop_gateway();

    /// Kills the launcher, refuses further launches, and waits for a rejected-key handler that is still running.
    void shut_down();

private:
    class Launch;
    struct Handlers {
        RejectedKeyHandler handler;
        std::vector<std::future<void>> running;
    };

    using SteadyClock = std::chrono::steady_clock;
    /// What became of the probes of a gateway that holds its port.
    enum class Hearing {
        Answered,
        Silent,
        Gone,  ///< A probe's connection ended with no byte, and the port takes no more.
    };

    /// Whether, within the probe period from `asked`, the probe or one of a silence that is followed is answered.
    Hearing await_answer(AnswerProbe& probe, SteadyClock::time_point asked);
    /// What a probe that ended with no byte tells, once new probes have been sent: whatever held the port may still
    /// hold it, or be ending, or another may have taken it.
    [[nodiscard]] Hearing after_end();
    void log_serving() const;
    /// Follows a gateway that has been silent to `probe` since `since` on a thread of its own, unless one does.
    void watch_silence(AnswerProbe probe, SteadyClock::time_point since);
    void follow_silence(AnswerProbe first, SteadyClock::time_point since, const std::stop_token& stop);
    /// Ends the gateway and starts it again, unless it answered since `since`, or the application is ending. `cause`
    /// completes "gateway on port N …" in the log.
    void restart_silent_gateway(SteadyClock::time_point since, std::string_view cause);
    void end_watch();
    [[nodiscard]] bool is_interrupted() const;
    bool await_key();
    Result<void> launch();
    void start_rejected_key_handler(const std::string& line);

    ConfigFile& config_;
    const Settings settings_;
    std::mutex launch_mutex_;
    /// How many callers want the launch in flight to give up.
    std::atomic<int> interruptions_ = 0;
    Guarded<Handlers> handlers_;
    /// Kept after its launcher is killed, for the sake of the gateway's output.
    Guarded<std::shared_ptr<Launch>> latest_;
    /// When the gateway last answered a probe or became ready.
    std::atomic<SteadyClock::time_point> answered_at_{};
    std::mutex watch_mutex_;
    std::atomic<bool> watching_ = false;
    /// Follows a silent gateway. Ended before this object's members.
    std::jthread watch_;
};

}  // namespace tw::gateway
