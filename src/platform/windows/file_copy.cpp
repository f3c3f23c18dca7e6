#include "platform/file_copy.h"

#include "platform/files.h"
#include "platform/windows/win32.h"

namespace tw::platform {

Result<void> make_symbolic_link(const Path& target, const Path& link) {
    const auto native = Path(target).make_preferred();
    const DWORD kind = is_folder(link.parent_path() / native) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
    if (!CreateSymbolicLinkW(link.c_str(), native.c_str(), kind | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        return fail_win32();
    }
    return {};
}

}  // namespace tw::platform
