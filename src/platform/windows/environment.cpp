#include "platform/environment.h"

#include "platform/windows/win32.h"

namespace tw::platform {

Environment inherited_environment() {
    Environment environment;
    wchar_t* const block = GetEnvironmentStringsW();
    if (block == nullptr) return environment;
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        const auto text = narrow(entry);
        // From the second character on: the names of the drives' working directories begin with "=".
        const auto equals = text.find('=', 1);
        if (equals != std::string::npos) environment.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    FreeEnvironmentStringsW(block);
    return environment;
}

}  // namespace tw::platform
