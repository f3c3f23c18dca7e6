#pragma once

#include <system_error>

#include "base/result.h"

namespace tw::platform {

/// A failure as the system reports it: "Permission denied (os error 13)".
inline tl::unexpected<Error> fail_system(const std::error_code& code) {
    return fail("{} (os error {})", code.message(), code.value());
}

}  // namespace tw::platform
