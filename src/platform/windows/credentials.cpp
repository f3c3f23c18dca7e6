#include "platform/credentials.h"

#include <cstring>

#include "platform/windows/win32.h"

// After <windows.h>, which it needs.
#include <wincred.h>

namespace tw::platform {
namespace {

/// Name and encoding are shared with `twcli`, whose entry Tidewell reads: "user.service", and UTF-16.
std::wstring target_name(const CredentialName& name) {
    return widen(name.user + "." + name.service);
}

Result<std::string> secret_of(const CREDENTIALW& entry) {
    std::wstring text(entry.CredentialBlobSize / sizeof(wchar_t), L'\0');
    if (!text.empty()) std::memcpy(text.data(), entry.CredentialBlob, text.size() * sizeof(wchar_t));
    auto secret = narrow(text);
    if (entry.CredentialBlobSize % sizeof(wchar_t) != 0 || widen(secret) != text) {
        return fail("the stored secret is not valid UTF-16");
    }
    return secret;
}

class CredentialManager final : public CredentialStore {
public:
    Result<std::optional<std::string>> read(const CredentialName& name) override {
        const auto target = target_name(name);
        CREDENTIALW* entry = nullptr;
        if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &entry)) {
            if (GetLastError() == ERROR_NOT_FOUND) return std::nullopt;
            return fail_win32();
        }
        auto secret = secret_of(*entry);
        CredFree(entry);
        return secret;
    }

    Result<void> write(const CredentialName& name, const std::string& secret) override {
        auto target = target_name(name);
        auto user = widen(name.user);
        auto text = widen(secret);
        CREDENTIALW entry{.Type = CRED_TYPE_GENERIC,
                          .TargetName = target.data(),
                          .CredentialBlobSize = static_cast<DWORD>(text.size() * sizeof(wchar_t)),
                          .CredentialBlob = reinterpret_cast<BYTE*>(text.data()),
                          // Keys must roam with the files that they open, which lie in the roaming folder.
                          .Persist = CRED_PERSIST_ENTERPRISE,
                          .UserName = user.data()};
        if (!CredWriteW(&entry, 0)) return fail_win32();
        return {};
    }

    Result<void> remove(const CredentialName& name) override {
        const auto target = target_name(name);
        if (!CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0) && GetLastError() != ERROR_NOT_FOUND)
            return fail_win32();
        return {};
    }
};

}  // namespace

std::unique_ptr<CredentialStore> system_credential_store() {
    return std::make_unique<CredentialManager>();
}

}  // namespace tw::platform
