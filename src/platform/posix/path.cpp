#include "platform/path.h"

namespace tw {

Path to_path(std::string_view text) {
    return {text};
}

std::string to_text(const Path& path) {
    return path.native();
}

}  // namespace tw
