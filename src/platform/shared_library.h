#pragma once

#include "base/result.h"

namespace tw::platform {

/// The address of `symbol` in a shared library, which is loaded if need be and then stays. Linux only: the Windows
/// programs link everything statically.
Result<void*> load_symbol(const char* library, const char* symbol);

}  // namespace tw::platform
