#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "base/guarded.h"
#include "base/record.h"
#include "base/time.h"
#include "cloud/client.h"
#include "platform/path.h"

namespace tw::workspace_sync {

struct WorkspaceApi;

struct WorkspaceStatus {
    bool running = false;
    std::int64_t last_event_id = 0;
    std::int64_t tasks_processed = 0;

    static constexpr auto kJson = json::record("WorkspaceStatus",
                                               json::field("running", &WorkspaceStatus::running),
                                               json::field("last_event_id", &WorkspaceStatus::last_event_id),
                                               json::field("tasks_processed", &WorkspaceStatus::tasks_processed));
};

/// How long the loop waits when it cannot poll.
struct Pauses {
    Duration signed_out = std::chrono::seconds(10);
    Duration rejected_key = std::chrono::seconds(30);
    Duration first_backoff = std::chrono::milliseconds(500);
    Duration longest_backoff = std::chrono::seconds(60);
};

/// Long-polls the workspace of whoever is signed in, and answers the notes that their phone writes there. For each
/// user it resumes at the stored cursor, or else skips the history.
class WorkspaceClient {
public:
    explicit WorkspaceClient(cloud::ClientSource client, Pauses pauses = {});

    /// Starts the one thread; a second call does nothing. Without a folder, cursors are not stored.
    void start(std::optional<Path> cursor_dir);

    /// Abandons any request. For the thread that called `start`.
    void stop();

    /// Ends the current poll or pause, so that a changed key takes effect at once.
    void refresh_key();

    [[nodiscard]] WorkspaceStatus status() const { return {running_, last_event_id_, tasks_processed_}; }

private:
    void workspace_poll_loop(const std::stop_token& stop);
    Duration run_cycle(const std::stop_token& cycle, const std::stop_token& stop);
    void follow_user(const WorkspaceApi& api);
    Duration back_off(const Error& error);

    const cloud::ClientSource client_;
    const Pauses pauses_;

    std::atomic<bool> running_ = false;
    std::atomic<std::int64_t> last_event_id_ = 0;
    std::atomic<std::int64_t> tasks_processed_ = 0;
    Guarded<std::stop_source> cycle_;

    // Only the thread uses these.
    std::optional<Path> cursor_dir_;
    std::string cursor_owner_;  ///< Whose events `last_event_id_` counts.
    Duration backoff_;

    std::jthread thread_;
};

}  // namespace tw::workspace_sync
