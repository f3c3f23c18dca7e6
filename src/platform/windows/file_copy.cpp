/*
 * Makes symbolic links in two forms: one answers false when the account lacks the privilege, the
 * other turns that answer into an error.
 */
#include "platform/file_copy.h"

#include "platform/files.h"
#include "platform/windows/win32.h"

namespace tw::platform {

Result<bool> make_symbolic_link_if_allowed(const Path& target, const Path& link) {
    const auto native = Path(target).make_preferred();
    // Windows fixes at creation whether a link is to a folder. A relative target counts from the
    // link's own folder; an absolute one replaces it in the join.
    const DWORD kind = is_folder(link.parent_path() / native) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
    // Allowed without that flag only to administrators, and with it only in Developer Mode.
    if (CreateSymbolicLinkW(
            long_form(link).c_str(), native.c_str(), kind | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        return true;
    }
    if (GetLastError() == ERROR_PRIVILEGE_NOT_HELD) return false;
    return fail_win32();
}

Result<void> make_symbolic_link(const Path& target, const Path& link) {
    TW_TRY(const bool made, make_symbolic_link_if_allowed(target, link));
    if (!made) return fail_win32(ERROR_PRIVILEGE_NOT_HELD);
    return {};
}

}  // namespace tw::platform
