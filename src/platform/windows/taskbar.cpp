// The browser gives its app window an identity of its own in the taskbar, and a relaunch command that opens the
// browser on the window's first address, which is nothing without Tidewell. These properties of the window replace
// both with Tidewell's own.

#include <string>
#include <vector>

#include "base/product.h"
#include "platform/browser.h"
#include "platform/windows/win32.h"
#include "platform/windows_syntax.h"

// After <windows.h>, which they need.
#include <propsys.h>
#include <shellapi.h>

// Last, so that the keys, and only they, are defined here.
#include <initguid.h>
// After <initguid.h>.
#include <propkey.h>

namespace tw::platform {
namespace {

struct WindowProperty {
    const PROPERTYKEY& key;
    std::wstring value;
};

std::vector<HWND> top_level_windows_of(ProcessId process) {
    struct Search {
        ProcessId process;
        std::vector<HWND> found;
    } search{process, {}};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto& searching = *reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == searching.process) searching.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void set_properties(HWND window, const std::vector<WindowProperty>& properties) {
    IPropertyStore* store = nullptr;
    if (FAILED(SHGetPropertyStoreForWindow(window, IID_PPV_ARGS(&store)))) return;
    for (const auto& [key, value] : properties) {
        PROPVARIANT variant{};
        variant.vt = VT_LPWSTR;
        variant.pwszVal = const_cast<wchar_t*>(value.c_str());
        store->SetValue(key, variant);
    }
    store->Commit();
    store->Release();
}

}  // namespace

void claim_browser_windows(ProcessId browser) {
    const auto program = current_executable();
    if (!program) return;
    const auto relaunch = windows_command_line(to_text(*program), {});
    if (!relaunch) return;
    // The relaunch properties count only with the identity, which therefore comes last.
    const std::vector<WindowProperty> properties{
        {PKEY_AppUserModel_RelaunchCommand, widen(*relaunch)},
        {PKEY_AppUserModel_RelaunchDisplayNameResource, widen(product::kName)},
        {PKEY_AppUserModel_RelaunchIconResource, program->native() + L",0"},
        {PKEY_AppUserModel_ID, widen(product::kAppUserModelId)},
    };
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    for (HWND window : top_level_windows_of(browser)) {
        set_properties(window, properties);
    }
    if (SUCCEEDED(com)) CoUninitialize();
}

}  // namespace tw::platform
