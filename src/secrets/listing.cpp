/*
 * Merges the vault's summaries and the secrets in memory into one sorted order, once, at
 * construction. The order holds small `Place` records that point into the two sources by index,
 * and full entries are built only for the part asked for. Both sources must therefore stay
 * unchanged for as long as the listing lives.
 */
#include "secrets/listing.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "base/time.h"

namespace tw::secrets {
namespace {

// Below every real time, so the descending sort puts it last. It equals itself, unlike NaN, so
// entries without a time still compare properly.
constexpr double kNoTime = -std::numeric_limits<double>::infinity();

/// Milliseconds since 1970 of "epoch:" and seconds, of an RFC 3339 time or of a date.
double time_of(std::string_view stamp) {
    using std::chrono::milliseconds;
    constexpr std::string_view kEpoch = "epoch:";
    if (stamp.starts_with(kEpoch)) {
        const auto digits = stamp.substr(kEpoch.size());
        double seconds = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
        // `from_chars` alone would also take "1.5", "1e5" or "-3", or stop early at "12x". With
        // digits only, "epoch:1700000000" gives 1700000000000.
        const bool only_digits = std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
        return !digits.empty() && only_digits && error == std::errc() ? seconds * 1000 : kNoTime;
    }
    if (const auto instant = parse_rfc3339(stamp)) {
        return static_cast<double>(std::chrono::floor<milliseconds>(instant->time_since_epoch()).count());
    }
    if (const auto day = parse_date(stamp)) {
        return static_cast<double>(std::chrono::duration_cast<milliseconds>(day->time_since_epoch()).count());
    }
    return kNoTime;
}

}  // namespace

Listing::Listing(Vault::Summaries vault, std::vector<SecretListEntry> in_memory)
    : vault_(std::move(vault)), in_memory_(std::move(in_memory)) {
    // The keys are views into `in_memory_`, not into the parameter it was moved from. Of two
    // secrets in memory with one name, `emplace` keeps the first.
    std::unordered_map<std::string_view, std::uint32_t> hiding;
    for (std::uint32_t index = 0; index < in_memory_.size(); ++index)
        hiding.emplace(in_memory_[index].name, index);
    std::vector<bool> placed(in_memory_.size());
    order_.reserve((vault_ ? vault_->size() : 0) + in_memory_.size());
    const auto add = [this](std::string_view stamp, bool remembered, std::uint32_t index) {
        // The position is the count of places so far, so the order of the `add` calls decides
        // ties.
        order_.push_back({time_of(stamp), remembered, index, static_cast<std::uint32_t>(order_.size())});
    };

    if (vault_) {
        for (std::uint32_t index = 0; index < vault_->size(); ++index) {
            const auto& entry = (*vault_)[index];
            const auto found = hiding.find(entry.name);
            if (found == hiding.end()) {
                add(entry.created_at, false, index);
            } else {
                // The secret in memory takes the vault entry's position but keeps its own stamp.
                // With vault A, B and memory B, C, all of one time, the order is A, B from memory,
                // C. The mark keeps the loop below from adding B again.
                placed[found->second] = true;
                add(in_memory_[found->second].created_at, true, found->second);
            }
        }
    }
    for (std::uint32_t index = 0; index < in_memory_.size(); ++index) {
        if (!placed[index]) add(in_memory_[index].created_at, true, index);
    }
    // No two positions are equal, so the result is fixed although this sort is not stable.
    std::ranges::sort(order_, [](const Place& a, const Place& b) {
        return a.time != b.time ? a.time > b.time : a.position < b.position;
    });
}

std::vector<SecretListEntry> Listing::part(std::uint64_t offset, std::uint64_t limit) const {
    const auto first = std::min<std::uint64_t>(offset, order_.size());
    // Clamping against what is left keeps `first + count` from overflowing, however large `limit`
    // is. Of 5 secrets, offset 3 and limit 10 give 2; offset 9 gives none.
    const auto count = std::min<std::uint64_t>(limit, order_.size() - first);
    std::vector<SecretListEntry> secrets;
    secrets.reserve(count);
    for (auto at = first; at < first + count; ++at)
        secrets.push_back(entry_at(order_[at]));
    return secrets;
}

SecretListEntry Listing::entry_at(const Place& place) const {
    // Past this line `vault_` is not null, since places outside memory are made only from an open
    // vault.
    if (place.in_memory) return in_memory_[place.index];
    const auto& entry = (*vault_)[place.index];
    return {.name = entry.name,
            .lifetime = Lifetime::Vault,
            .value_len = entry.value_len,
            .created_at = entry.created_at,
            .kind = "generic"};
}

}  // namespace tw::secrets
