/*
 * Gives the account's usage from a timed slot and, on a miss, stores the service's answer there; a
 * failed request returns early and stores nothing.
 */
#include "account/quota.h"

#include "account/query.h"

namespace tw::account {
namespace {

constexpr std::chrono::seconds kLifetime{30};

}  // namespace

QuotaCache::QuotaCache(SteadyClock clock) : quota_(kLifetime, std::move(clock)) {}

Result<QuotaResponse> QuotaCache::fetch_quota_cached(const cloud::Client& client) {
    if (auto cached = quota_.fresh()) return std::move(*cached);
    TW_TRY(auto quota, query<QuotaResponse>(client, "/v1/usage/quota"));
    quota_.store(quota);
    return quota;
}

}  // namespace tw::account
