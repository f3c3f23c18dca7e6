/*
 * Draws bytes from OpenSSL's generator and throws if that fails, so a caller never gets the
 * zero-filled buffer instead.
 */
#include "crypto/random.h"

#include <openssl/rand.h>

#include "crypto/openssl.h"

namespace tw::crypto {

std::string random_bytes(std::size_t count) {
    std::string bytes(count, '\0');
    require(RAND_bytes_ex(nullptr, buffer_of(bytes), count, 0) == 1, "random bytes");
    return bytes;
}

Uuid random_uuid() {
    return Uuid::from_bytes(random_bytes(16), 4);
}

}  // namespace tw::crypto
