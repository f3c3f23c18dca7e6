/*
 * Computes digests through OpenSSL, in one call through `digest` or piece by piece through
 * `Sha256`. A `Sha256` object is started by its constructor, fed by `add` in the order of the
 * bytes, and ended by `finish`. `siphash13` instead uses the keyed MAC interface and returns a
 * number. Failures of OpenSSL are thrown, so no result stands for an error.
 */
#include "crypto/hash.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <array>

#include "base/encoding.h"
#include "crypto/openssl.h"

namespace tw::crypto {
namespace {

std::string digest(const EVP_MD* algorithm, std::string_view bytes) {
    // The buffer takes its size from the algorithm, such as 32 bytes for SHA-256 and 64 for
    // BLAKE2b-512, so the written length need not be asked for.
    std::string result(static_cast<std::size_t>(EVP_MD_get_size(algorithm)), '\0');
    require(EVP_Digest(bytes.data(), bytes.size(), buffer_of(result), nullptr, algorithm, nullptr) == 1, "digest");
    return result;
}

}  // namespace

std::string sha256(std::string_view bytes) {
    return digest(EVP_sha256(), bytes);
}

Uuid name_based_uuid(const Uuid& space, std::string_view name) {
    // The namespace bytes must come before the name; the other order would give different UUIDs.
    return Uuid::from_bytes(digest(EVP_sha1(), space.bytes() + std::string(name)), 5);
}

std::string sha256_hex(std::string_view bytes) {
    return hex_encode(sha256(bytes));
}

// Defined here so that the header needs no OpenSSL types.
struct Sha256::State {
    Owned<EVP_MD_CTX, EVP_MD_CTX_free> context{EVP_MD_CTX_new()};
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    require(state_->context && EVP_DigestInit_ex(state_->context.get(), EVP_sha256(), nullptr) == 1, "digest");
}

// Must stay in this file: `unique_ptr` can delete a `State` only where the type is complete.
Sha256::~Sha256() = default;

void Sha256::add(std::string_view bytes) {
    require(EVP_DigestUpdate(state_->context.get(), bytes.data(), bytes.size()) == 1, "digest");
}

// Ends the digest, and nothing starts the context again: call it once, after the last `add`.
std::string Sha256::finish() {
    std::string result(static_cast<std::size_t>(EVP_MD_get_size(EVP_sha256())), '\0');
    require(EVP_DigestFinal_ex(state_->context.get(), buffer_of(result), nullptr) == 1, "digest");
    return result;
}

std::uint64_t siphash13(std::string_view bytes) {
    const std::array<unsigned char, 16> key{};
    std::array<unsigned char, 8> hash{};
    std::size_t size = hash.size();
    unsigned rounds_per_block = 1;
    unsigned final_rounds = 3;
    // The entries point to the locals above, which must live until the call returns. The rounds
    // have to be set because OpenSSL defaults to SipHash-2-4, and the size because 16 bytes are
    // possible too.
    const std::array settings = {OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size),
                                 OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_C_ROUNDS, &rounds_per_block),
                                 OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_D_ROUNDS, &final_rounds),
                                 OSSL_PARAM_construct_end()};
    require(EVP_Q_mac(nullptr,
                      "SIPHASH",
                      nullptr,
                      nullptr,
                      settings.data(),
                      key.data(),
                      key.size(),
                      bytes_of(bytes),
                      bytes.size(),
                      hash.data(),
                      hash.size(),
                      nullptr) != nullptr,
            "SipHash");

    std::uint64_t number = 0;
    // The first byte is the lowest, whatever the machine's byte order: 01 02 followed by zeros
    // gives 0x0201, or 513.
    for (std::size_t i = 0; i < hash.size(); ++i)
        number |= std::uint64_t{hash.at(i)} << (8 * i);
    return number;
}

std::string blake2b512(std::string_view bytes) {
    return digest(EVP_blake2b512(), bytes);
}

}  // namespace tw::crypto
