#include "platform/instance.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdint>
#include <thread>

#include "base/product.h"

namespace tw::platform {
namespace {

/// Between two looks for an owner that has taken the lock but not yet opened its point.
constexpr Duration kLookAgain = std::chrono::milliseconds(50);

}  // namespace

std::string profile_key(const Path& folder) {
    // FNV-1a, which needs no library and never changes between versions.
    std::uint64_t hash = 0xcbf29ce484222325;
    for (const char byte : to_text(folder)) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001b3;
    }
    return fmt::format("{}.Profile{:016x}", product::kIdentifier, hash);
}

Result<void, HandOverError> hand_over(const std::string& key,
                                      Duration wait,
                                      const std::function<bool()>& lock_is_free) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        const auto left = std::chrono::duration_cast<Duration>(deadline - std::chrono::steady_clock::now());
        auto handed = detail::try_hand_over(key, std::max(left, Duration(1)));
        if (handed || handed.error().kind != HandOverError::Kind::Absent || left <= kLookAgain) return handed;
        if (lock_is_free && lock_is_free()) return handed;
        std::this_thread::sleep_for(kLookAgain);
    }
}

}  // namespace tw::platform
