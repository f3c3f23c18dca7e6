#include "platform/instance.h"

#include <fmt/core.h>

#include <cstdint>

#include "base/product.h"

namespace tw::platform {

std::string profile_key(const Path& folder) {
    // FNV-1a, which needs no library and never changes between versions.
    std::uint64_t hash = 0xcbf29ce484222325;
    for (const char byte : to_text(folder)) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001b3;
    }
    return fmt::format("{}.Profile{:016x}", product::kIdentifier, hash);
}

}  // namespace tw::platform
