#include "workspace_sync/client.h"

#include <algorithm>

#include "cloud/account.h"
#include "platform/log.h"
#include "workspace_sync/api.h"
#include "workspace_sync/cursor.h"
#include "workspace_sync/notes.h"

namespace tw::workspace_sync {
namespace {

using namespace std::chrono_literals;
using platform::print_error;

constexpr PollLimits kLongPoll{30s, 45s};
constexpr PollLimits kSeedPoll{1s, 10s};
constexpr int kMostSeedPages = 200;
constexpr std::size_t kFullPage = 50;

ApiResult<std::int64_t> newest_event_id(const WorkspaceApi& api) {
    std::int64_t since = 0;
    std::int64_t highest = 0;
    for (int page = 0; page < kMostSeedPages; ++page) {
        TW_TRY(const auto events, api.poll(since, kSeedPoll));
        for (const auto& event : events) {
            highest = std::max(highest, event.event_id);
        }
        if (events.size() < kFullPage || events.back().event_id <= since) break;
        since = events.back().event_id;
    }
    return highest;
}

}  // namespace

WorkspaceClient::WorkspaceClient(cloud::ClientSource client, Pauses pauses)
    : client_(std::move(client)), pauses_(pauses), backoff_(pauses.first_backoff) {}

void WorkspaceClient::start(std::optional<Path> cursor_dir) {
    if (running_.exchange(true)) return;
    cursor_dir_ = std::move(cursor_dir);
    thread_ = std::jthread([this](const std::stop_token& stop) { workspace_poll_loop(stop); });
}

void WorkspaceClient::stop() {
    thread_ = {};
    running_ = false;
}

void WorkspaceClient::refresh_key() {
    cycle_.copy().request_stop();
}

void WorkspaceClient::workspace_poll_loop(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
        // In place before the key is read, so that no change of the key is missed.
        std::stop_source cycle;
        cycle_.exchange(cycle);
        const std::stop_callback on_stop(stop, [&] { cycle.request_stop(); });
        sleep_for(run_cycle(cycle.get_token(), stop), cycle.get_token());
    }
}

/// Returns the pause before the next cycle.
Duration WorkspaceClient::run_cycle(const std::stop_token& cycle, const std::stop_token& stop) {
    const auto client = client_();
    if (!client) return pauses_.signed_out;

    const WorkspaceApi polling{*client, cycle};
    follow_user(polling);
    if (cycle.stop_requested()) return 0s;
    const auto events = polling.poll(last_event_id_, kLongPoll);
    if (cycle.stop_requested()) return 0s;
    if (!events) return events.error().is_rejected_key() ? pauses_.rejected_key : back_off(events.error());
    backoff_ = pauses_.first_backoff;

    // A changed key takes effect between two events: a note that has been claimed is also answered.
    const WorkspaceApi answering{*client, stop};
    for (const auto& event : *events) {
        if (cycle.stop_requested()) break;
        last_event_id_ = event.event_id;
        if (cursor_dir_) save_cursor(*cursor_dir_, cloud::user_id_from_jwt(client->token), event.event_id);
        if (handle_workspace_event(answering, event)) {
            ++tasks_processed_;
            print_error("[workspace-sync] processed note {}", event.note_id);
        }
    }
    return 0s;
}

/// Puts the cursor of the key's user in place, unless it is there.
void WorkspaceClient::follow_user(const WorkspaceApi& api) {
    const auto user_id = cloud::user_id_from_jwt(api.client.token);
    // A key that names no user could be anyone's.
    const auto& owner = user_id.empty() ? api.client.token : user_id;
    if (owner == cursor_owner_) return;

    const auto stored = cursor_dir_ ? load_cursor(*cursor_dir_, user_id).value_or(0) : 0;
    const auto cursor = stored > 0 ? stored : newest_event_id(api);
    if (api.stop.stop_requested()) return;
    if (stored > 0) {
        print_error("[workspace-sync] resuming from persisted cursor (event {})", stored);
    } else if (cursor) {
        print_error("[workspace-sync] cursor seeded to event {} (skipping history)", *cursor);
        // Kept at once: a note that arrives while Tidewell is closed, before any other event, would be skipped by the
        // next start's seeding.
        if (cursor_dir_ && *cursor > 0) save_cursor(*cursor_dir_, user_id, *cursor);
    } else {
        print_error("[workspace-sync] could not seed cursor ({}); falling back to full replay", cursor.error().text);
    }
    last_event_id_ = cursor.value_or(0);
    cursor_owner_ = owner;
}

Duration WorkspaceClient::back_off(const Error& error) {
    print_error("[workspace-sync] poll error: {} (backing off {}ms)", error, backoff_.count());
    return std::exchange(backoff_, std::min(2 * backoff_, pauses_.longest_backoff));
}

}  // namespace tw::workspace_sync
