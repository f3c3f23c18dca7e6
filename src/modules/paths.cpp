#include "modules/paths.h"

#include <algorithm>

#include "base/utf8.h"

namespace tw::modules {

bool is_plain_name(std::string_view name) {
    // Windows ignores the dots and spaces that end a name, and reads a colon as a drive or a stream.
    return name.find_first_not_of(". ") != std::string_view::npos &&
           name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

bool has_parent_step(const Path& path) {
    return std::find(path.begin(), path.end(), Path("..")) != path.end();
}

bool lies_within(const Path& path, const Path& folder) {
    return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

std::string display(const Path& path) {
    return utf8::lossy(to_text(path));
}

}  // namespace tw::modules
