#pragma once

#include <system_error>

#include "base/result.h"

namespace tw::platform {

/// A failure as the system reports it: "Permission denied (os error 13)".
inline tl::unexpected<Error> fail_system(const std::error_code& code) {
    return fail("{} (os error {})", code.message(), code.value());
}

inline Result<void> to_result(const std::error_code& error) {
    if (error) return fail_system(error);
    return {};
}

}  // namespace tw::platform
