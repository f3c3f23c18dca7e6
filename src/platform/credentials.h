#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tw::platform {

struct CredentialName {
    std::string service;
    std::string user;
};

/// A store of small UTF-8 secrets. One that is absent or locked gives an error: it never passes for an empty one.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    /// Empty only when the store is open and holds no such entry.
    virtual Result<std::optional<std::string>> read(const CredentialName& name) = 0;
    virtual Result<void> write(const CredentialName& name, const std::string& secret) = 0;

    /// An entry that does not exist is no error.
    virtual Result<void> remove(const CredentialName& name) = 0;
};

/// The Secret Service on Linux, the credential manager on Windows. Nothing is contacted before the first use.
std::unique_ptr<CredentialStore> system_credential_store();

}  // namespace tw::platform
