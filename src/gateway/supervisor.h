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
#include <vector>

#include "base/guarded.h"
#include "base/product.h"
#include "base/result.h"
#include "base/time.h"
#include "gateway/config_file.h"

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
        Duration hang_limit = std::chrono::seconds(4);  ///< For a gateway that holds its port to begin an answer.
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
    /// its port but does not answer within the hang limit is taken as hung, and ended first: then the result is a note
    /// that says so, for the user.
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

    enum class Liveness { Absent, Serving, Hung };
    [[nodiscard]] Liveness gateway_liveness() const;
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
};

}  // namespace tw::gateway
