#include "platform/file_copy.h"

#include "platform/system_error.h"

namespace tw::platform {

Result<void> make_symbolic_link(const Path& target, const Path& link) {
    std::error_code error;
    std::filesystem::create_symlink(target, link, error);
    return to_result(error);
}

Result<bool> make_symbolic_link_if_allowed(const Path& target, const Path& link) {
    TW_CHECK(make_symbolic_link(target, link));
    return true;
}

}  // namespace tw::platform
