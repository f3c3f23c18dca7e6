#pragma once

#include <cstddef>
#include <string>

#include "base/uuid.h"

namespace tw::crypto {

/// Fit for keys.
std::string random_bytes(std::size_t count);

Uuid random_uuid();

}  // namespace tw::crypto
