#pragma once

#include <cstdint>
#include <optional>

#include "base/time.h"

namespace tw::platform {

/// The system's numbers for some keys. Any other number may occur too.
enum class VirtualKey : std::uint16_t { Tab = 0x09, PageUp = 0x21, PageDown, Left = 0x25, Up, Right, Down };

struct ConsoleKey {
    VirtualKey key{};
    char32_t character = 0;  ///< 0 for a key that types nothing.
    bool shift = false;
};

/// The next key that is pressed in the console. Other events are dropped. Empty when none comes in time.
std::optional<ConsoleKey> read_console_key(Duration wait);

}  // namespace tw::platform
