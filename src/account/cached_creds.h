#pragma once

#include <optional>
#include <string>

#include "base/result.h"
#include "platform/credentials.h"

/// What "Stay signed in" keeps in the system's credential store. Without that store nothing is kept anywhere.
namespace tw::account {

struct Credentials {
    std::string email;
    std::string password;
};

/// Replaces whatever was cached.
Result<void> stash_cached_creds(platform::CredentialStore& store,
                                const Credentials& credentials,
                                const std::string& endpoint);

/// Empty when nothing is cached. What was cached for another endpoint is an error: a password is only ever sent to
/// the service that it was typed for.
Result<std::optional<Credentials>> load_cached_creds(platform::CredentialStore& store, const std::string& endpoint);

Result<void> clear_cached_creds(platform::CredentialStore& store);

}  // namespace tw::account
