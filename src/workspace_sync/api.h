#pragma once

#include <cstdint>
#include <map>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "cloud/client.h"

namespace tw::workspace_sync {

/// A change of one subkey of a note.
struct WorkspaceEvent {
    std::int64_t event_id = 0;
    std::string note_id;
    std::string subkey;
    std::string event_kind;

    static constexpr auto kJson = json::record("WorkspaceEvent",
                                               json::field("event_id", &WorkspaceEvent::event_id),
                                               json::field("note_id", &WorkspaceEvent::note_id),
                                               json::field("subkey", &WorkspaceEvent::subkey),
                                               json::field("event_kind", &WorkspaceEvent::event_kind));
};

struct SubkeyApiEntry {
    json::Value value;
    std::int64_t version = 0;

    static constexpr auto kJson = json::record("SubkeyApiEntry",
                                               json::field("value", &SubkeyApiEntry::value),
                                               json::field("version", &SubkeyApiEntry::version));
};

struct NoteApiResponse {
    std::string note_id;
    std::map<std::string, SubkeyApiEntry> subkeys;

    static constexpr auto kJson = json::record("NoteApiResponse",
                                               json::field("note_id", &NoteApiResponse::note_id),
                                               json::field("subkeys", &NoteApiResponse::subkeys));
};

struct NimbraError : Error {
    int status = 0;  ///< The status with which the service refused, if it did.

    [[nodiscard]] bool is_rejected_key() const { return net::is_rejected_key(status); }
};

template <class T>
using ApiResult = Result<T, NimbraError>;

/// How long the service may hold a poll while there are no events, and when the desktop gives up on it.
struct PollLimits {
    std::chrono::seconds hold;
    Duration timeout;
};

/// The name under which this desktop claims notes.
std::string desktop_device_id();

/// One user's workspace in the cloud.
struct WorkspaceApi {
    cloud::Client client;
    std::stop_token stop;  ///< Abandons every request.

    [[nodiscard]] ApiResult<std::vector<WorkspaceEvent>> poll(std::int64_t since_event_id, PollLimits limits) const;
    [[nodiscard]] ApiResult<NoteApiResponse> fetch_note(std::string_view note_id) const;
    [[nodiscard]] ApiResult<void> post_note_subkey(std::string_view note_id,
                                                   std::string_view subkey,
                                                   const json::Value& value) const;
};

}  // namespace tw::workspace_sync
