/*
 * Checks X25519 and HKDF-SHA-256 against published values written as hex, and checks that a peer
 * key which can give no usable secret is refused.
 */
#include "crypto/key_agreement.h"

#include "base/encoding.h"
#include "support/results.h"

namespace tw::crypto {
namespace {

std::string bytes(std::string_view digits) {
    return hex_decode(digits).value();
}

TEST(KeyAgreement, X25519GivesTheValuesOfRfc7748AndRefusesAZeroSecret) {
    const auto own = bytes("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
    const auto peer = bytes("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    EXPECT_EQ(hex_encode(x25519_public_key(own)), "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
    EXPECT_EQ(hex_encode(x25519_shared_secret(own, peer).value().view()),
              "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");

    // X25519 clamps the private scalar to a multiple of eight, so a point of order eight yields an
    // all-zero secret whatever the private key is.
    const auto of_order_eight = bytes("e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800");
    // The last of the three is the good peer key without its first byte: 31 bytes, refused for its
    // length.
    for (const auto& unusable : {std::string(32, '\0'), of_order_eight, peer.substr(1)}) {
        EXPECT_FALSE(x25519_shared_secret(own, unusable)) << hex_encode(unusable);
    }
}

TEST(KeyAgreement, HkdfGivesTheValueOfRfc5869) {
    // A shorter HKDF output is a prefix of a longer one, so 32 bytes can be compared with the
    // start of the published 42.
    const auto key =
        hkdf_sha256(std::string(22, '\x0b'), bytes("000102030405060708090a0b0c"), bytes("f0f1f2f3f4f5f6f7f8f9"), 32);
    EXPECT_EQ(hex_encode(key.view()), "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf");
}

}  // namespace
}  // namespace tw::crypto
