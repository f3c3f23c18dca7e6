/*
 * Tests names and paths, comparing paths step by step rather than as text, and makes them
 * printable.
 */
#include "modules/paths.h"

#include <algorithm>

#include "base/utf8.h"
#include "platform/windows_syntax.h"

namespace tw::modules {

bool is_plain_name(std::string_view name) {
    // Windows' rules are the strictest.
    return platform::check_windows_name(name).has_value();
}

bool has_parent_step(const Path& path) {
    return std::find(path.begin(), path.end(), Path("..")) != path.end();
}

bool lies_within(const Path& path, const Path& folder) {
    // Whole steps are compared: "/m/ab" is not within "/m/a", while a path equal to `folder` is.
    return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

std::string display(const Path& path) {
    return utf8::lossy(to_text(path));
}

}  // namespace tw::modules
