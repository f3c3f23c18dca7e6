/*
 * Converts paths from and to narrow text, and exposes the long form that Windows file calls are
 * given.
 */
#include "platform/path.h"

#include "platform/system_path.h"
#include "platform/windows/win32.h"

namespace tw {

Path to_path(std::string_view text) {
    return {platform::widen(text)};
}

std::string to_text(const Path& path) {
    return platform::narrow(path.native());
}

}  // namespace tw

namespace tw::platform {

Path system_form(const Path& path) {
    return {long_form(path)};
}

}  // namespace tw::platform
