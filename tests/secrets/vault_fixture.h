/*
 * Gives each test a vault in a temporary home, with a keyring in memory that a test can lock,
 * empty or spoil.
 */
#pragma once

#include "secrets/secrets.h"
#include "support/memory_credentials.h"
#include "support/results.h"
#include "support/temp_home.h"

namespace tw::secrets {

class VaultFixture : public testing::Test {
protected:
    [[nodiscard]] std::string file_content() const { return test::must(platform::read_file(home / "secrets.json")); }

    std::string value_of(const std::string& name) { return test::must(secrets.expand("<<secret:" + name + ">>")); }

    // The order matters: vault uses home and keyring, and secrets uses vault, so each is built
    // after what it needs.
    test::TempHome home;
    test::MemoryCredentials keyring;
    Vault vault{home.path(), keyring};
    Secrets secrets{vault, [](const std::string& /*name*/) { return Result<void>(); }};
};

}  // namespace tw::secrets
