/*
 * Converts between text and paths without re-encoding, since a POSIX path is natively a byte
 * string.
 */
#include "platform/path.h"

#include "platform/system_path.h"

namespace tw {

Path to_path(std::string_view text) {
    return {text};
}

std::string to_text(const Path& path) {
    return path.native();
}

}  // namespace tw

namespace tw::platform {

Path system_form(const Path& path) {
    return path;
}

}  // namespace tw::platform
