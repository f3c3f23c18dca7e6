#include "platform/opener.h"

#include <objbase.h>
#include <shellapi.h>

#include "base/text.h"
#include "platform/windows/win32.h"
#include "platform/windows_syntax.h"

namespace tw::platform {

// ShellExecuteExW tells at once whether the target could be opened, so nothing is left for a later report.
Result<void> open_externally(std::string_view target, OpenFailed /*on_failure*/) {
    // A bare name would be looked for among the programs. A scheme is longer than a drive letter.
    const auto colon = target.find(':');
    const bool is_address = colon != std::string_view::npos && colon > 1;
    if (!(is_address || is_windows_absolute(target)) || target.find('\0') != std::string_view::npos) {
        return fail("not an address or an absolute path: {}", target);
    }
    const auto name = widen(is_windows_absolute(target) ? replace_all(target, "/", "\\") : std::string(target));

    // Without NOASYNC the request would be lost with the calling thread, which has no message loop.
    SHELLEXECUTEINFOW request{.cbSize = sizeof request,
                              .fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI,
                              .lpFile = name.c_str(),
                              .nShow = SW_SHOWNORMAL};
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    Result<void> opened;
    if (!ShellExecuteExW(&request)) opened = fail_win32();
    if (SUCCEEDED(com)) CoUninitialize();
    return opened;
}

}  // namespace tw::platform
