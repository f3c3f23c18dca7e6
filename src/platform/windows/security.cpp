/*
 * Turns the current user's SID into an access list, and reads or replaces the access list of a
 * path. The rules are written as SDDL text, which Windows parses into a descriptor that the
 * returned `Permissions` owns. Such a result, or one read from another path, can then be passed to
 * `set_permissions`.
 */
#include "platform/windows/security.h"

#include <aclapi.h>
#include <sddl.h>

#include <array>

namespace tw::platform {
namespace {

// Reads the process's token, so a thread that impersonates someone else still gets the process's
// user.
Result<std::wstring> user_id() {
    HANDLE opened = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) return fail_win32();
    const Handle token(opened);

    // The SID lies behind the `TOKEN_USER` that points to it, so the buffer has room for the
    // longest one.
    alignas(TOKEN_USER) std::array<std::byte, sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE> buffer{};
    DWORD size = 0;
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), buffer.size(), &size)) return fail_win32();
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return fail_win32();
    // The system allocated `text`; the temporary owner keeps it until the string has copied it.
    return std::wstring(LocalMemory<wchar_t>(text).get());
}

}  // namespace

Result<Permissions> owner_only_permissions() {
    TW_TRY(const auto user, user_id());
    // Protected from inheritance (P); allows (A) full access (FA), handed on to files and folders (OICI).
    const auto rules = L"D:P(A;OICI;FA;;;" + user + L")(A;OICI;FA;;;SY)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(rules.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        return fail_win32();
    }
    return Permissions(descriptor);
}

Permissions permissions_of(const Path& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD outcome = GetNamedSecurityInfoW(long_form(path).c_str(),
                                                SE_FILE_OBJECT,
                                                DACL_SECURITY_INFORMATION,
                                                nullptr,
                                                nullptr,
                                                nullptr,
                                                nullptr,
                                                &descriptor);
    // Every failure gives null, not only a missing path.
    return Permissions(outcome == ERROR_SUCCESS ? descriptor : nullptr);
}

Result<void> set_permissions(const Path& path, const Permissions& permissions) {
    // Owner and group stay as they are; the protected flag keeps the folder's inheritable entries
    // out.
    const SECURITY_INFORMATION parts = DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
    if (!SetFileSecurityW(long_form(path).c_str(), parts, permissions.get())) return fail_win32();
    return {};
}

}  // namespace tw::platform
