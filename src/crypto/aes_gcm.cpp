/*
 * Seals and opens data by running one OpenSSL cipher routine in either direction. `aes_gcm_seal`
 * appends the tag that `transform` produces, and `aes_gcm_open` splits it off again and passes it
 * in to be checked. Bad lengths and a failed check come back as errors, while a failure of OpenSSL
 * itself throws.
 */
#include "crypto/aes_gcm.h"

#include <openssl/evp.h>

#include <climits>

#include "crypto/openssl.h"

namespace tw::crypto {
namespace {

// The values are passed to `EVP_CipherInit_ex` as its direction argument, where 1 encrypts and 0
// decrypts.
enum Direction { kDecrypt = 0, kEncrypt = 1 };

/// Encrypting fills in `tag`; decrypting checks it.
Result<std::string> transform(Direction direction,
                              std::string_view key,
                              std::string_view nonce,
                              std::string_view input,
                              std::string_view associated,
                              std::string& tag) {
    if (key.size() != kAesKeySize || nonce.size() != kAesNonceSize) return fail("wrong key or nonce length");
    // `EVP_CipherUpdate` takes its length as an `int`, so a larger size would not survive the cast
    // in `feed`.
    if (input.size() > INT_MAX || associated.size() > INT_MAX) return fail("too much data to seal");

    const Owned<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free> owner(EVP_CIPHER_CTX_new());
    EVP_CIPHER_CTX* cipher = owner.get();
    require(cipher != nullptr &&
                EVP_CipherInit_ex(cipher, EVP_aes_256_gcm(), nullptr, bytes_of(key), bytes_of(nonce), direction) == 1,
            "AES-GCM set-up");

    int size = 0;
    // Empty input is skipped because its pointer may be null, as that of the default `associated`
    // is.
    const auto feed = [&](unsigned char* out, std::string_view bytes) {
        require(
            bytes.empty() || EVP_CipherUpdate(cipher, out, &size, bytes_of(bytes), static_cast<int>(bytes.size())) == 1,
            "AES-GCM");
    };
    const auto exchange_tag = [&](int operation) {
        require(EVP_CIPHER_CTX_ctrl(cipher, operation, kAesTagSize, tag.data()) == 1, "AES-GCM tag");
    };
    std::string output(input.size(), '\0');
    // A null output marks the bytes as associated data: authenticated but not encrypted. GCM needs
    // them before the text itself.
    feed(nullptr, associated);
    feed(buffer_of(output), input);
    // The expected tag must be set before the final call, which compares it; when encrypting, the
    // tag exists only after that call.
    if (direction == kDecrypt) exchange_tag(EVP_CTRL_GCM_SET_TAG);
    // GCM is a stream mode, so the final call adds no bytes and a pointer to the end of `output`
    // is enough.
    if (EVP_CipherFinal_ex(cipher, buffer_of(output) + output.size(), &size) != 1) {
        // By now `output` holds decrypted bytes that failed the check, so they are wiped before
        // the buffer is freed.
        OPENSSL_cleanse(output.data(), output.size());
        return fail("the data was altered, or sealed with another key");
    }
    if (direction == kEncrypt) exchange_tag(EVP_CTRL_GCM_GET_TAG);
    return output;
}

}  // namespace

Result<std::string> aes_gcm_seal(std::string_view key,
                                 std::string_view nonce,
                                 std::string_view plain,
                                 std::string_view associated) {
    std::string tag(kAesTagSize, '\0');
    TW_TRY(const auto cipher_text, transform(kEncrypt, key, nonce, plain, associated, tag));
    return cipher_text + tag;
}

Result<std::string> aes_gcm_open(std::string_view key,
                                 std::string_view nonce,
                                 std::string_view sealed,
                                 std::string_view associated) {
    if (sealed.size() < kAesTagSize) return fail("the sealed data is too short");
    // The tag is the last 16 bytes: 20 sealed bytes are 4 of cipher text and the tag, and exactly
    // 16 are the seal of an empty text.
    const auto size = sealed.size() - kAesTagSize;
    std::string tag(sealed.substr(size));
    return transform(kDecrypt, key, nonce, sealed.substr(0, size), associated, tag);
}

}  // namespace tw::crypto
