#pragma once

#include "base/result.h"

namespace tw::platform {

/// The address of `symbol` in a shared library, which is loaded if need be and then stays. Linux only: the Windows
/// programs link everything statically.
Result<void*> load_symbol(const char* library, const char* symbol);

/// Points `function` at `symbol` in `library`.
template <class Function>
Result<void> bind_symbol(Function& function, const char* library, const char* symbol) {
    TW_TRY(void* address, load_symbol(library, symbol));
    function = reinterpret_cast<Function>(address);
    return {};
}

}  // namespace tw::platform

/// Points the member `name` of the function table `table` at the library's function `prefix##name`, and gives whether
/// that worked: on Linux it is looked up in `library`, loaded at the first lookup; the Windows programs link it.
#ifdef _WIN32
#define TW_BIND_FUNCTION(table, library, prefix, name) ((table).name = &prefix##name, ::tw::Result<void>())
#else
#define TW_BIND_FUNCTION(table, library, prefix, name) ::tw::platform::bind_symbol((table).name, library, #prefix #name)
#endif
