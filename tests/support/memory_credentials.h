#pragma once

#include <atomic>
#include <map>

#include "base/guarded.h"
#include "platform/credentials.h"

namespace tw::test {

/// A credential store for tests that must not touch the user's. The real one is covered by the end-to-end tests.
class MemoryCredentials final : public platform::CredentialStore {
public:
    std::atomic<bool> locked = false;
    Guarded<std::map<std::string, std::string>> entries;  ///< By "service/user".

    Result<std::optional<std::string>> read(const platform::CredentialName& name) override {
        TW_TRY(const auto key, unlock(name));
        const auto all = entries.lock();
        if (!all->contains(key)) return std::nullopt;
        return all->at(key);
    }

    Result<void> write(const platform::CredentialName& name, const std::string& secret) override {
        return unlock(name).map([&](const std::string& key) { entries.lock()->insert_or_assign(key, secret); });
    }

    Result<void> remove(const platform::CredentialName& name) override {
        return unlock(name).map([&](const std::string& key) { entries.lock()->erase(key); });
    }

private:
    [[nodiscard]] Result<std::string> unlock(const platform::CredentialName& name) const {
        if (locked) return fail("the keyring is locked");
        return name.service + "/" + name.user;
    }
};

}  // namespace tw::test
