#include "platform/opener.h"

#include "platform/process.h"

namespace tw::platform {

Result<void> open_externally(std::string_view target) {
    if (target.empty() || target.starts_with('-')) return fail("not an address or an absolute path: {}", target);
    // Detached, because xdg-open may last as long as the program that it starts.
    TW_CHECK(context(start_detached({.program = "xdg-open", .args = {std::string(target)}}), "xdg-open"));
    return {};
}

}  // namespace tw::platform
