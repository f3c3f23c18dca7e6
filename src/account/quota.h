#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "account/timed_slot.h"
#include "base/record.h"
#include "cloud/client.h"

namespace tw::account {

/// The service's own wording for a nudge.
struct QuotaMessage {
    std::string kind;
    std::optional<std::string> audience;
    std::string text;

    static constexpr auto kJson = json::record("QuotaMessage",
                                               json::field("kind", &QuotaMessage::kind),
                                               json::field("audience", &QuotaMessage::audience),
                                               json::field("text", &QuotaMessage::text));
};

struct QuotaResponse {
    std::uint64_t used = 0;
    std::uint64_t limit = 0;  ///< 0 for none.
    std::vector<QuotaMessage> messages;

    static constexpr auto kJson = json::record("QuotaResponse",
                                               json::field("used", &QuotaResponse::used).or_default(),
                                               json::field("limit", &QuotaResponse::limit).or_default(),
                                               json::field("messages", &QuotaResponse::messages).or_default());
};

/// The account's usage. For any thread; no lock is held during a request.
class QuotaCache {
public:
    explicit QuotaCache(SteadyClock clock = std::chrono::steady_clock::now);

    /// Asks the service only when the last answer is 30 seconds old.
    Result<QuotaResponse> fetch_quota_cached(const cloud::Client& client);

    void clear_quota_cache() { quota_.clear(); }

private:
    TimedSlot<QuotaResponse> quota_;
};

}  // namespace tw::account
