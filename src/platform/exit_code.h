#pragma once

#include <fmt/core.h>

#include <cstdint>
#include <string>

namespace tw::platform {

/// "exit code: 3". A negative code is that of a crash on Windows, and is given in the hexadecimal form it is known by.
inline std::string describe_exit_code(int code) {
    if (code < 0) return fmt::format("exit code: {:#x}", static_cast<std::uint32_t>(code));
    return fmt::format("exit code: {}", code);
}

}  // namespace tw::platform
