#include "crypto/hash.h"

#include <openssl/evp.h>

#include "base/encoding.h"
#include "crypto/openssl.h"

namespace tw::crypto {
namespace {

std::string digest(const EVP_MD* algorithm, std::string_view bytes) {
    std::string result(static_cast<std::size_t>(EVP_MD_get_size(algorithm)), '\0');
    require(EVP_Digest(bytes.data(), bytes.size(), buffer_of(result), nullptr, algorithm, nullptr) == 1, "digest");
    return result;
}

}  // namespace

std::string sha256(std::string_view bytes) {
    return digest(EVP_sha256(), bytes);
}

std::string sha256_hex(std::string_view bytes) {
    return hex_encode(sha256(bytes));
}

}  // namespace tw::crypto
