#pragma once

#include <fmt/format.h>
#include <openssl/evp.h>

#include <string>
#include <string_view>

#include "base/encoding.h"
#include "crypto/hash.h"
#include "crypto/openssl.h"

namespace tw::test {

/// Signs as the minisign program does, with a fresh key pair. Every signer claims the same key id. Only for tests that
/// link the crypto library.
class MinisignSigner {
public:
    /// The public key file, in Base64, as the updater takes it.
    [[nodiscard]] std::string public_key() const {
        std::string raw(32, '\0');
        auto size = raw.size();
        EVP_PKEY_get_raw_public_key(key_.get(), crypto::buffer_of(raw), &size);
        return base64_encode("untrusted comment: test\n" + base64_encode("Ed12345678" + raw) + "\n");
    }

    /// The signature file of `content`, in Base64, with `comment` as its trusted comment.
    [[nodiscard]] std::string sign(std::string_view content, const std::string& comment) const {
        const auto signature = sign_raw(crypto::blake2b512(content));
        return base64_encode(fmt::format("untrusted comment: test\n{}\ntrusted comment: {}\n{}\n",
                                         base64_encode("ED12345678" + signature),
                                         comment,
                                         base64_encode(sign_raw(signature + comment))));
    }

private:
    [[nodiscard]] std::string sign_raw(std::string_view message) const {
        const crypto::Owned<EVP_MD_CTX, EVP_MD_CTX_free> context(EVP_MD_CTX_new());
        std::string signature(64, '\0');
        auto size = signature.size();
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get());
        EVP_DigestSign(context.get(), crypto::buffer_of(signature), &size, crypto::bytes_of(message), message.size());
        return signature;
    }

    crypto::Owned<EVP_PKEY, EVP_PKEY_free> key_{EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")};
};

}  // namespace tw::test
