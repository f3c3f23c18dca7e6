/*
 * Gives the pairing tests a temporary home, a fake registry and a PairingCommands over both.
 */
#pragma once

#include "base/encoding.h"
#include "base/json.h"
#include "cloud/endpoint.h"
#include "crypto/key_agreement.h"
#include "pairing/commands.h"
#include "pairing/identity.h"
#include "support/fake_server.h"
#include "support/results.h"
#include "support/temp_home.h"

namespace tw::pairing {

/// A signed-in desktop with an identity file, and a registry that accepts it. It is not yet registered.
class DesktopFixture : public testing::Test {
protected:
    // This body runs after all members are built, `commands` included. That is early enough, since
    // the address and the key are read when a request is made.
    DesktopFixture() {
        platform::set_env("NIMBRA_BASE", registry.url() + "/");
        platform::set_env(cloud::kKeyVariable, "key");
        registry.on("PUT " + path, 200, R"({"mobile_drop_folder":"/drop"})");
        // Sends the body back, because pairing demands the same device id in the answer.
        registry.on("POST " + path + "/paired-devices",
                    [](const auto& request) { return net::HttpResponse{201, request.body}; });
    }

    // The order matters: each member may use those above it, as `path` uses `id`, `id` uses
    // `files` and `files` uses `home`.
    test::TempHome home;
    test::FakeServer registry;
    const PairingFiles files = PairingFiles::in(home.path());
    const std::string id = test::must(create_identity(files.identity)).instance_id.text();
    const std::string path = "/v1/users/me/desktops/" + id;
    const std::string phone_key = base64_encode(crypto::x25519_public_key(std::string(32, 'p')));
    PairingCommands commands{files, cloud::signed_in_client};
};

}  // namespace tw::pairing
