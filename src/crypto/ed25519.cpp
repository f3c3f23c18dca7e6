/*
 * Checks an Ed25519 signature in one call to OpenSSL, with each failure on the way reported as
 * false.
 */
#include "crypto/ed25519.h"

#include <openssl/evp.h>

#include "crypto/openssl.h"

namespace tw::crypto {

bool ed25519_verify(std::string_view public_key, std::string_view message, std::string_view signature) {
    const Owned<EVP_PKEY, EVP_PKEY_free> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes_of(public_key), public_key.size()));
    const Owned<EVP_MD_CTX, EVP_MD_CTX_free> check(EVP_MD_CTX_new());
    // A key of the wrong length leaves `key` null and ends here. No digest is named because
    // Ed25519 does its own hashing.
    return key && check && EVP_DigestVerifyInit(check.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           EVP_DigestVerify(check.get(), bytes_of(signature), signature.size(), bytes_of(message), message.size()) == 1;
}

}  // namespace tw::crypto
